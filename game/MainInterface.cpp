#include "game/MainInterface.h"

#include <algorithm>
#include <cstdio>

#include "base/ScanCodes.h"
#include "core/Core.h"
#include "game/CombiTable.h"
#include "display/InputDispatch.h"
#include "game/GameGlobals.h"
#include "game/MainInterfaceWidgets.h"
#include "game/WorkshopStore.h"
#include "panorama/SpwItem.h"
#include "panorama/WarpItem.h"
#include "platform/system/Time.h"
#include "save/SaveManager.h"
#include "scene/ButtonItem.h"
#include "scene/JpegItem.h"
#include "scene/Menu.h"
#include "scene/PictureItem.h"
#include "scene/SprItem.h"
#include "scene/TxtItem.h"
#include "scene/Widget.h"
#include "scene/ZoneItem.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "text/TextManager.h"

namespace {

// ---- The title screen ----
const char* const kBackground = "Pic\\Title.jpg";
const char* const kButtonSprite = "Spr\\Button.spr";
constexpr int kTitleFont = 2;
constexpr int kButtonFont = 1;
constexpr uint32_t kTitleColour = 0xFFFFFFFFu;
// Dark captions on the light button pictures.
constexpr uint32_t kCaptionNormal = 0xFF302010u;
constexpr uint32_t kCaptionFocus = 0xFFC4544Bu;
constexpr uint32_t kCaptionDisabled = 0xFF808080u;
// Where the title's buttons lie: their pictures are centred on this rectangle.
constexpr float kButtonWidth = 0.2f;
constexpr float kButtonHeight = 0.07f;
constexpr float kButtonTop = 0.8f;
constexpr int kNoAlignment = 0;
constexpr float kFittedToText = -1;
constexpr int kCaptionOverSprite = 4;
constexpr int kCentredAlong = 0;
const char* const kTitleWidgets[] = {"Background", "Title", "About", "Quit"};

// ---- The bar ----
constexpr int kReferenceWidth = 1024;
constexpr int kReferenceHeight = 768;
constexpr int kNoPeriod = -1;
constexpr int kNoHint = CWidget::kNoText;
constexpr int kBarMode = 11;
const char* const kBackSound = "MI_SndBack";
constexpr int kFlashFirstFrame = 5;
constexpr uint32_t kFlashStepMs = 66;
constexpr int kGaugeLHint = 56;
constexpr int kGaugeRHint = 57;
constexpr int kTextFont = 1;
constexpr int kMenuCursor = 14;
constexpr int kTakenTextId = 742;

// ---- The bar of objects carried: seven cells between the two frames ----
constexpr float kInventoryX = 0.11f, kInventoryY = 0.02f, kInventoryWidth = 0.77f, kInventoryHeight = 0.11f;
constexpr float kPageButtonWidth = 0.06f;
constexpr uint32_t kPageArrowColour = 0xFFFFFFFFu;

// The title's picture covers the whole screen, whatever size the picture
// was drawn at: the title and the buttons over it are laid out on the screen.
class CScreenPicture : public CJpegItem {
 public:
  void OnPaint() override {
    CSurface* target = GetDrawSurface();
    if (!IsVisible() || !IsLoaded() || target == nullptr || !GetPicture().IsCreated()) return;
    const CCore* core = GetCore();
    PaintClipped(*target, GetPicture(), CRect(0, 0, core->GetScreenWidth() - 1, core->GetScreenHeight() - 1));
  }
};

// A widget that shows its item where the widget is.
CWidget* Holding(const char* name, float x, float y, float width, float height, CItem* item,
                 int hintId = CWidget::kNoText) {
  auto* widget = new CWidget(name, x, y, width, height, 0, hintId, true, false);
  widget->SetItem(item);
  widget->SetAlignment(kNoAlignment);
  return widget;
}

// The widget's sprite, or its button's.
CSprItem* SpriteOf(const CWidget* widget) {
  CItem* item = widget != nullptr ? widget->GetItem() : nullptr;
  if (auto* button = dynamic_cast<CButtonBase*>(item)) return button->GetSprItem();
  return dynamic_cast<CSprItem*>(item);
}

CWidget* Plain(const char* name, float x, float y, float width, float height, int hint) {
  return new CWidget(name, x, y, width, height, 0, hint, true, false);
}

}  // namespace

CMainInterface::CMainInterface(int width, int height) : CInterface(width, height) {
  // The view LookAt fills: only its orientation, position and field of view change.
  m_view.words[0] = m_view.words[1] = 0;
  m_view.words[2] = 1;
}

CMainInterface::~CMainInterface() { CMainInterface::End(); }

// ---- Life cycle ----

bool CMainInterface::Create(const std::string& scriptFile) {
  if (!CInterface::Create(scriptFile)) return false;
  m_scoreShown = m_textAreasShown = m_backToGameShown = false;
  for (GaugeState& gauge : m_gauges) gauge.shown = false;
  m_flashRunning = false;
  m_flashFrame = 0;
  m_combiTable = std::make_unique<CCombiTable>();
  BuildTitleScreen();
  BuildBar();
  workshop::ResetWorkshopStore();
  return true;
}

void CMainInterface::End() {
  workshop::DiscardHeldObject();
  // The panorama's, the zones' and the figures' input flags outlive the
  // interface: a dialogue cut short by the end leaves them on again.
  ResumeWorldInput();
  m_textAreaKind = kNoTextArea;
  m_combiTable.reset();
  ReleaseBarParts();
  if (m_soundManager != nullptr) m_soundManager->DestroySound(kBackSound);
  CInterface::End();
}

// The widgets go with the tree; what points into it is forgotten.
void CMainInterface::ReleaseBarParts() {
  for (auto& text : m_scoreTexts) text.reset();
  m_bar = m_bonus = m_inventoryBar = nullptr;
  m_textArea = nullptr;
  m_backToGame = nullptr;
  m_inHand = m_taken = nullptr;
  m_score = m_textBackground = nullptr;
  for (GaugeState& gauge : m_gauges) gauge.frame = gauge.levelWidget = nullptr;
  for (auto*& area : m_textAreas) area = nullptr;
  for (auto*& digit : m_bonusDigits) digit = nullptr;
  for (auto*& button : m_scrollButtons) button = nullptr;
  m_lastAddedItem = nullptr;
  m_shownStoreVersion = UINT32_MAX;
  m_titleShown = true;
}

bool CMainInterface::ReInit() {
  const bool made = CInterface::ReInit();
  CWarpItem::ResumeMouseScroll();
  CSpwItem::EnableAll(true);
  CZoneItem::EnableAll(true);
  ClearItems();
  return made;
}

// ---- The bar's widgets ----

void CMainInterface::Scripted(CItem* item) const {
  item->SetScriptHandle(m_scriptHandle);
  item->SetNotify(true, nullptr);
}

// A sprite that cannot be read leaves its widget empty: the bar works without it.
CWidget* CMainInterface::AddSpriteWidget(CWidgetContainer* parent, CWidget* widget, const char* item,
                                         const char* file, bool scripted) {
  CSprItem* sprite = CSprItem::Make();
  if (sprite->Create(item, file, kNoPeriod, 0, 0, kReferenceWidth, kReferenceHeight, false, false)) {
    if (scripted) Scripted(sprite);
    widget->SetItem(sprite);
    widget->SetAlignment(CWidget::kDefaultAlignment);
  } else {
    delete sprite;
  }
  parent->AddChild(widget);
  return widget;
}

void CMainInterface::BuildBar() {
  m_bar = new CWidgetContainer("BaseInterf", 0, 0, 1, 0.234375f, kBarMode, kNoHint, false, false);
  BuildGauges();
  BuildBonus();
  AddSpriteWidget(GetRoot(), m_score = Plain("Score", 0.38183594f, 0, -1, -1, kNoHint), "SPR_Score",
                  "Spr\\A_popupquizz.SPR", false);
  SetVisibleAndEnabled(m_score, false);
  BuildScoreTexts();
  AddSpriteWidget(m_bar, m_textBackground = Plain("FondDuTexte", 0.099609375f, 0.027777778f, 0.83984375f,
                                                  0.98888886f, kNoHint),
                  "SPR_FondText", "Spr\\P_zonetexte.SPR", false);
  SetVisibleAndEnabled(m_textBackground, false);
  BuildTextAreas();
  BuildButtons();
  GetRoot()->AddChild(m_bar);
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
    ShowGauge(part.gauge, gauge.shown);
  }
  UpdateGaugeHints();
}

void CMainInterface::BuildBonus() {
  m_bonus = new CWidgetContainer("Bonus", 0.8671875f, 0.29817709f, 0.10351562f, 0.05859375f, 0, 67, false, false);
  static const char* const kDigits[3][3] = {
      {"BonusCent", "SPR_BonusCent", "Spr\\A_compteur_centaine.SPR"},
      {"BonusDiz", "SPR_BonusDiz", "Spr\\A_compteur_dixaine.SPR"},
      {"BonusUnit", "SPR_BonusUnit", "Spr\\A_compteur_unite.SPR"},
  };
  static const float kDigitX[3] = {0.26415095f, 0.46226415f, 0.66037738f};
  AddSpriteWidget(GetRoot(), m_bonus, "SPR_Bonus", "Spr\\A_fond_compteur.SPR", true);
  for (int i = 0; i < 3; ++i) {
    m_bonusDigits[i] = AddSpriteWidget(m_bonus, Plain(kDigits[i][0], kDigitX[i], 0.4f, 0.018554688f, 0.037760418f, 67),
                                       kDigits[i][1], kDigits[i][2], true);
  }
  Show(m_bonus, false);
  m_bonusSendStart = m_bonusShowStart = kTimerOff;
  UpdateBonusCounter();
}

void CMainInterface::BuildScoreTexts() {
  static const char* const kNames[2] = {"Score1", "Score2"};
  static const uint32_t kColours[2] = {0xFF00C000u, 0xFFC00000u};
  static const float kY[2] = {0.029947916f, 0.055989582f};
  for (int i = 0; i < 2; ++i) {
    auto text = std::make_unique<CTxtItem>();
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
  static const Area kAreas[3] = {
      {"Dialogue1", "DialogArea", 0.12109375f, 0.11666667f, 0.7578125f, 0.77777779f},
      {"Dialogue2", "DialogArea2", 0.10742188f, 0.4f, 0.78515625f, 0.55555558f},
      {"Dialogue3", "MultipleChoiceArea", 0.12109375f, 0.33888888f, 0.7578125f, 0.55555558f},
  };
  for (int i = 0; i < 3; ++i) {
    const Area& area = kAreas[i];
    auto* widget = new CTextAreaWidget(area.name, area.x, area.y, area.width, area.height, 0, kNoHint, true, false);
    CItem* item = nullptr;
    if (i == kChoiceArea) {
      auto* choice = new CChoiceTextItem;
      if (choice->Create(area.item, "", kTextFont, 0, 0, 0.7578125f, 0.77777779f)) item = choice; else delete choice;
    } else {
      auto* text = new CTxtItem;
      if (text->Create(area.item, "", kTextFont, &kNoColour, 0, 0, HA_DEFAULT, VA_DEFAULT, 1, 1)) item = text;
      else delete text;
    }
    if (item != nullptr) {
      Scripted(item);
      widget->SetItem(item);
    }
    // The widget takes no mouse event; its item does (the answers' links).
    widget->CWidget::SetEnabled(false);
    if (item != nullptr) item->SetEnabled(true);
    Show(widget, false);
    m_bar->AddChild(widget);
    m_textAreas[i] = widget;
  }
  m_textArea = m_textAreas[0];
  SelectTextArea(kSubtitleArea);
}

void CMainInterface::BuildButtons() {
  m_backToGame = Plain("BackToGame", 0.93457031f, 0.33888888f, 0.059570312f, 0.33333334f, 33);
  auto* back = new CButtonItem;
  if (back->Create("ButtonBackToGame", "Spr\\A_quitter.SPR", nullptr, 1, 0, 0, 0, 800, 600, 0, 3)) {
    Scripted(back);
    m_backToGame->SetItem(back);
  } else {
    delete back;
  }
  m_bar->AddChild(m_backToGame);
  DisplayBackToGame(false);
  struct Scroll {
    const char *name, *item, *file;
    float y;
    int hint;
  };
  static const Scroll kScrolls[4] = {
      {"TxtPgUp", "SPR_TxtPgUp", "Spr\\A_Bouton_texte_page_up.SPR", 0.055555556f, 52},
      {"TxtUp", "SPR_TxtUp", "Spr\\A_Bouton_texte_up.SPR", 0.26666668f, 51},
      {"TxtDown", "SPR_TxtDown", "Spr\\A_Bouton_texte_down.SPR", 0.55000001f, 50},
      {"TxtPgDown", "SPR_TxtPgDown", "Spr\\A_Bouton_texte_page_down.SPR", 0.75555557f, 53},
  };
  for (int i = 0; i < 4; ++i) {
    const Scroll& scroll = kScrolls[i];
    CWidget* widget = Plain(scroll.name, 0.89257812f, scroll.y, 0.030273438f, 0.17222223f, scroll.hint);
    auto* button = new CButtonItem2;
    if (button->Create(scroll.item, 0, 0, scroll.file, nullptr, kTextFont, -1.0f, 0, 0, 0, false)) {
      Scripted(button);
      widget->SetItem(button);
    } else {
      delete button;
    }
    Show(widget, false);
    m_bar->AddChild(widget);
    m_scrollButtons[i] = widget;
  }
  if (m_soundManager != nullptr) m_soundManager->CreateSound(kBackSound, "wav\\clic_retour.wav", 0, false, true);
}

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

// ---- Bar and counters ----

void CMainInterface::DisplayBackToGame(bool show) {
  m_backToGameShown = show;
  if (m_backToGame == nullptr) return;
  Show(m_backToGame, show);
  if (!show) return;
  m_flashRunning = true;
  m_flashFrame = kFlashFirstFrame;
  m_flashTime = Now();
  if (auto* sprite = SpriteOf(m_backToGame); sprite != nullptr && sprite->GetFrameCount() > kFlashFirstFrame) {
    sprite->SetFrame(kFlashFirstFrame);
  }
}

void CMainInterface::AnimateBackToGame() {
  if (!m_flashRunning) return;
  if (Now() - m_flashTime > kFlashStepMs) {
    ++m_flashFrame;
    m_flashTime = Now();
  }
  CSprItem* sprite = SpriteOf(m_backToGame);
  const int frames = sprite != nullptr ? sprite->GetFrameCount() : 0;
  if (m_flashFrame >= frames - 1) m_flashRunning = false;
  if (sprite != nullptr && m_flashFrame < frames) sprite->SetFrame(m_flashFrame);
}

void CMainInterface::DisplayScore(bool show) {
  m_scoreShown = show;
  if (m_score != nullptr) Show(m_score, show);
  for (auto& text : m_scoreTexts) {
    if (text != nullptr) text->SetVisible(show);
  }
}

void CMainInterface::PlayBackSound() {
  if (m_soundManager != nullptr) m_soundManager->PlaySound(kBackSound, 1, false);
}

void CMainInterface::UpdateGaugeHints() {
  static const int kGauges[2] = {kGaugeL, kGaugeR};
  static const int kTexts[2] = {kGaugeLHint, kGaugeRHint};
  for (int i = 0; i < 2; ++i) {
    const GaugeState& gauge = m_gauges[kGauges[i]];
    if (!gauge.shown || gauge.frame == nullptr) continue;
    const std::string hint =
        TextOf(kTexts[i]) + " : " + std::to_string(gauge.level) + "/" + std::to_string(gauge.maximum);
    gauge.frame->SetText(hint);
    gauge.levelWidget->SetText(hint);
  }
}

// A digit's frame is its value; a character that is no digit (the minus of
// a negative count) leaves the digit's frame as it was.
void CMainInterface::UpdateBonusCounter() {
  const uint32_t now = Now();
  if (m_bonusSendStart != kTimerOff && now - m_bonusSendStart > uint32_t(m_bonusDuration / 2)) {
    AddBonus(m_bonusAmount, -1);
    m_bonusSendStart = kTimerOff;
  }
  if (m_bonusShowStart != kTimerOff && now - m_bonusShowStart > uint32_t(m_bonusDuration)) {
    if (m_bonus != nullptr) Show(m_bonus, m_savedBonusVisible);
    m_bonusShowStart = kTimerOff;
  }
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", GetBonus());
  for (int i = 0; i < 3; ++i) {
    CSprItem* sprite = SpriteOf(m_bonusDigits[i]);
    const int frame = digits[i] - '0';
    if (sprite != nullptr && frame >= 0 && frame < sprite->GetFrameCount()) sprite->SetFrame(frame);
  }
}

void CMainInterface::AddBonus(int amount, int milliseconds) {
  if (milliseconds <= 0) {
    if (m_scriptManager != nullptr) m_scriptManager->ActionNotifyScript(m_scriptHandle, "Interface", "AddBonus",
                                                                        nullptr, amount);
    return;
  }
  m_savedBonusVisible = m_bonus != nullptr && m_bonus->IsVisible();
  if (m_bonus != nullptr) Show(m_bonus, true);
  m_bonusDuration = milliseconds;
  m_bonusSendStart = m_bonusShowStart = Now();
  m_bonusAmount = amount;
}

void CMainInterface::AddOrlaLife(int amount) {
  if (m_scriptManager != nullptr) m_scriptManager->ActionNotifyScript(m_scriptHandle, "Interface", "AddOrlaLife",
                                                                      nullptr, amount);
}

void CMainInterface::SendSoundEvent(const std::string& item, int value) {
  if (m_scriptManager != nullptr) m_scriptManager->ActionNotifyScript(m_scriptHandle, item.c_str(), "SoundEvent",
                                                                      nullptr, value);
}

void CMainInterface::AttachToModuleScreen(CWidgetContainer* screen, MainInterfaceWidgetState& state) {
  if (screen == nullptr || m_bar == nullptr) return;
  screen->AddChild(m_bar);
  screen->AddChild(m_bonus);
  const auto shown = [](const CWidget* widget) { return widget != nullptr && widget->IsVisible(); };
  state.gaugeC = shown(m_gauges[kGaugeC].frame);
  state.gaugeL = shown(m_gauges[kGaugeL].frame);
  state.gaugeR = shown(m_gauges[kGaugeR].frame);
  state.dialogue1 = shown(m_textAreas[0]);
  state.dialogue2 = shown(m_textAreas[1]);
  state.dialogue3 = shown(m_textAreas[2]);
  state.backToGame = shown(m_backToGame);
  state.bonus = shown(m_bonus);
  state.textAreaKind = m_textAreaKind;
  state.txtUp = shown(m_scrollButtons[1]);
  state.txtDown = shown(m_scrollButtons[2]);
  state.txtPgUp = shown(m_scrollButtons[0]);
  state.txtPgDown = shown(m_scrollButtons[3]);
  state.textBackground = shown(m_textBackground);
  state.score = shown(m_score);
  DisplayScore(false);
  Show(m_gauges[kGaugeC].frame, false);
  Show(m_gauges[kGaugeC].levelWidget, false);
}

void CMainInterface::DetachFromModuleScreen(CWidgetContainer* screen, const MainInterfaceWidgetState& state,
                                            bool clearText) {
  if (screen == nullptr || m_bar == nullptr) return;
  SelectTextArea(state.textAreaKind);
  Show(m_bonus, state.bonus);
  const bool gauges[3] = {state.gaugeL, state.gaugeR, state.gaugeC};
  for (int i = 0; i < 3; ++i) {
    Show(m_gauges[i].frame, gauges[i]);
    Show(m_gauges[i].levelWidget, gauges[i]);
  }
  Show(m_textAreas[0], state.dialogue1);
  Show(m_textAreas[1], state.dialogue2);
  Show(m_textAreas[2], state.dialogue3);
  Show(m_backToGame, state.backToGame);
  Show(m_scrollButtons[0], state.txtPgUp);
  Show(m_scrollButtons[1], state.txtUp);
  Show(m_scrollButtons[2], state.txtDown);
  Show(m_scrollButtons[3], state.txtPgDown);
  Show(m_textBackground, state.textBackground);
  DisplayScore(state.score);
  if (clearText) DisplayText("", &kNoColour, kCentred);
  screen->RemoveChild(m_bonus);
  screen->RemoveChild(m_bar);
}

// ---- The bar of objects carried ----

void CMainInterface::BuildInventoryBar() {
  m_inventoryBar = new CWidgetContainer("Inventory", kInventoryX, kInventoryY, kInventoryWidth, kInventoryHeight, 0,
                                        kNoHint, false, false);
  const float cellWidth = (1 - 2 * kPageButtonWidth) / workshop::kBarPageSize;
  for (int i = 0; i < workshop::kBarPageSize; ++i) {
    m_inventoryBar->AddChild(new CWidget("Inv" + std::to_string(i), kPageButtonWidth + cellWidth * float(i), 0,
                                         cellWidth, 1, 0, kNoHint, true, true));
  }
  static const char* const kArrows[2][2] = {{"InvPrev", "<"}, {"InvNext", ">"}};
  for (int i = 0; i < 2; ++i) {
    auto* arrow = new CTxtItem;
    CWidget* widget = Plain(kArrows[i][0], i == 0 ? 0 : 1 - kPageButtonWidth, 0, kPageButtonWidth, 1, kNoHint);
    if (arrow->Create(kArrows[i][0], kArrows[i][1], 2, &kPageArrowColour, 0, 0, HA_CENTER, VA_CENTER,
                      kPageButtonWidth * kInventoryWidth, kInventoryHeight)) {
      widget->SetItem(arrow);
      widget->SetAlignment(kNoAlignment);
    } else {
      delete arrow;
    }
    m_inventoryBar->AddChild(widget);
  }
  Show(m_inventoryBar, false);
  m_inventoryBar->SetEnabled(false);
  m_inHand = new CObjectFrameWidget("InHand", 0.015625f, 0.03125f, 0.076171875f, 0.1015625f, 0, kNoHint, true, false);
  m_taken = new CObjectFrameWidget("Taken", 0.8984375f, 0.03125f, 0.076171875f, 0.1015625f, 0, kNoHint, true, false);
  for (CObjectFrameWidget* frame : {m_inHand, m_taken}) {
    SetVisibleAndEnabled(frame, false);
    GetRoot()->AddChild(frame, false);
  }
  GetRoot()->AddChild(m_inventoryBar);
}

// Each cell shows a sprite of its own, made from the file of the object's
// script item; the cells are made again only when the store changed.
void CMainInterface::RefreshInventoryBar() {
  if (m_inventoryBar == nullptr || m_shownStoreVersion == workshop::GetStoreVersion()) return;
  m_shownStoreVersion = workshop::GetStoreVersion();
  const auto& pile = workshop::GetHandPile();
  const int pages = std::max<int>(1, int((pile.size() + workshop::kBarPageSize - 1) / workshop::kBarPageSize));
  m_inventoryPage = std::clamp(m_inventoryPage, 0, pages - 1);
  for (int i = 0; i < workshop::kBarPageSize; ++i) {
    CWidget* cell = m_inventoryBar->FindByName("Inv" + std::to_string(i));
    cell->DeleteItem();
    const size_t index = size_t(m_inventoryPage * workshop::kBarPageSize + i);
    const auto* source = index < pile.size() ? dynamic_cast<const CSprItem*>(GetCore()->FindItem(pile[index].name))
                                             : nullptr;
    if (source == nullptr) continue;
    CSprItem* sprite = CSprItem::Make();
    if (sprite->Create(pile[index].name, source->GetFileName(), kNoPeriod, 0, 0, GetWidth(), GetHeight(), false,
                       false)) {
      cell->SetItem(sprite);
      cell->SetAlignment(CWidget::kDefaultAlignment);
    } else {
      delete sprite;
    }
  }
}

void CMainInterface::ShowInventoryBar(bool shown) {
  if (m_inventoryBar == nullptr || m_inventoryBar->IsVisible() == shown) return;
  Show(m_inventoryBar, shown);
  m_inventoryBar->SetEnabled(shown);
}

// A press on a cell takes its object into the hand; a click with an object
// in hand (a drop) anywhere on the bar puts it back; the arrows turn the pages.
bool CMainInterface::OnInventoryWidget(const CWidget* widget, int kind) {
  if (m_inventoryBar == nullptr || widget == nullptr || !m_inventoryBar->Contains(widget)) return false;
  const std::string& name = widget->GetName();
  if (kind == kWidgetDrop) {
    workshop::PutBackHeldObject();
  } else if (kind != kWidgetPress) {
    return true;
  } else if (name == "InvPrev" || name == "InvNext") {
    m_inventoryPage += name == "InvNext" ? 1 : -1;
    m_shownStoreVersion = UINT32_MAX;
  } else if (name.rfind("Inv", 0) == 0 && name.size() == 4 && widget->GetItem() != nullptr) {
    workshop::TakeHeldObject(size_t(m_inventoryPage * workshop::kBarPageSize + (name[3] - '0')));
  }
  return true;
}

// ---- Item list and drag ----

bool CMainInterface::AddItem(CItem* item) {
  if (item == nullptr) return false;
  ListItem(item);
  return true;
}

CItem* CMainInterface::FindItem(const std::string& name) const {
  if (!workshop::HasWorkshopObject(name, true)) return nullptr;
  return CInterface::FindItem(name);
}

void CMainInterface::SetDraggedItem(CItem* item) {
  CInterface::SetDraggedItem(item);
  if (m_inHand != nullptr) m_inHand->Show(item, true);
}

void CMainInterface::UndoDrag() { workshop::PutBackHeldObject(); }

void CMainInterface::Notify(CWidget* widget, int kind, intptr_t value) {
  if (!IsInputEnabled()) return;
  if (OnInventoryWidget(widget, kind)) return;
  CInterface::Notify(widget, kind, value);
}

bool CMainInterface::AddItemToInventory(const std::string& name, bool display) {
  m_lastAddedItem = workshop::AddWorkshopObject(name, -1);
  if (display) {
    DisplayTimedText(TextOf(kTakenTextId) + " " + TextOf(workshop::GetNameTextId(name)), 2000, 0xFFFFFFFFu);
  }
  return m_lastAddedItem != nullptr;
}

// ---- Per frame ----

uint32_t CMainInterface::Now() const { return plat::TimeMilliseconds(); }

// A saved game shows the world as the player left it for the menus or the workshop.
void CMainInterface::CaptureThumbnail() {
  if (CSaveManager* saves = GetCore()->GetSaveManager()) saves->CaptureThumbnail();
}

bool CMainInterface::IsCursorShown() const { return GetCore()->GetCursorState().IsVisible(); }

bool CMainInterface::StartModule(const char* name) {
  CCore* core = GetCore();
  CScriptObject* module = core->CreatePuzzle(name);
  return module != nullptr && core->QueueStartPuzzle(module);
}

void CMainInterface::Update(int gameTimeMs) {
  const bool playing = GetCore()->IsLevelCurrent();
  ShowTitle(!playing);
  // The bar of objects shows once the heroine carries something.
  ShowInventoryBar(playing && (!workshop::GetHandPile().empty() || workshop::GetHeldSprite() != nullptr));
  RefreshInventoryBar();
  CInterface::Update(gameTimeMs);
  UpdateTimedText();
  AnimateBackToGame();
  UpdateBonusCounter();
  CheckSkipKey();
  if (playing && !m_skipKeyHeld) EscapeToMenus();
  if (playing) RightPressToWorkshop();
  if (m_scriptManager == nullptr) return;
  m_scriptManager->ScriptUpdate(m_scriptHandle, static_cast<uint32_t>(gameTimeMs));
  NotifyPresses();
  ForEachScreenItem([gameTimeMs](CItem& item) { item.Update(gameTimeMs); });
}

// The game's menus open on Escape while nothing is said or asked; a game
// without the menus module hears the key as any other ("Keyboard", "Esc").
void CMainInterface::EscapeToMenus() {
  if (!KeyState[kScanEscape] || m_keysWereDown[kScanEscape] || IsDialogPlaying() || m_questionShown ||
      !IsCursorShown()) {
    return;
  }
  if (IsCallPending()) SendSoundEvent("TelephoneSonne", 0);
  CaptureThumbnail();
  SetScriptGlobal("bInGame", 1);
  SetScriptGlobal("nMenu", 2);
  if (StartModule("Menus")) m_keysWereDown[kScanEscape] = true;
}

// The workshop opens on a right press while nothing is said or asked; the
// object in hand goes back to the pile first.
void CMainInterface::RightPressToWorkshop() {
  const CCore* core = GetCore();
  const bool pressed = core->m_rightButton && !core->m_previousRightButton;
  if (!pressed || IsDialogPlaying() || m_questionShown || !IsCursorShown()) return;
  CaptureThumbnail();
  UndoDrag();
  if (m_taken != nullptr) m_taken->Show(nullptr, false);
  if (m_textArea != nullptr) Show(m_textArea, false);
  StartModule("Atelier");
}

void CMainInterface::Draw() {
  // The held object shows in its frame, not at the mouse.
  DrawWithoutDragged();
  if (m_scoreShown) {
    for (auto& text : m_scoreTexts) {
      if (text != nullptr) text->OnPaint();
    }
  }
  ForEachScreenItem([](CItem& item) { item.OnPaint(); });
}

void CMainInterface::PreRefresh() {
  UndoDrag();
  CCore* core = GetCore();
  core->ShowCursor(true);
  core->SetCursor(kMenuCursor);
  CInterface::PreRefresh();
  for (auto& text : m_scoreTexts) {
    if (text != nullptr) text->PreRefresh();
  }
}

void CMainInterface::Refresh() {
  CInterface::Refresh();
  for (auto& text : m_scoreTexts) {
    if (text != nullptr) text->Refresh();
  }
  if (IsDialogPlaying()) StopDialog();
  ResumeWorldInput();
  // The level sprites lose their clipping when they are read again.
  static const char* const kCommands[3] = {"SetJaugeLLevel", "SetJaugeRLevel", "SetJaugeCLevel"};
  for (int i = 0; i < 3; ++i) Command(kCommands[i], std::to_string(m_gauges[i].level));
}

// ---- The title screen ----

// A part that cannot be made is left out: the title screen shows the rest.
void CMainInterface::BuildTitleScreen() {
  CCore* core = GetCore();
  auto* background = new CScreenPicture;
  if (background->Create("Background", kBackground, core->GetWindow(), 0, 0)) {
    GetRoot()->AddChild(Holding("Background", 0, 0, 1, 1, background));
  } else {
    delete background;
  }
  const char* title = core->GetTextTable().GetString(kTitleTextId);
  auto* text = new CTxtItem;
  if (title != nullptr && text->Create("Title", title, kTitleFont, &kTitleColour, 0, 0.3f, HA_CENTER, VA_CENTER, 1,
                                       0.1f)) {
    GetRoot()->AddChild(Holding("Title", 0, 0.3f, 1, 0.1f, text));
  } else {
    delete text;
  }
  AddTitleButton("About", kAboutTextId, kAboutHintId, 0.25f);
  AddTitleButton("Quit", kQuitTextId, kQuitHintId, 0.55f);
}

// The button is laid out around its picture, which is drawn at its own pixel
// size on every screen: centred on its place, with the caption over it, so
// that the caption stays on the picture whatever the screen's size.
void CMainInterface::AddTitleButton(const char* name, int textId, int hintId, float x) {
  const char* caption = GetCore()->GetTextTable().GetString(textId);
  auto* button = new CButtonItem2;
  if (!button->Create(name, x + kButtonWidth / 2, kButtonTop + kButtonHeight / 2, kButtonSprite, caption,
                      kButtonFont, kFittedToText, kCaptionOverSprite, kCentredAlong, 0, false)) {
    delete button;
    return;
  }
  button->SetTextColors(kCaptionNormal, kCaptionFocus, kCaptionDisabled);
  GetRoot()->AddChild(
      Holding(name, button->GetX(), button->GetY(), button->GetWidth(), button->GetHeight(), button, hintId));
}

void CMainInterface::ShowTitle(bool shown) {
  if (shown == m_titleShown || GetRoot() == nullptr) return;
  m_titleShown = shown;
  // The bar lies over the title's buttons: it takes the mouse in the game only.
  if (m_bar != nullptr) m_bar->CWidget::SetEnabled(!shown);
  for (const char* name : kTitleWidgets) {
    if (CWidget* widget = GetRoot()->FindByName(name)) {
      widget->SetVisible(shown);
      widget->SetEnabled(shown);
    }
  }
}

// The items the scripts made, but the cursors, which the core moves and
// draws, and the items of the menu's pages, which live on while the menu is
// away (a page keeps its items until another page is shown) and belong to
// the menu alone.
template <typename Act>
void CMainInterface::ForEachScreenItem(Act act) {
  CCore* core = GetCore();
  const CMenu* menu = core->GetMenu();
  for (CItem* item : core->GetItems()) {
    if (core->FindCursor(item->GetName()) == item) continue;
    if (menu != nullptr && menu->HoldsItem(item)) continue;
    act(*item);
  }
}

// Each key and button is taken on its press, once, whatever the keyboard's
// repeat does: Escape as "Esc", any other key as "Key" with its scan code,
// the mouse buttons as "Clic" with the buttons that went down.
void CMainInterface::NotifyPresses() {
  for (size_t scan = 0; scan < m_keysWereDown.size(); ++scan) {
    const bool down = KeyState[scan] != 0;
    if (down && !m_keysWereDown[scan]) {
      const bool escape = scan == kScanEscape;
      m_scriptManager->AddEvent(m_scriptHandle, "Keyboard", escape ? "Esc" : "Key", nullptr, escape ? 0 : int(scan));
    }
    m_keysWereDown[scan] = down;
  }
  const uint32_t pressed = MouseButtons & ~m_buttonsWereDown;
  if (pressed != 0) m_scriptManager->AddEvent(m_scriptHandle, "Mouse", "Clic", nullptr, int(pressed));
  m_buttonsWereDown = MouseButtons;
}

void CMainInterface::TakeHeldInputAsSeen() {
  for (size_t scan = 0; scan < m_keysWereDown.size(); ++scan) m_keysWereDown[scan] = KeyState[scan] != 0;
  m_buttonsWereDown = MouseButtons;
}
