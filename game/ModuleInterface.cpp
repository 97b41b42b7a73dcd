/*
 * Lends the main interface's bar to a module screen and gives such screens their shared helpers.
 * Borrow saves the widget state that GiveBack hands back, and End returns the bar before the base
 * class takes the screen down. Without a main interface, the bar and button helpers do nothing.
 */
#include "game/ModuleInterface.h"

#include "core/Core.h"
#include "scene/Item.h"
#include "scene/Widget.h"

void CBorrowedBar::Borrow(CMainInterface* main, CWidgetContainer* screen, bool clearText) {
  if (main == nullptr || screen == nullptr || IsBorrowed()) return;
  m_pMainInterface = main;
  m_screen = screen;
  m_clearText = clearText;
  main->AttachToModuleScreen(screen, m_widgetState);
}

void CBorrowedBar::GiveBack() {
  if (!IsBorrowed()) return;
  CWidgetContainer* screen = m_screen;
  // Cleared before the detach, so the bar already counts as returned and the destructor's later
  // call does nothing.
  m_screen = nullptr;
  m_pMainInterface->DetachFromModuleScreen(screen, m_widgetState, m_clearText);
}

void CModuleInterface::End() {
  m_bar.GiveBack();
  CInterface::End();
}

void CModuleInterface::ShowMainWidgets(std::initializer_list<const char*> names, bool shown) const {
  if (m_pMainInterface == nullptr) return;
  for (const char* name : names) {
    if (CWidget* widget = m_pMainInterface->FindWidget(name)) widget->SetVisible(shown);
  }
}

bool CModuleInterface::OnBackButton(const CWidget* widget, int kind, intptr_t value) const {
  // The null test comes first: without it, a null widget would match a bar that has no such
  // button.
  if (m_pMainInterface == nullptr || widget == nullptr || widget != m_pMainInterface->FindWidget("BackToGame")) {
    return false;
  }
  if (kind == kWidgetPress && value == 1) m_pMainInterface->PlayBackSound();
  if (kind == kWidgetRelease && value == 1) GetCore()->StopPuzzle();
  return true;
}

CWidget* CModuleInterface::AddWidget(const std::string& name, int x, int y, int width, int height, int hint,
                                           std::unique_ptr<CItem> item, CWidgetContainer* parent) {
  if (parent == nullptr) parent = GetRoot();
  if (parent == nullptr) return nullptr;
  // Design pixels become fractions: x 512 of 1024 gives 0.5.
  auto widget = std::make_unique<CWidget>(name, DesignX(x), DesignY(y), DesignX(width), DesignY(height), 0, hint,
                                          true, false);
  widget->SetItem(std::move(item));
  return parent->AddChild(std::move(widget));
}
