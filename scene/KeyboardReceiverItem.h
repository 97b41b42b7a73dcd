#pragma once

#include <string>

#include "scene/Item.h"

// The base of the items that take keyboard input. At most one of them has
// the focus; while at least one is initialised the text-entry capture owns
// the keyboard and queues the keys for the focused one.
class CKeyboardReceiverItem : public CItem {
 public:
  explicit CKeyboardReceiverItem(int kind = kItemKeyboardReceiver) : CItem(kind) {}
  ~CKeyboardReceiverItem() override { CKeyboardReceiverItem::Release(); }

  bool Init(const std::string& name, float x, float y, float width, float height) override;
  void Release() override;
  int Update(int gameTimeMs) override;

  virtual bool IsFocused() const { return m_focused; }
  // True takes the focus from the receiver that has it; false only clears
  // this receiver's flag.
  virtual void SetFocus(bool focus);
  // The per-frame keyboard work of the focused receiver: here only the
  // capture's key repeat.
  virtual void OnKeys(int gameTimeMs);

  static CKeyboardReceiverItem* GetFocused() { return s_focused; }
  static int GetReceiverCount() { return s_receiverCount; }

 private:
  static inline CKeyboardReceiverItem* s_focused = nullptr;
  static inline int s_receiverCount = 0;

  bool m_focused = false;
  bool m_initialised = false;
};
