#pragma once

#include <bitset>
#include <cstdint>
#include <string>

#include "scene/Interface.h"

// The game's main interface as far as the title screen needs it: its script
// runs every frame, the game's title (text 1300) is drawn in the middle of
// the screen, and Escape reaches the script as the action event
// ("Keyboard", "Esc"), as the menu pages deliver it; the widgets its script
// builds are drawn over the title. The inventory and the dialogue display
// come with the game interface.
class CMainInterface : public CInterface {
 public:
  static constexpr int kTitleTextId = 1300;

  using CInterface::CInterface;

  bool Create(const std::string& scriptFile) override;
  using CInterface::Create;

  void Update(int gameTimeMs) override;
  void Draw() override;
  // After a display reset: the title is centred in the new screen.
  void Refresh() override;
  void SetScreenSize(int width, int height) override;

 private:
  void NotifyPresses();
  int m_screenWidth = 0;
  int m_screenHeight = 0;
  std::bitset<256> m_keysWereDown;
  uint32_t m_buttonsWereDown = 0;
};
