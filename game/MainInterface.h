#pragma once

#include <bitset>
#include <cstdint>
#include <string>

#include "scene/Interface.h"

// The game's main interface as far as the title screen needs it: its script
// runs every frame, the game's title (text 1300) is drawn in the middle of
// the screen with the items its script made, and Escape reaches the script as the action event
// ("Keyboard", "Esc"), as the menu pages deliver it. The widgets, the
// inventory and the dialogues come with the scenes subsystem.
class CMainInterface : public CInterface {
 public:
  static constexpr int kTitleTextId = 1300;

  CMainInterface(int width, int height) : m_width(width), m_height(height) {}

  bool PreCreate(const std::string&) override { return true; }
  bool Create(const std::string& scriptFile) override;
  bool PostCreate(const std::string&) override;
  using CInterface::Create;

  void Update(int gameTimeMs) override;
  void Draw() override;
  // After a display reset: the title is centred in the new screen.
  void Refresh() override;
  void Reload() override {}
  void PlayAnimSprite() override {}
  void StopAnimSprite() override {}
  void PauseAnimSprite() override {}

  void PostRender(bool) override {}
  void ShowDraggedItem(bool) override {}
  void StopDialogue() override {}
  void ClearHoveredWidget() override {}
  void ShowHint() override {}
  void SetScreenSize(int width, int height) override;
  int GetWidth() const override { return m_width; }
  int GetHeight() const override { return m_height; }
  bool IsMessageBoxOpen() const override { return false; }
  bool AreSubtitlesOn() const override { return m_subtitles; }
  void SetSubtitles(bool on) { m_subtitles = on; }
  void SetCenterView(bool on) override { m_centerView = on; }
  // Keys and buttons down now are taken as already seen: only their next
  // press reaches the script.
  void TakeHeldInputAsSeen();
  bool ShowMessageHBox(bool, bool, int, float, float, MessageBoxAnswer, int, const std::string&) override {
    return false;
  }
  bool ShowMessageTBox(bool, bool, const std::string&, float, float, MessageBoxAnswer, int,
                       const std::string&) override {
    return false;
  }
  void CloseMessageBox() override {}

 private:
  void NotifyPresses();
  template <typename Act>
  void ForEachScreenItem(Act act);
  int m_width;
  int m_height;
  int m_screenWidth = 0;
  int m_screenHeight = 0;
  bool m_subtitles = true;
  bool m_centerView = false;
  std::bitset<256> m_keysWereDown;
  uint32_t m_buttonsWereDown = 0;
};
