#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "game/MainInterface.h"
#include "scene/Interface.h"

class CItem;
class CWidget;
class CWidgetContainer;

// The main interface's bar lent to a module screen: the bar and the bonus
// counter join the screen's root while it is borrowed, and go back with the
// main interface's widgets as they were when it is given back or when the
// borrower goes, whichever comes first, so that the bar never goes down
// with a screen's widgets.
class CBorrowedBar {
 public:
  CBorrowedBar() = default;
  ~CBorrowedBar() { GiveBack(); }
  CBorrowedBar(const CBorrowedBar&) = delete;
  CBorrowedBar& operator=(const CBorrowedBar&) = delete;

  // Nothing without a main interface or a screen, or when borrowed already.
  // `clearText`: the main interface's text is emptied when the bar goes back.
  void Borrow(CMainInterface* main, CWidgetContainer* screen, bool clearText = true);
  void GiveBack();
  bool IsBorrowed() const { return m_screen != nullptr; }

 private:
  CMainInterface* m_pMainInterface = nullptr;  // not owned
  CWidgetContainer* m_screen = nullptr;        // not owned
  MainInterfaceWidgetState m_widgetState;
  bool m_clearText = true;
};

// What the screens of the game's modules share: the main interface handed
// in when the screen is made (null when the game has none), the bar
// borrowed from it, its back button that leaves the screen, and widgets
// laid out at the coordinates of the 1024 x 768 design.
class CModuleInterface : public CInterface {
 public:
  static constexpr int kDesignWidth = 1024;
  static constexpr int kDesignHeight = 768;

  CModuleInterface(int width, int height, CMainInterface* main) : CInterface(width, height), m_pMainInterface(main) {}

  // The bar goes back before the screen's widgets go.
  void End() override;

  CMainInterface* GetMainInterface() const { return m_pMainInterface; }
  bool IsBarBorrowed() const { return m_bar.IsBorrowed(); }

  static float DesignX(int x) { return float(x) / float(kDesignWidth); }
  static float DesignY(int y) { return float(y) / float(kDesignHeight); }

 protected:
  void BorrowBar(bool clearText = true) { m_bar.Borrow(m_pMainInterface, GetRoot(), clearText); }
  void GiveBarBack() { m_bar.GiveBack(); }
  // Each of the main interface's widgets so named, shown or hidden.
  void ShowMainWidgets(std::initializer_list<const char*> names, bool shown) const;
  // On the main interface's back button a press of the left button plays
  // its sound and a release stops the module; false for any other widget.
  bool OnBackButton(const CWidget* widget, int kind, intptr_t value) const;
  // A widget at design coordinates holding the item (none when null),
  // appended to `parent`, the root when null; gives the widget.
  CWidget* AddWidget(const std::string& name, int x, int y, int width, int height, int hint,
                           std::unique_ptr<CItem> item = nullptr, CWidgetContainer* parent = nullptr);

  CMainInterface* const m_pMainInterface;  // not owned

 private:
  CBorrowedBar m_bar;
};
