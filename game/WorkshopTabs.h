#pragma once

#include <array>
#include <memory>

class CSprItem;
class CWidget;
class CWorkshopContext;

// The eight page tabs over the workshop's inventory grid: a dark picture
// for each page and a lit one for the page shown, placed on the layout so
// that they sit on the background's tab row at every screen size.
class CWorkshopTabs {
 public:
  static constexpr int kTabCount = 8;

  explicit CWorkshopTabs(const CWorkshopContext& context);
  ~CWorkshopTabs();

  void CreateTabs();
  // The "onglets" widget over the tabs' rectangle, for its hint.
  void AddTabsWidget();
  void DrawTabs() const;
  // Hover text and page change under the pointer; true when a tab was
  // clicked (the page shown is then the tab's).
  bool UpdateTabs();

 private:
  struct Tab {
    std::unique_ptr<CSprItem> lit, dark;
  };

  const CWorkshopContext& m_context;
  std::array<Tab, kTabCount> m_tabs;
  int m_hoveredTab = -1;
  CWidget* m_tabsWidget = nullptr;  // the widget belongs to the screen's root
};
