/*
 * Shares one keyboard focus and one text-entry capture among the keyboard receivers. Init takes
 * the focus and asks for the capture with the first receiver, Update passes each frame to OnKeys
 * of the focused one, and Release ends the capture with the last.
 */
#include "scene/KeyboardReceiverItem.h"

#include "scene/TextEntryCapture.h"

bool CKeyboardReceiverItem::Init(const std::string& name, float x, float y, float width, float height) {
  if (!CItem::Init(name, x, y, width, height)) return false;
  SetFocus(true);
  // A second Init of the same receiver must not count it twice, or the
  // capture would outlive every receiver.
  if (!m_initialised) {
    m_initialised = true;
    if (s_receiverCount++ == 0) CTextEntryCapture::Instance();
  }
  return true;
}

void CKeyboardReceiverItem::Release() {
  CItem::Release();
  if (s_focused == this) s_focused = nullptr;
  m_focused = false;
  if (!m_initialised) return;
  // The flag is cleared with the count, so an explicit Release followed by the one in the
  // destructor lowers it once.
  m_initialised = false;
  if (--s_receiverCount == 0) CTextEntryCapture::End();
}

int CKeyboardReceiverItem::Update(int gameTimeMs) {
  if (!m_enabled) return gameTimeMs;
  const int previous = CItem::Update(gameTimeMs);
  if (m_focused) OnKeys(gameTimeMs);
  return previous;
}

void CKeyboardReceiverItem::SetFocus(bool focus) {
  if (!focus) {
    m_focused = false;
    return;
  }
  if (s_focused != nullptr && s_focused != this) s_focused->m_focused = false;
  s_focused = this;
  m_focused = true;
}

void CKeyboardReceiverItem::OnKeys(int gameTimeMs) {
  if (CTextEntryCapture::Exists()) CTextEntryCapture::Instance().Repeat(gameTimeMs);
}
