#pragma once

#include <cstdint>
#include <memory>

#include "display/InputDispatch.h"

// While keyboard receivers exist, this one object owns the input dispatch's
// key-down and key-up handlers: each press becomes an edit code (1 to 15)
// or the character the key types in the current layout, kept in a queue
// that the focused receiver reads each frame; a held key repeats every
// 200 ms. Ending it gives the dispatch back the handlers it had before.
// Main thread only.
class CTextEntryCapture {
 public:
  enum EditCode {
    kBackspace = 1,
    kErase = 2,
    kEnter = 3,
    kHome = 4,
    kEnd = 5,
    kNumpadEnter = 6,
    kLeft = 7,
    kRight = 8,
    kUp = 9,
    kDown = 10,
    kInsert = 11,
    kPageUp = 12,
    kPageDown = 13,
    kTab = 14,
    kEscape = 15,
  };
  static constexpr int kQueueSize = 256;
  static constexpr uint32_t kRepeatDelayMs = 200;

  // Created, with the dispatch's handlers taken over, on first use.
  static CTextEntryCapture& Instance();
  static bool Exists() { return s_instance != nullptr; }
  // Puts the saved handlers back; nothing when there is no capture.
  static void End();
  // The edit code of an engine key; 0 when the key has none.
  static int EditCodeOf(uint32_t engineKey);

  void Push(int code);
  // 0 when the queue is empty.
  int Pop();
  void Clear();
  // Called every frame by the focused receiver with the game time.
  void Repeat(int timeMs);
  // Stops the repeat when `engineKey` is the held key.
  void Release(uint32_t engineKey);
  void SetEnabled(bool enabled) { m_enabled = enabled; }
  uint32_t GetCount() const { return m_count; }
  uint32_t GetReadPosition() const { return m_readPosition; }

 private:
  CTextEntryCapture() = default;
  static void OnKeyDown(void* unused);
  static void OnKeyUp(void* unused);

  static inline CTextEntryCapture* s_instance = nullptr;

  bool m_enabled = true;
  uint32_t m_count = 0;
  uint32_t m_readPosition = 0;
  int m_repeatCode = 0;
  uint32_t m_heldKey = 0;
  uint32_t m_repeatTime = 0;
  int m_lastTime = 0;
  bool m_timeRecorded = false;
  int m_queue[kQueueSize] = {};
  std::unique_ptr<CKeyCallback> m_savedKeyDown;
  std::unique_ptr<CKeyCallback> m_savedKeyUp;
};
