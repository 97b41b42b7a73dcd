#pragma once

#include <cstdint>

class CWidget;

// A button of the workshop that blinks while news waits behind it (the PDA,
// the journal): its sprite swaps between two frames every quarter second.
class CBlinkingButton {
 public:
  static constexpr uint32_t kBlinkMs = 250;

  void SetButton(CWidget* button) { m_button = button; }
  CWidget* GetButton() const { return m_button; }
  // The blink starts over from its first frame.
  void Restart(uint32_t now);
  // One frame of the blink; called only while the news waits, so that the
  // button keeps its frame otherwise.
  void Blink(uint32_t now);
  // The frame the button shows while it blinks.
  int GetFrame() const { return m_frame; }

 private:
  CWidget* m_button = nullptr;  // the widget belongs to the screen's root
  uint32_t m_time = 0;
  int m_frame = 0;
};
