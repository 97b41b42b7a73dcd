#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Records the player's keys and mouse as a timed list of events, writes it
// to a sequence file and plays such a file back into the input state as if
// the devices had sent it. Recording and playing are never both on.
class CInputRecorder {
 public:
  enum EventType : uint8_t { kEnd = 0, kKey = 1, kMouse = 2 };

  // One event, 16 little-endian bytes in memory and in the file.
  struct Event {
    uint8_t type = kEnd;
    uint8_t code = 0;  // key id, or the mouse button bits
    uint16_t zero = 0;
    int32_t a = 0;     // key: 1 down, 0 up; mouse: x movement
    int32_t b = 0;     // mouse: y movement
    uint32_t time = 0; // milliseconds since the recording started
  };
  static_assert(sizeof(Event) == 16);

  void StartRecording(bool recordMouseMoves);
  // Reads the file through the file manager and starts the replay.
  void PlaySequence(const char* fileName);
  // Ends a recording and writes it as a disk file. A recording that could
  // not be written is logged and kept, and the next call tries again; false
  // while it stays unwritten.
  bool WriteSequence(const char* fileName);
  // The per-frame step: records the changes since the last tick, or feeds
  // the events that are due.
  void Tick(int gameTimeMs);

  bool IsPlaying() const { return m_playing; }
  bool IsRecording() const { return m_recording; }
  bool HasUnwrittenRecording() const { return m_unwritten; }
  const std::vector<Event>& GetEvents() const { return m_events; }

 private:
  void Record(uint32_t now);
  void Play(uint32_t now);
  void Apply(const Event& event);

  bool m_playing = false;
  bool m_recording = false;
  bool m_recordMouseMoves = false;
  bool m_unwritten = false;
  std::array<bool, 256> m_keys{};
  uint32_t m_startTime = 0;
  int32_t m_cursorX = 0;
  int32_t m_cursorY = 0;
  uint32_t m_buttons = 0;
  size_t m_position = 0;
  std::vector<Event> m_events;
};
