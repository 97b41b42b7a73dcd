#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "scene/Interface.h"

class CWidget;
class CWidgetContainer;

// What a module screen keeps of the main interface while it borrows the
// bottom bar and the bonus counter: the visibility of the widgets it may
// change, and the text area that was current.
struct MainInterfaceWidgetState {
  std::vector<std::pair<std::string, bool>> visibility;
  CWidget* textArea = nullptr;
};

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
  // Keys and buttons down now are taken as already seen: only their next
  // press reaches the script.
  void TakeHeldInputAsSeen();

  // ---- What the module screens borrow ----
  // Virtual, so that tests can watch what the modules ask of the interface.
  // The bar "BaseInterf" and the counter "Bonus" join the module's root; the
  // widgets' visibility is saved in `state`; the score and gauge C hide.
  virtual void AttachToModuleScreen(CWidgetContainer* moduleRoot, MainInterfaceWidgetState& state);
  // Takes the bar and the counter back and restores what `state` holds.
  virtual void DetachFromModuleScreen(CWidgetContainer* moduleRoot, MainInterfaceWidgetState& state,
                                      bool clearText);
  virtual void DisplayBackToGame(bool shown);
  virtual void AnimateBackToGame(int ms);
  virtual void PlayBackSound();
  // With ms above 0 the counter shows for ms and the amount reaches the
  // script ("AddBonus") half-way.
  virtual void AddBonus(int amount, int ms);
  virtual void UpdateBonusCounter();
  // 0 "Dialogue1", 1 "Dialogue2", 2 "Dialogue3".
  virtual void SelectTextArea(int area);
  virtual void DisplayTextById(int textId, uint32_t colour, int mode);
  virtual void UpdateTimedText(int ms);
  virtual void CheckSkipKey();
  CWidget* GetTextArea() const { return m_textArea; }
  // A widget of the main interface's tree, or of what it lent to the module
  // screen that borrows it; null when it has none so named.
  CWidget* FindWidget(const std::string& name) const;

 private:
  void BuildTitleScreen();
  // Shows and enables the title's widgets, or hides and disables them.
  void ShowTitle(bool shown);
  void AddTitleButton(const char* name, int textId, int hintId, float x);
  void NotifyPresses();
  // Where the bar and the counter are: the last borrower's root, else ours.
  CWidgetContainer* BarHolder() const;
  static void MoveBar(CWidgetContainer& from, CWidgetContainer& to);
  template <typename Act>
  void ForEachScreenItem(Act act);
  std::bitset<256> m_keysWereDown;
  uint32_t m_buttonsWereDown = 0;
  bool m_titleShown = true;
  CWidget* m_textArea = nullptr;
  // The module roots that borrow the bar, the last one holding it.
  std::vector<CWidgetContainer*> m_borrowers;
  int m_pendingBonus = 0;
  uint32_t m_bonusDue = 0;
  uint32_t m_bonusShownUntil = 0;
  bool m_bonusPending = false;
};
