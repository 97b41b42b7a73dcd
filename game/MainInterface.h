#pragma once

#include <bitset>
#include <cstdint>
#include <string>

#include "scene/Interface.h"

// The game's main interface as far as the title screen needs it: a picture
// background, the game's title (text 1300) and two buttons, "About" and
// "Quit", in widgets whose events the script hears, shown while no level is
// current; the items its script made are drawn over them. The script runs every frame, and Escape reaches
// it as the action event ("Keyboard", "Esc"), as the menu pages deliver it.
// The inventory and the dialogue display come with the game interface.
class CMainInterface : public CInterface {
 public:
  static constexpr int kTitleTextId = 1300;
  static constexpr int kAboutTextId = 190;
  static constexpr int kQuitTextId = 191;
  // The buttons' hints.
  static constexpr int kAboutHintId = 193;
  static constexpr int kQuitHintId = 194;

  using CInterface::CInterface;

  // The title screen's widgets are built with the interface.
  bool Create(const std::string& scriptFile) override;
  using CInterface::Create;

  void Update(int gameTimeMs) override;
  void Draw() override;

 private:
  void BuildTitleScreen();
  // Shows and enables the title's widgets, or hides and disables them.
  void ShowTitle(bool shown);
  void AddTitleButton(const char* name, int textId, int hintId, float x);
  void NotifyPresses();
  template <typename Act>
  void ForEachScreenItem(Act act);
  std::bitset<256> m_keysWereDown;
  uint32_t m_buttonsWereDown = 0;
  bool m_titleShown = true;
};
