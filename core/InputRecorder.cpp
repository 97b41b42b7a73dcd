/*
 * Turns frame-to-frame differences of the global keyboard and mouse state into timestamped events,
 * and writes events that fall due back into that same state. Tick drives both directions against
 * one start time, so starting a recording or a replay resets it and turns the other mode off. Both
 * use the same event list, so whichever starts discards what the list held. Events go to and from
 * the file as raw memory, closed by an end event.
 */
#include "core/InputRecorder.h"

#include <algorithm>
#include <string>

#include "base/Log.h"
#include "core/Core.h"
#include "display/InputDispatch.h"
#include "display/KeyTable.h"
#include "platform/system/Time.h"
#include "platform/system/WholeFile.h"

namespace {

// Recorded sequences were made on an 800 x 600 screen.
constexpr int32_t kReplayWidth = 800;
constexpr int32_t kReplayHeight = 600;

// An id past the key table counts as up, so all 256 slots of m_keys can be scanned whatever
// kKeyCount is.
bool KeyDown(size_t id) { return id < size_t(kKeyCount) && IsKeyDown(int(id)); }

}  // namespace

void CInputRecorder::StartRecording(bool recordMouseMoves) {
  if (m_recording) return;
  // Keys held now are the baseline: one already down gives its first event when it is released.
  for (size_t id = 0; id < m_keys.size(); ++id) m_keys[id] = KeyDown(id);
  m_cursorX = MousePosition.x;
  m_cursorY = MousePosition.y;
  m_buttons = MouseButtons;
  m_recordMouseMoves = recordMouseMoves;
  m_events.clear();
  m_unwritten = false;
  m_startTime = plat::TimeMilliseconds();
  m_recording = true;
  m_playing = false;
}

void CInputRecorder::PlaySequence(const char* fileName) {
  if (m_playing) return;
  m_recording = false;
  m_position = 0;
  // Mouse events hold movements, not positions, so the replay adds them up from where the cursor
  // stands now.
  m_cursorX = MousePosition.x;
  m_cursorY = MousePosition.y;
  if (fileName == nullptr) return;
  CFileManager& files = GetCore()->GetFileManager();
  int handle = -1;
  if (!files.Open(handle, fileName, "rb")) {
    files.Close(handle);
    return;
  }
  // The played events take the place of a recording still unwritten.
  m_events.clear();
  m_unwritten = false;
  Event event;
  // A short read ends the list, so a partial record at the end of the file is dropped.
  while (files.Read(handle, &event, sizeof event) == int(sizeof event)) {
    m_events.push_back(event);
    if (event.type == kEnd) break;
  }
  files.Close(handle);
  m_startTime = plat::TimeMilliseconds();
  m_playing = true;
}

bool CInputRecorder::WriteSequence(const char* fileName) {
  m_playing = false;
  if (m_recording) {
    // A default event is an end event with time 0, so Play finds it due as soon as it gets there.
    m_events.push_back(Event{});
    m_recording = false;
    m_unwritten = true;
  }
  if (!m_unwritten || fileName == nullptr) return !m_unwritten;
  const auto* bytes = reinterpret_cast<const char*>(m_events.data());
  std::string error;
  if (!plat::WriteFileAtomically(fileName, std::string(bytes, m_events.size() * sizeof(Event)), &error)) {
    LogMessage("Error ( CInputRecorder \\ WriteSequence ) : cannot write the input sequence \"%s\" (%s); "
               "its %zu events are kept for another try.",
               fileName, error.c_str(), m_events.size());
    return false;
  }
  m_unwritten = false;
  return true;
}

void CInputRecorder::Tick(int) {
  const uint32_t now = plat::TimeMilliseconds() - m_startTime;
  if (m_recording) Record(now);
  if (m_playing) Play(now);
}

void CInputRecorder::Record(uint32_t now) {
  for (size_t id = 0; id < m_keys.size(); ++id) {
    const bool down = KeyDown(id);
    if (down == m_keys[id]) continue;
    m_keys[id] = down;
    m_events.push_back(Event{kKey, uint8_t(id), 0, down ? 1 : 0, 0, now});
  }
  const bool moved = MouseDelta.x != 0 || MouseDelta.y != 0;
  // A button change is recorded with the frame's movement even when movements alone are not
  // recorded.
  if (MouseButtons != m_buttons || (m_recordMouseMoves && moved)) {
    m_events.push_back(Event{kMouse, uint8_t(MouseButtons), 0, MouseDelta.x, MouseDelta.y, now});
  }
  m_buttons = MouseButtons;
}

// A sequence cut short (no end event) ends where its events end.
void CInputRecorder::Play(uint32_t now) {
  while (m_playing) {
    if (m_position >= m_events.size()) {
      m_playing = false;
      break;
    }
    const Event& event = m_events[m_position];
    // The first event not yet due ends this tick: at 120 ms, events of 100 and 120 are applied and
    // one of 130 waits.
    if (now < event.time) break;
    if (event.type == kEnd) {
      m_playing = false;
      break;
    }
    Apply(event);
    ++m_position;
  }
}

void CInputRecorder::Apply(const Event& event) {
  if (event.type == kKey) {
    // Only the value 1 presses the key; any other value releases it.
    if (event.code < kKeyCount) KeyState[KeyTables().keyToScanCode[event.code]] = event.a == 1 ? 1 : 0;
    return;
  }
  if (event.type != kMouse) return;
  MouseButtons = event.code;
  // Saturating: a damaged file's movements must not wrap the cursor.
  m_cursorX = int32_t(std::clamp<int64_t>(int64_t(m_cursorX) + event.a, 0, kReplayWidth - 1));
  m_cursorY = int32_t(std::clamp<int64_t>(int64_t(m_cursorY) + event.b, 0, kReplayHeight - 1));
  MousePosition = CPoint(m_cursorX, m_cursorY);
  MouseDelta = CPoint(event.a, event.b);
}
