#include "game/MainInterface.h"

#include <algorithm>
#include <cstdio>

#include "base/ScanCodes.h"
#include "core/Core.h"
#include "display/InputDispatch.h"
#include "game/CombiTable.h"
#include "game/GameGlobals.h"
#include "game/MainInterfaceWidgets.h"
#include "game/WorkshopRules.h"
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
const char* const kTitleButtons[] = {"About", "Quit"};

// ---- The bar ----
constexpr int kFlashFirstFrame = 5;
constexpr uint32_t kFlashStepMs = 66;
constexpr int kMenuCursor = 14;
constexpr int kTakenTextId = 742;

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
std::unique_ptr<CWidget> Holding(const char* name, float x, float y, float width, float height,
                                 std::unique_ptr<CItem> item, int hintId = CWidget::kNoText) {
  auto widget = std::make_unique<CWidget>(name, x, y, width, height, 0, hintId, true, false);
  widget->SetItem(std::move(item));
  widget->SetAlignment(kNoAlignment);
  return widget;
}

}  // namespace

CMainInterface::CMainInterface(int width, int height) : CInterface(width, height) {
  // The view LookAt fills: only its orientation, position and field of view change.
  m_view.words[0] = m_view.words[1] = 0;
  m_view.words[2] = 1;
}

CMainInterface* GameMainInterface(const CCore& core) {
  return dynamic_cast<CMainInterface*>(core.GetMainInterface());
}

CMainInterface* GameMainInterface() {
  const CCore* core = CCore::PeekInstance();
  return core != nullptr ? GameMainInterface(*core) : nullptr;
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
  workshop::UseCombiTable(m_combiTable.get());
  return true;
}

void CMainInterface::End() {
  workshop::DiscardHeldObject();
  // The panorama's, the zones' and the figures' input flags outlive the
  // interface: a dialogue cut short by the end leaves them on again.
  ResumeWorldInput();
  m_textAreaKind = kNoTextArea;
  if (workshop::GetCombiTable() == m_combiTable.get()) workshop::UseCombiTable(nullptr);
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
  m_borrowers.clear();
}

bool CMainInterface::ReInit() {
  const bool made = CInterface::ReInit();
  CWarpItem::ResumeMouseScroll();
  CSpwItem::EnableAll(true);
  CZoneItem::EnableAll(true);
  ClearItems();
  return made;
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
    NotifyScript("Interface", "AddBonus", amount);
    return;
  }
  m_savedBonusVisible = m_bonus != nullptr && m_bonus->IsVisible();
  if (m_bonus != nullptr) Show(m_bonus, true);
  m_bonusDuration = milliseconds;
  m_bonusSendStart = m_bonusShowStart = Now();
  m_bonusAmount = amount;
}

void CMainInterface::NotifyScript(const char* item, const char* event, int value) {
  if (m_scriptManager != nullptr) m_scriptManager->ActionNotifyScript(m_scriptHandle, item, event, nullptr, value);
}

void CMainInterface::AddOrlaLife(int amount) { NotifyScript("Interface", "AddOrlaLife", amount); }

void CMainInterface::SendSoundEvent(const std::string& item, int value) {
  NotifyScript(item.c_str(), "SoundEvent", value);
}

// The list is the current profile's, as the core's command names it.
CSaveManager* CMainInterface::RefreshSaveList() {
  CCore* core = GetCore();
  CSaveManager* saves = core->GetSaveManager();
  if (saves == nullptr) return nullptr;
  const char* profile = core->Command("GetProfile", "");
  saves->UpdateSaveList(profile != nullptr ? profile : "");
  return saves;
}

bool CMainInterface::NotifySave() {
  CaptureThumbnail();
  if (const CSaveManager* saves = RefreshSaveList()) NotifyScript("Interface", "Save", int(saves->GetSaveCount()));
  return true;
}

// The list's first entry is the new save's, no save to load.
bool CMainInterface::NotifyLoad() {
  const CSaveManager* saves = RefreshSaveList();
  const int count = saves != nullptr ? int(saves->GetSaveCount()) - 1 : 0;
  if (count >= 1) NotifyScript("Interface", "Load", count);
  return true;
}

CWidget* CMainInterface::FindWidget(const std::string& name) const {
  CWidget* found = GetRoot() != nullptr ? GetRoot()->FindByName(name) : nullptr;
  for (auto borrower = m_borrowers.rbegin(); found == nullptr && borrower != m_borrowers.rend(); ++borrower) {
    found = (*borrower)->FindByName(name);
  }
  return found;
}

CWidgetContainer* CMainInterface::BarHolder() const { return m_borrowers.empty() ? GetRoot() : m_borrowers.back(); }

// The bar and the counter belong to one tree at a time: the screen that
// draws them is the one whose events reach them.
void CMainInterface::AttachToModuleScreen(CWidgetContainer* screen, MainInterfaceWidgetState& state) {
  if (screen == nullptr || m_bar == nullptr) return;
  CWidgetContainer* holder = BarHolder();
  screen->AddChild(holder->RemoveChild(m_bar));
  screen->AddChild(holder->RemoveChild(m_bonus));
  m_borrowers.push_back(screen);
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
  const auto borrower = std::find(m_borrowers.begin(), m_borrowers.end(), screen);
  if (borrower == m_borrowers.end()) return;
  const bool holds = borrower + 1 == m_borrowers.end();
  m_borrowers.erase(borrower);
  if (!holds) return;
  std::unique_ptr<CWidget> bonus = screen->RemoveChild(m_bonus);
  BarHolder()->AddChild(screen->RemoveChild(m_bar));
  BarHolder()->AddChild(std::move(bonus));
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

// The factory queues the start of the module it makes.
bool CMainInterface::StartModule(const char* name) { return GetCore()->CreatePuzzle(name) != nullptr; }

void CMainInterface::Update(int gameTimeMs) {
  const bool playing = GetCore()->IsLevelCurrent();
  ShowTitle(!playing);
  // The bar of objects shows once the heroine carries something.
  ShowInventoryBar(playing && (!workshop::GetHandPile().empty() || workshop::GetHeldSprite() != nullptr));
  RefreshInventoryBar();
  CInterface::Update(gameTimeMs);
  UpdateTimedText();
  AnimateBackToGame();
  workshop::UpdateTimedChanges(Now(), false);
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
  SetScriptGlobal("bInGame", 1);
  SetScriptGlobal("nMenu", 2);
  if (StartModule("Menus")) m_keysWereDown[kScanEscape] = true;
}

// The workshop opens on a right press while nothing is said or asked; the
// object in hand stays in hand, at the workshop's pointer.
void CMainInterface::RightPressToWorkshop() {
  const CCore* core = GetCore();
  const bool pressed = core->m_rightButton && !core->m_previousRightButton;
  // The core takes the thumbnail as the module's start is queued, before
  // the cursor is drawn.
  if (!pressed || IsDialogPlaying() || m_questionShown || !IsCursorShown()) return;
  SetDraggedItem(nullptr);
  if (m_taken != nullptr) m_taken->Show(nullptr, false);
  if (m_textArea != nullptr) Show(m_textArea, false);
  StartModule("Atelier");
}

void CMainInterface::Draw() {
  DrawOwnWidgets();
  ForEachScreenItem([](CItem& item) { item.OnPaint(); });
}

void CMainInterface::DrawOwnWidgets() {
  // The held object shows in its frame, not at the mouse.
  DrawWithoutDragged();
  if (m_scoreShown) {
    for (auto& text : m_scoreTexts) {
      if (text != nullptr) text->OnPaint();
    }
  }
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
  FitTitleButtons();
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
  if (std::unique_ptr<CScreenPicture> background =
          MakeItem<CScreenPicture>("Background", kBackground, core->GetWindow(), 0, 0)) {
    GetRoot()->AddChild(Holding("Background", 0, 0, 1, 1, std::move(background)));
  }
  if (const char* title = core->GetTextTable().GetString(kTitleTextId)) {
    if (std::unique_ptr<CTxtItem> text = MakeItem<CTxtItem>("Title", title, kTitleFont, &kTitleColour, 0, 0.3f,
                                                            HA_CENTER, VA_CENTER, 1, 0.1f)) {
      GetRoot()->AddChild(Holding("Title", 0, 0.3f, 1, 0.1f, std::move(text)));
    }
  }
  AddTitleButton(kTitleButtons[0], kAboutTextId, kAboutHintId, 0.25f);
  AddTitleButton(kTitleButtons[1], kQuitTextId, kQuitHintId, 0.55f);
}

// The button is laid out around its picture, which is drawn at its own pixel
// size on every screen: centred on its place, with the caption over it, so
// that the caption stays on the picture whatever the screen's size.
void CMainInterface::AddTitleButton(const char* name, int textId, int hintId, float x) {
  const char* caption = GetCore()->GetTextTable().GetString(textId);
  std::unique_ptr<CButtonItem2> button =
      MakeItem<CButtonItem2>(name, x + kButtonWidth / 2, kButtonTop + kButtonHeight / 2, kButtonSprite, caption,
                             kButtonFont, kFittedToText, kCaptionOverSprite, kCentredAlong, 0, false);
  if (button == nullptr) return;
  button->SetTextColors(kCaptionNormal, kCaptionFocus, kCaptionDisabled);
  const float bx = button->GetX(), by = button->GetY(), width = button->GetWidth(), height = button->GetHeight();
  GetRoot()->AddChild(Holding(name, bx, by, width, height, std::move(button), hintId));
}

// A button laid itself out again for the screen after a display reset: its
// widget, which places it and takes its clicks, takes its box.
void CMainInterface::FitTitleButtons() {
  for (const char* name : kTitleButtons) {
    CWidget* widget = GetRoot() != nullptr ? GetRoot()->FindByName(name) : nullptr;
    const CItem* button = widget != nullptr ? widget->GetItem() : nullptr;
    if (button == nullptr) continue;
    widget->SetPosition(button->GetX(), button->GetY());
    widget->SetSize(button->GetWidth(), button->GetHeight());
  }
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
