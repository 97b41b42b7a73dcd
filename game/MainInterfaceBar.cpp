// The main interface's widget tree: the bar, its gauges, bonus counter,
// text areas and buttons, and the bar of objects carried.
#include <algorithm>
#include <string>

#include "core/Core.h"
#include "game/MainInterface.h"
#include "game/MainInterfaceWidgets.h"
#include "game/WorkshopStore.h"
#include "scene/ButtonItem.h"
#include "scene/SprItem.h"
#include "scene/TxtItem.h"
#include "scene/Widget.h"
#include "sound/SoundManagerEx.h"
#include "text/TextManager.h"

namespace {

// Positions and sizes are fractions of the parent. For the root that parent is the whole screen,
// so the pixel figures below assume this 1024 by 768 reference.
constexpr int kReferenceWidth = 1024;
constexpr int kReferenceHeight = 768;
constexpr int kNoPeriod = -1;
constexpr int kNoHint = CWidget::kNoText;
constexpr int kBarMode = 11;
constexpr int kTextFont = 1;
constexpr int kNoAlignment = 0;

// ---- The bar of objects carried: seven cells between the two frames ----
constexpr float kInventoryX = 0.11f, kInventoryY = 0.02f, kInventoryWidth = 0.77f, kInventoryHeight = 0.11f;
// A fraction of the bar's width, not of the screen's; BuildInventoryBar multiplies it by
// kInventoryWidth where a screen fraction is needed.
constexpr float kPageButtonWidth = 0.06f;
constexpr uint32_t kPageArrowColour = 0xFFFFFFFFu;

std::unique_ptr<CWidget> Plain(const char* name, float x, float y, float width, float height, int hint) {
  return std::make_unique<CWidget>(name, x, y, width, height, 0, hint, true, false);
}

}  // namespace

// ---- The bar's widgets ----

CSprItem* CMainInterface::SpriteOf(const CWidget* widget) {
  // An empty or null widget gives null: dynamic_cast of a null item is null in both tests, so
  // callers need no check of their own before the call.
  CItem* item = widget != nullptr ? widget->GetItem() : nullptr;
  if (auto* button = dynamic_cast<CButtonBase*>(item)) return button->GetSprItem();
  return dynamic_cast<CSprItem*>(item);
}

// The item must not be null, so callers test that its creation succeeded first. The handle is read
// at the time of the call, so m_scriptHandle has to be set before the widgets are built.
void CMainInterface::Scripted(CItem* item) const {
  item->SetScriptHandle(m_scriptHandle);
  item->SetNotify(true, nullptr);
}

// A sprite that cannot be read leaves its widget empty: the bar works without it.
CWidget* CMainInterface::AddSpriteWidget(CWidgetContainer* parent, std::unique_ptr<CWidget> widget, const char* item,
                                         const char* file, bool scripted) {
  if (std::unique_ptr<CSprItem> sprite = CreatedItem(std::unique_ptr<CSprItem>(CSprItem::Make()), item, file, kNoPeriod,
                                                     0, 0, kReferenceWidth, kReferenceHeight, false, false)) {
    // This has to come before the move below, which leaves the local pointer empty.
    if (scripted) Scripted(sprite.get());
    widget->SetItem(std::move(sprite));
    widget->SetAlignment(CWidget::kDefaultAlignment);
  }
  return parent->AddChild(std::move(widget));
}

// The parts are hung on the bar while it is still a local object, and the root takes it only near
// the end. m_bar must therefore be set before the first Build call, since the gauges, text areas
// and buttons are added through it. Gauge C, the bonus and the score go straight to the root, and
// so precede the bar among its children.
void CMainInterface::BuildBar() {
  // The bar's height is 0.234375 of 768, which is 180 pixels. Its children's vertical fractions
  // are of those 180: a y of 0.055555556 is 10 pixels down.
  auto bar = std::make_unique<CWidgetContainer>("BaseInterf", 0, 0, 1, 0.234375f, kBarMode, kNoHint, false, false);
  m_bar = bar.get();
  BuildGauges();
  BuildBonus();
  m_score = AddSpriteWidget(GetRoot(), Plain("Score", 0.38183594f, 0, -1, -1, kNoHint), "SPR_Score",
                            "Spr\\A_popupquizz.SPR", false);
  SetVisibleAndEnabled(m_score, false);
  BuildScoreTexts();
  m_textBackground =
      AddSpriteWidget(m_bar, Plain("FondDuTexte", 0.099609375f, 0.027777778f, 0.83984375f, 0.98888886f, kNoHint),
                      "SPR_FondText", "Spr\\P_zonetexte.SPR", false);
  SetVisibleAndEnabled(m_textBackground, false);
  BuildTextAreas();
  BuildButtons();
  GetRoot()->AddChild(std::move(bar));
  // The qualified call runs CWidget's own SetEnabled and bypasses any override in the container.
  // The bar starts disabled as long as the title is shown.
  m_bar->CWidget::SetEnabled(!m_titleShown);
  BuildInventoryBar();
}

void CMainInterface::BuildGauges() {
  struct Part {
    int gauge;
    bool inBar;
    const char *name, *levelName, *item, *file, *levelItem, *levelFile;
    float x, y, levelX, levelY;
    int hint;
  };
  // The entries carry their gauge's index, so their order here need not follow the Gauge enum. R
  // and L have the same place in the bar, and differ in their frames and hints. Gauge C is
  // measured against the screen: its y of 0.013020833 of 768 gives the same 10 pixels as the
  // others' 0.055555556 of 180.
  static const Part kParts[] = {
      {kGaugeR, true, "JaugeR", "JaugeRLevel", "SPR_Jauge2", "Spr\\I_Jauge_zib.SPR", "SPR_Jauge2Level",
       "Spr\\i_Jauge_etat.spr", 0.01171875f, 0.055555556f, 0.064453125f, 0.15f, kGaugeRHint},
      {kGaugeL, true, "JaugeL", "JaugeLLevel", "SPR_Jauge1", "Spr\\I_Jauge_Orla.spr", "SPR_Jauge1Level",
       "Spr\\i_Jauge_etat.spr", 0.01171875f, 0.055555556f, 0.064453125f, 0.15f, kGaugeLHint},
      {kGaugeC, false, "JaugeC", "JaugeCLevel", "SPR_JaugeC", "Spr\\i_jauge_singe.spr", "SPR_JaugeCLevel",
       "Spr\\i_jauge_singe_int.spr", 0.18847656f, 0.013020833f, 0.20605469f, 0.032552082f, kNoHint},
  };
  for (const Part& part : kParts) {
    CWidgetContainer* parent = part.inBar ? m_bar : GetRoot();
    GaugeState& gauge = m_gauges[part.gauge];
    gauge.frame = AddSpriteWidget(parent, Plain(part.name, part.x, part.y, -1, -1, part.hint), part.item, part.file,
                                  false);
    gauge.levelWidget = AddSpriteWidget(parent, Plain(part.levelName, part.levelX, part.levelY, -1, -1, part.hint),
                                        part.levelItem, part.levelFile, false);
    // The state's own flag is applied again, so that newly made widgets agree with what m_gauges
    // already says. Both of the gauge's widgets are set by then.
    ShowGauge(part.gauge, gauge.shown);
  }
  UpdateGaugeHints();
}

void CMainInterface::BuildBonus() {
  auto bonus =
      std::make_unique<CWidgetContainer>("Bonus", 0.8671875f, 0.29817709f, 0.10351562f, 0.05859375f, 0, 67, false, false);
  // Kept before the move, because AddSpriteWidget returns a plain CWidget pointer and the digits
  // need the container.
  m_bonus = bonus.get();
  static const char* const kDigits[3][3] = {
      {"BonusCent", "SPR_BonusCent", "Spr\\A_compteur_centaine.SPR"},
      {"BonusDiz", "SPR_BonusDiz", "Spr\\A_compteur_dixaine.SPR"},
      {"BonusUnit", "SPR_BonusUnit", "Spr\\A_compteur_unite.SPR"},
  };
  // Fractions of the counter's width, which is 0.10351562 of 1024 or 106 pixels: the digits start
  // at 28, 49 and 70, so 21 pixels apart.
  static const float kDigitX[3] = {0.26415095f, 0.46226415f, 0.66037738f};
  AddSpriteWidget(GetRoot(), std::move(bonus), "SPR_Bonus", "Spr\\A_fond_compteur.SPR", true);
  for (int i = 0; i < 3; ++i) {
    m_bonusDigits[i] = AddSpriteWidget(m_bonus, Plain(kDigits[i][0], kDigitX[i], 0.4f, 0.018554688f, 0.037760418f, 67),
                                       kDigits[i][1], kDigits[i][2], true);
  }
  // Done after the digits are added, since Show reaches only the children present at that moment.
  // The two timers are then switched off before UpdateBonusCounter runs, so it starts with no
  // bonus pending.
  Show(m_bonus, false);
  m_bonusSendStart = m_bonusShowStart = kTimerOff;
  UpdateBonusCounter();
}

// These two texts belong to no widget: m_scoreTexts owns them, and Show on the score's widget does
// not reach them. Their heights are 23 and 43 pixels of 768.
void CMainInterface::BuildScoreTexts() {
  static const char* const kNames[2] = {"Score1", "Score2"};
  static const uint32_t kColours[2] = {0xFF00C000u, 0xFFC00000u};
  static const float kY[2] = {0.029947916f, 0.055989582f};
  for (int i = 0; i < 2; ++i) {
    auto text = std::make_unique<CTxtItem>();
    // A text that cannot be created leaves its slot as it was, which is null on a first build, so
    // users of GetScoreText must expect null.
    if (!text->Create(kNames[i], "", kTextFont, &kColours[i], 0, 0, HA_CENTER, VA_DEFAULT, 1, 1)) continue;
    text->shadow = true;
    text->shadowColour = 0xFF323232u;
    text->SetVisible(false);
    text->SetPosition(0, kY[i]);
    m_scoreTexts[i] = std::move(text);
  }
}

void CMainInterface::BuildTextAreas() {
  struct Area {
    const char *name, *item;
    float x, y, width, height;
  };
  // The order is that of kSubtitleArea, kSecondArea and kChoiceArea, which index m_textAreas. In
  // the bar's 180 pixels the first area runs from 21 to 161, the second from 72 to 172 and the
  // third from 61 to 161, so they overlap.
  static const Area kAreas[3] = {
      {"Dialogue1", "DialogArea", 0.12109375f, 0.11666667f, 0.7578125f, 0.77777779f},
      {"Dialogue2", "DialogArea2", 0.10742188f, 0.4f, 0.78515625f, 0.55555558f},
      {"Dialogue3", "MultipleChoiceArea", 0.12109375f, 0.33888888f, 0.7578125f, 0.55555558f},
  };
  for (int i = 0; i < 3; ++i) {
    const Area& area = kAreas[i];
    auto widget =
        std::make_unique<CTextAreaWidget>(area.name, area.x, area.y, area.width, area.height, 0, kNoHint, true, false);
    std::unique_ptr<CItem> item;
    if (i == kChoiceArea) {
      item = MakeItem<CChoiceTextItem>(area.item, "", kTextFont, 0, 0, 0.7578125f, 0.77777779f);
    } else {
      item = MakeItem<CTxtItem>(area.item, "", kTextFont, &kNoColour, 0, 0, HA_DEFAULT, VA_DEFAULT, 1, 1);
    }
    if (item != nullptr) {
      Scripted(item.get());
      widget->SetItem(std::move(item));
    }
    // The widget takes no mouse event; its item does (the answers' links).
    widget->CWidget::SetEnabled(false);
    // Comes after the widget is disabled, so that the item ends up enabled whatever the call above
    // did to it.
    if (widget->GetItem() != nullptr) widget->GetItem()->SetEnabled(true);
    Show(widget.get(), false);
    m_textAreas[i] = m_bar->AddChild(std::move(widget));
  }
  // Set before SelectTextArea, so a current area already exists when it runs.
  m_textArea = m_textAreas[0];
  SelectTextArea(kSubtitleArea);
}

void CMainInterface::BuildButtons() {
  std::unique_ptr<CWidget> backToGame = Plain("BackToGame", 0.93457031f, 0.33888888f, 0.059570312f, 0.33333334f, 33);
  // If the button cannot be made, the widget is still added without an item, and m_backToGame
  // stays usable.
  if (std::unique_ptr<CButtonItem> back =
          MakeItem<CButtonItem>("ButtonBackToGame", "Spr\\A_quitter.SPR", nullptr, 1, 0, 0, 0, 800, 600, 0, 3)) {
    Scripted(back.get());
    backToGame->SetItem(std::move(back));
  }
  m_backToGame = m_bar->AddChild(std::move(backToGame));
  DisplayBackToGame(false);
  struct Scroll {
    const char *name, *item, *file;
    float y;
    int hint;
  };
  // From top to bottom, at 10, 48, 99 and 136 pixels in the bar. This order gives the indexes of
  // m_scrollButtons and is not that of the flags in MainInterfaceWidgetState, which begin with
  // txtUp.
  static const Scroll kScrolls[4] = {
      {"TxtPgUp", "SPR_TxtPgUp", "Spr\\A_Bouton_texte_page_up.SPR", 0.055555556f, 52},
      {"TxtUp", "SPR_TxtUp", "Spr\\A_Bouton_texte_up.SPR", 0.26666668f, 51},
      {"TxtDown", "SPR_TxtDown", "Spr\\A_Bouton_texte_down.SPR", 0.55000001f, 50},
      {"TxtPgDown", "SPR_TxtPgDown", "Spr\\A_Bouton_texte_page_down.SPR", 0.75555557f, 53},
  };
  for (int i = 0; i < 4; ++i) {
    const Scroll& scroll = kScrolls[i];
    std::unique_ptr<CWidget> widget = Plain(scroll.name, 0.89257812f, scroll.y, 0.030273438f, 0.17222223f, scroll.hint);
    if (std::unique_ptr<CButtonItem2> button =
            MakeItem<CButtonItem2>(scroll.item, 0, 0, scroll.file, nullptr, kTextFont, -1.0f, 0, 0, 0, false)) {
      Scripted(button.get());
      widget->SetItem(std::move(button));
    }
    Show(widget.get(), false);
    m_scrollButtons[i] = m_bar->AddChild(std::move(widget));
  }
  if (m_soundManager != nullptr) m_soundManager->CreateSound(kBackSound, "wav\\clic_retour.wav", 0, false, true);
}

// Sets the whole subtree to one value and does not remember what each child had. Showing a
// container thus reveals children that were hidden on their own, and the caller must hide those
// again. The enabled flags are left alone.
void CMainInterface::Show(CWidget* widget, bool shown) {
  if (widget == nullptr) return;
  widget->SetVisible(shown);
  if (widget->GetItem() != nullptr) widget->GetItem()->SetVisible(shown);
  if (auto* container = dynamic_cast<CWidgetContainer*>(widget)) {
    for (CWidget* child : container->GetChildren()) Show(child, shown);
  }
}

void CMainInterface::SetVisibleAndEnabled(CWidget* widget, bool on) {
  if (widget == nullptr) return;
  Show(widget, on);
  widget->SetEnabled(on);
}

// ---- The bar of objects carried ----

void CMainInterface::BuildInventoryBar() {
  auto inventoryBar = std::make_unique<CWidgetContainer>("Inventory", kInventoryX, kInventoryY, kInventoryWidth,
                                                         kInventoryHeight, 0, kNoHint, false, false);
  m_inventoryBar = inventoryBar.get();
  // The cells share what the two arrows leave: with seven cells, 0.88 / 7 is about 0.1257 each.
  // The last one starts at about 0.814 and ends at 0.94, where the "InvNext" arrow begins.
  const float cellWidth = (1 - 2 * kPageButtonWidth) / workshop::kBarPageSize;
  for (int i = 0; i < workshop::kBarPageSize; ++i) {
    // The digit in the name is the cell's index, and OnInventoryWidget reads it back as a single
    // character, so a page cannot have more than ten cells.
    m_inventoryBar->AddChild(std::make_unique<CWidget>("Inv" + std::to_string(i),
                                                       kPageButtonWidth + cellWidth * float(i), 0, cellWidth, 1, 0,
                                                       kNoHint, true, true));
  }
  static const char* const kArrows[2][2] = {{"InvPrev", "<"}, {"InvNext", ">"}};
  for (int i = 0; i < 2; ++i) {
    std::unique_ptr<CWidget> widget =
        Plain(kArrows[i][0], i == 0 ? 0 : 1 - kPageButtonWidth, 0, kPageButtonWidth, 1, kNoHint);
    // The text's box is in fractions of the screen, unlike its widget's: 0.06 of the bar's 0.77 is
    // 0.0462. The text centres itself in that box, so the widget is given no alignment.
    if (std::unique_ptr<CTxtItem> arrow =
            MakeItem<CTxtItem>(kArrows[i][0], kArrows[i][1], 2, &kPageArrowColour, 0, 0, HA_CENTER, VA_CENTER,
                               kPageButtonWidth * kInventoryWidth, kInventoryHeight)) {
      widget->SetItem(std::move(arrow));
      widget->SetAlignment(kNoAlignment);
    }
    m_inventoryBar->AddChild(std::move(widget));
  }
  Show(m_inventoryBar, false);
  m_inventoryBar->SetEnabled(false);
  const auto addFrame = [this](const char* name, float x) {
    auto frame =
        std::make_unique<CObjectFrameWidget>(name, x, 0.03125f, 0.076171875f, 0.1015625f, 0, kNoHint, true, false);
    SetVisibleAndEnabled(frame.get(), false);
    return GetRoot()->AddChild(std::move(frame));
  };
  // The frames leave room for the bar between them: this one ends at 94 pixels of 1024, the bar
  // covers about 113 to 901, and "Taken" starts at 920.
  m_inHand = addFrame("InHand", 0.015625f);
  m_taken = addFrame("Taken", 0.8984375f);
  GetRoot()->AddChild(std::move(inventoryBar));
}

// Each cell shows a sprite of its own, made from the file of the object's
// script item; the cells are made again only when the store changed.
void CMainInterface::RefreshInventoryBar() {
  // Cheap to call repeatedly. A page turn leaves the store's version alone, so OnInventoryWidget
  // resets m_shownStoreVersion to get past this test.
  if (m_inventoryBar == nullptr || m_shownStoreVersion == workshop::GetStoreVersion()) return;
  m_shownStoreVersion = workshop::GetStoreVersion();
  const auto& pile = workshop::GetHandPile();
  // Rounds up: 7 objects make one page and 8 make two. An empty pile still counts as one page,
  // which keeps the clamp's upper bound at 0.
  const int pages = std::max<int>(1, int((pile.size() + workshop::kBarPageSize - 1) / workshop::kBarPageSize));
  // Brings the page back into range after the pile has shrunk or an arrow has stepped past either
  // end.
  m_inventoryPage = std::clamp(m_inventoryPage, 0, pages - 1);
  for (int i = 0; i < workshop::kBarPageSize; ++i) {
    CWidget* cell = m_inventoryBar->FindByName("Inv" + std::to_string(i));
    // Emptied before the lookup, so a cell past the end of the pile, or one whose object has no
    // sprite, shows nothing.
    cell->DeleteItem();
    const size_t index = size_t(m_inventoryPage * workshop::kBarPageSize + i);
    // An object that is not found or is not a sprite leaves a gap instead of moving the next ones
    // up. The cell's position therefore still gives the index in the pile, which a press relies
    // on.
    const auto* source = index < pile.size() ? dynamic_cast<const CSprItem*>(GetCore()->FindItem(pile[index].name))
                                             : nullptr;
    if (source == nullptr) continue;
    if (std::unique_ptr<CSprItem> sprite =
            CreatedItem(std::unique_ptr<CSprItem>(CSprItem::Make()), pile[index].name, source->GetFileName(),
                        kNoPeriod, 0, 0, GetWidth(), GetHeight(), false, false)) {
      cell->SetItem(std::move(sprite));
      cell->SetAlignment(CWidget::kDefaultAlignment);
    }
  }
}

void CMainInterface::ShowInventoryBar(bool shown) {
  // The container's own visibility stands for the whole bar, so a call that changes nothing
  // returns before walking the children.
  if (m_inventoryBar == nullptr || m_inventoryBar->IsVisible() == shown) return;
  Show(m_inventoryBar, shown);
  m_inventoryBar->SetEnabled(shown);
}

// A press on a cell takes its object into the hand; a click with an object
// in hand (a drop) anywhere on the bar puts it back; the arrows turn the pages.
bool CMainInterface::OnInventoryWidget(const CWidget* widget, int kind) {
  // This is the one path that gives false. Once the widget is known to be in the bar the event
  // counts as handled, even when nothing is done with it.
  if (m_inventoryBar == nullptr || widget == nullptr || !m_inventoryBar->Contains(widget)) return false;
  const std::string& name = widget->GetName();
  // Tested before the names, so a drop on an arrow puts the object back and does not turn the
  // page.
  if (kind == kWidgetDrop) {
    workshop::PutBackHeldObject();
  } else if (kind != kWidgetPress) {
    return true;
  } else if (name == "InvPrev" || name == "InvNext") {
    // No bounds check here: the page may be -1 or one too many until RefreshInventoryBar clamps
    // it.
    m_inventoryPage += name == "InvNext" ? 1 : -1;
    m_shownStoreVersion = UINT32_MAX;
  } else if (name.rfind("Inv", 0) == 0 && name.size() == 4 && widget->GetItem() != nullptr) {
    // On the second page, m_inventoryPage is 1, so a press on "Inv3" takes object 1 * 7 + 3 = 10
    // of the pile, counted from 0.
    workshop::TakeHeldObject(size_t(m_inventoryPage * workshop::kBarPageSize + (name[3] - '0')));
  }
  return true;
}
