/*
 * Draws the row of page tabs and turns a click on one into a change of the store's current page.
 * CreateTabs has to run before AddTabsWidget, which measures the lit sprites made there. DrawTabs
 * and UpdateTabs both read currentPage from the workshop store, and it indexes the tab array
 * directly, so it must stay within 0 to 7.
 */
#include "game/WorkshopTabs.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/Core.h"
#include "display/InputDispatch.h"
#include "game/WorkshopContext.h"
#include "game/WorkshopStore.h"
#include "scene/SprItem.h"
#include "scene/Widget.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int kHintCell = 75, kHintLastPageCell = 77, kHintTabs = 88;
constexpr int kTextTab = 76, kTextLastPageTab = 78;
constexpr int kLastPage = 7;
constexpr int kStillSprite = -1;

struct TabPlace {
  int a, b, c, dLit, dDark;
};

const TabPlace kTabPlaces[] = {{187, 50, 13, 15, 13}, {265, 50, 13, 15, 13}, {342, 48, 13, 15, 13},
                               {417, 48, 13, 15, 13}, {496, 48, 13, 15, 13}, {578, 48, 13, 15, 13},
                               {660, 48, 13, 15, 13}, {740, 48, 13, 15, 13}};

std::string Format(const char* format, int value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

CWorkshopTabs::CWorkshopTabs(const CWorkshopContext& context) : m_context(context) {}

// Defined here because the header only forward-declares CSprItem, and the unique_ptr members need
// the complete type to delete it.
CWorkshopTabs::~CWorkshopTabs() = default;

void CWorkshopTabs::CreateTabs() {
  for (size_t k = 0; k < m_tabs.size(); ++k) {
    char lit[64], dark[64];
    std::snprintf(lit, sizeof lit, "SPR\\A_Onglet%02zu_highlight.SPR", k + 1);
    std::snprintf(dark, sizeof dark, "SPR\\A_Onglet%02zu_grise.SPR", k + 1);
    const TabPlace& place = kTabPlaces[k];
    m_tabs[k].lit = CWorkshopContext::MakeSprite(Format("Spr_Onglet%dLit", int(k)), lit, kStillSprite, false);
    m_tabs[k].dark = CWorkshopContext::MakeSprite(Format("Spr_Onglet%dDark", int(k)), dark, kStillSprite, false);
    // For the first tab x comes from 187 + 50 = 237, the lit y from 13 + 15 = 28 and the dark y
    // from 13 + 13 = 26.
    const float x = CWorkshopContext::LayoutX(place.a + place.b);
    if (m_tabs[k].lit) m_tabs[k].lit->SetPosition(x, CWorkshopContext::LayoutY(place.c + place.dLit));
    if (m_tabs[k].dark) m_tabs[k].dark->SetPosition(x, CWorkshopContext::LayoutY(place.c + place.dDark));
  }
}

void CWorkshopTabs::AddTabsWidget() {
  // Start values for the min and max below; a tab without a lit sprite adds just its corner point
  // to the rectangle.
  float left = 1, top = 1, right = 0, bottom = 0;
  for (size_t k = 0; k < m_tabs.size(); ++k) {
    const CSprItem* lit = m_tabs[k].lit.get();
    const float x = CWorkshopContext::LayoutX(kTabPlaces[k].a), y = CWorkshopContext::LayoutY(kTabPlaces[k].c);
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x + (lit != nullptr ? lit->GetWidth() : 0));
    bottom = std::max(bottom, y + (lit != nullptr ? lit->GetHeight() : 0));
  }
  m_tabsWidget = m_context.Root()->AddChild(std::make_unique<CWidget>(
      "onglets", left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top), 0, kHintTabs, true, false));
}

void CWorkshopTabs::DrawTabs() const {
  // Backwards, so that where dark tabs overlap the lower-numbered one ends on top; the lit tab
  // then goes over them.
  for (size_t k = m_tabs.size(); k-- > 0;) {
    if (m_tabs[k].dark) m_tabs[k].dark->OnPaint();
  }
  const int page = workshop::GetWorkshopState().currentPage;
  if (m_tabs[size_t(page)].lit) m_tabs[size_t(page)].lit->OnPaint();
}

bool CWorkshopTabs::UpdateTabs() {
  CCore* core = GetCore();
  const float x = float(MousePosition.x) / float(core->GetScreenWidth());
  const float y = float(MousePosition.y) / float(core->GetScreenHeight());
  const int page = workshop::GetWorkshopState().currentPage;
  int hovered = -1;
  // The tests run from the topmost picture down, the reverse of DrawTabs: the lit tab, then the
  // dark ones from the lowest index.
  if (m_tabs[size_t(page)].lit && m_tabs[size_t(page)].lit->HitTest(x, y)) hovered = page;
  for (int k = 0; hovered < 0 && k < int(m_tabs.size()); ++k) {
    if (k != page && m_tabs[size_t(k)].dark && m_tabs[size_t(k)].dark->HitTest(x, y)) hovered = k;
  }
  if (hovered < 0) {
    // Blanks the text just once, when the pointer leaves the tabs; doing it at every update would
    // wipe what other parts of the screen show.
    if (m_hoveredTab >= 0) workshop::ShowText(" ", kWhite);
    m_hoveredTab = -1;
    return false;
  }
  const bool last = hovered == kLastPage;
  if (m_tabsWidget != nullptr) m_tabsWidget->SetTextId(last ? kHintLastPageCell : kHintCell);
  workshop::ShowTextById(last ? kTextLastPageTab : kTextTab, kWhite);
  m_hoveredTab = hovered;
  // A click is the press itself: a button still down from the previous update changes nothing.
  if (!core->m_leftButton || core->m_previousLeftButton) return false;
  m_context.PlaySound("AT_ClickMenu");
  workshop::GetWorkshopState().currentPage = hovered;
  return true;
}
