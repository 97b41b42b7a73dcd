#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/GameModule.h"
#include "scene/Interface.h"
#include "scene/Widget.h"

class CButtonBase;
class CItem;

// The widget of every menu item. It places its item itself: sprites and
// one-part buttons by their middle, other items centred in the widget; a
// picture made with the left-edge flag sits at the screen's left edge.
class CMenuItemWidget : public CWidget {
 public:
  using CWidget::CWidget;
  void Draw() override;
  bool leftEdge = false;
};

// The words of a menu command's argument text: cut at runs of spaces, a
// leading space giving an empty first word and a trailing space an empty
// last one. A text longer than the working buffer, or of more words than it
// holds, gives no words at all, so that every command refuses it.
std::vector<std::string> SplitMenuWords(const std::string& arguments);

// The menu screen: empty until its script builds a page with the commands
// (buttons, texts, pictures, sprites, a list, save slots); around that
// content, the intro movies of the first showing, the interface music, the
// 500 ms opening of the buttons during which the mouse is ignored, the
// volume knob's drag, idle animations, click sounds, the "Clic" events, the
// released Escape ("Keyboard", "Esc") and the version text.
class CMenuInterface : public CInterface {
 public:
  static constexpr int kOpeningMs = 500;
  static constexpr size_t kArgumentBuffer = 252;
  static constexpr size_t kMaxWords = 16;
  static constexpr size_t kMaxItemName = 63;
  static constexpr int kBarLeftPixel = 400;
  static constexpr int kBarLengthPixels = 195;

  CMenuInterface(int width, int height) : CInterface(width, height) {}
  ~CMenuInterface() override;

  bool Create(const std::string& scriptFile) override;
  using CInterface::Create;
  void End() override;
  void Update(int gameTimeMs) override;
  void Draw() override;
  const char* Command(const std::string& name, const std::string& arguments) override;
  void Notify(CWidget* widget, int kind, intptr_t value) override;

  // Frames of a menu button while it opens (t runs from 500 down to 0) or,
  // reversed, closes: 4 to 15, or 14 down to 3; a disabled button stays on
  // frame 2. The caption is hidden meanwhile.
  static void AnimateButton(CButtonBase& button, bool reverse, int t);

  CWidgetContainer* GetMenu() const { return m_menu; }
  // The first widget so named, case-sensitively; null when none.
  CWidget* FindMenuWidget(const std::string& name) const;
  bool IsReady() const { return m_ready; }
  bool IsDragging() const { return m_dragging; }
  float GetVolume() const { return m_volume; }
  int GetMenuNumber() const { return m_menuNumber; }

 private:
  using Words = std::vector<std::string>;
  struct CommandRow {
    const char* name;
    size_t words;  // 0: the whole argument text
    void (CMenuInterface::*run)(const Words& words, const std::string& arguments);
  };
  static const CommandRow kCommands[];

  void AddBouton(const Words& w, const std::string&);
  void AddBouton2(const Words& w, const std::string&);
  void ChgText(const Words& w, const std::string&);
  void ChgTextButton(const Words& w, const std::string&);
  void ChgString(const Words& w, const std::string&);
  void EnableItem(const Words& w, const std::string&);
  void SaveItem(const Words& w, const std::string&);
  void AddList(const Words& w, const std::string&);
  void AddText(const Words& w, const std::string&);
  void AddImage(const Words& w, const std::string&);
  void SetMenu(const Words& w, const std::string& arguments);
  void SetBackGround(const Words& w, const std::string& arguments);
  void AddSprite(const Words& w, const std::string&);
  void AddAnimSprite(const Words& w, const std::string&);
  // A widget for the item at (x, y) in thousandths, appended to the menu.
  CMenuItemWidget* AddWidget(const std::string& name, std::unique_ptr<CItem> item, const std::string& x,
                             const std::string& y, int hint, bool enabled);

  void UpdateOpening(int gameTimeMs);
  void UpdateReady(int gameTimeMs);
  void NotifyEscape();
  void AnimateDepthButton(int gameTimeMs);
  void DragVolume();
  void AnimateAnimals();
  void AnimateMonkey();
  void StartMusic();
  float BarLeft() const;
  float BarLength() const;
  void PlayOpeningSound();
  void PlaceKnob(CWidget& knob) const;
  // Every list the screen made goes back through the core's item list,
  // which deletes it, before the container deletes its widgets.
  void ReleaseLists();

  CWidgetContainer* m_menu = nullptr;  // owned by the root
  int m_menuNumber = 1;
  bool m_ready = false;
  bool m_dragging = false;
  bool m_openingPlayed = false;
  float m_volume = 1;
  int m_lastTime = 0;
  int m_countdown = kOpeningMs;
  int m_monkeySegment = 0;
  int m_depthState = 0;
  int m_dragLine = 0;
  bool m_mutedOutsideGame = false;
  bool m_leftPressed = false;
  bool m_escapeWasDown = false;
  bool m_escapePressed = false;
  bool m_created = false;
  std::string m_result;
};

// The menus module: the title and pause menu, whose screen its script builds.
class CMenus : public CScreenModule<CMenuInterface> {
 public:
  CMenus();
};
