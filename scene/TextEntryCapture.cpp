/*
 * Turns key events into codes in a queue that a text field can read at its own pace. `Instance`
 * saves the handlers in place and installs `OnKeyDown` and `OnKeyUp`, which find the key in the
 * dispatch's globals. `Push` adds a code and makes it the one to repeat, `Repeat` pushes it again
 * while time passes, and `Release` stops that. `End` reinstalls the saved handlers and deletes the
 * object, so a reference from `Instance` must not be kept beyond it.
 */
#include "scene/TextEntryCapture.h"

#include <algorithm>
#include <cstring>

namespace {

// Engine keys (the input layer's key ids) and the edit codes they give.
struct EditKey {
  uint32_t key;
  int code;
};

constexpr EditKey kEditKeys[] = {
    {14, CTextEntryCapture::kBackspace}, {117, CTextEntryCapture::kErase},    {28, CTextEntryCapture::kEnter},
    {108, CTextEntryCapture::kHome},     {113, CTextEntryCapture::kEnd},      {102, CTextEntryCapture::kNumpadEnter},
    {111, CTextEntryCapture::kLeft},     {112, CTextEntryCapture::kRight},    {109, CTextEntryCapture::kUp},
    {114, CTextEntryCapture::kDown},     {116, CTextEntryCapture::kInsert},   {110, CTextEntryCapture::kPageUp},
    {115, CTextEntryCapture::kPageDown}, {15, CTextEntryCapture::kTab},       {1, CTextEntryCapture::kEscape},
};

// The mask keeps the index within 0 to 255.
uint32_t EngineKeyOfLastEvent() { return KeyOf[LastKey & 0xFF]; }

}  // namespace

CTextEntryCapture& CTextEntryCapture::Instance() {
  if (s_instance != nullptr) return *s_instance;
  s_instance = new CTextEntryCapture;
  // Cloned before the new handlers go in, since `End` needs the old ones back.
  s_instance->m_savedKeyDown.reset(CloneHook(GetInputHandler(InputHandler::KeyDown)));
  s_instance->m_savedKeyUp.reset(CloneHook(GetInputHandler(InputHandler::KeyUp)));
  const CKeyCallback keyDown(&CTextEntryCapture::OnKeyDown);
  const CKeyCallback keyUp(&CTextEntryCapture::OnKeyUp);
  SetInputHandler(InputHandler::KeyDown, &keyDown);
  SetInputHandler(InputHandler::KeyUp, &keyUp);
  s_instance->Clear();
  return *s_instance;
}

void CTextEntryCapture::End() {
  if (s_instance == nullptr) return;
  SetInputHandler(InputHandler::KeyDown, s_instance->m_savedKeyDown.get());
  SetInputHandler(InputHandler::KeyUp, s_instance->m_savedKeyUp.get());
  delete s_instance;
  s_instance = nullptr;
}

int CTextEntryCapture::EditCodeOf(uint32_t engineKey) {
  for (const EditKey& entry : kEditKeys) {
    if (entry.key == engineKey) return entry.code;
  }
  return 0;
}

void CTextEntryCapture::OnKeyDown(void* /*unused*/) {
  if (s_instance == nullptr || !s_instance->m_enabled) return;
  const uint32_t key = EngineKeyOfLastEvent();
  // The table comes first, so a key with an edit code never reaches `GetKeyAscii`. Edit codes end
  // at 15 and characters begin at 32, so both fit one queue without being confused.
  int code = EditCodeOf(key);
  // Characters are code-page bytes 32 to 255, never negative.
  if (code == 0) code = static_cast<uint8_t>(GetKeyAscii());
  // A key that gives neither leaves before `m_heldKey` changes, so a key held earlier goes on
  // repeating.
  if (code == 0) return;
  s_instance->m_heldKey = key;
  s_instance->Push(code);
}

void CTextEntryCapture::OnKeyUp(void* /*unused*/) {
  if (s_instance == nullptr || !s_instance->m_enabled) return;
  s_instance->Release(EngineKeyOfLastEvent());
}

void CTextEntryCapture::Push(int code) {
  if (code == 0) return;
  // Places already read are won back only when the end is reached: with 256 stored and 10 read,
  // the 246 unread codes move to the front and 10 places are free. With none read, the new code is
  // dropped.
  if (m_count == kQueueSize) {
    if (m_readPosition == 0) return;
    std::copy(m_queue + m_readPosition, m_queue + m_count, m_queue);
    m_count -= m_readPosition;
    m_readPosition = 0;
    std::fill(m_queue + m_count, m_queue + kQueueSize, 0);
  }
  m_queue[m_count++] = code;
  m_repeatCode = code;
  m_repeatTime = 0;
}

int CTextEntryCapture::Pop() {
  if (m_readPosition == m_count) return 0;
  const int code = m_queue[m_readPosition];
  m_queue[m_readPosition++] = 0;
  // A drained queue starts again at the front, with all its places free.
  if (m_readPosition == m_count) m_readPosition = m_count = 0;
  return code;
}

// Empties the queue alone; a held key keeps its repeat.
void CTextEntryCapture::Clear() {
  std::memset(m_queue, 0, sizeof(m_queue));
  m_count = m_readPosition = 0;
}

void CTextEntryCapture::Repeat(int timeMs) {
  if (!m_enabled) return;
  // The first call has no earlier time to measure from and only records its own.
  if (m_timeRecorded && m_repeatCode != 0) {
    m_repeatTime += static_cast<uint32_t>(timeMs - m_lastTime);
    // `Push` sets the sum back to 0, so each repeat waits anew. With frames 16 ms apart, the 13th
    // brings 208 ms and gives a code.
    if (m_repeatTime > kRepeatDelayMs) Push(m_repeatCode);
  }
  m_timeRecorded = true;
  m_lastTime = timeMs;
}

void CTextEntryCapture::Release(uint32_t engineKey) {
  // With one key held and a second pressed, the second is the held key: letting go of the first
  // changes nothing.
  if (engineKey != m_heldKey) return;
  m_repeatCode = 0;
  m_heldKey = 0;
}
