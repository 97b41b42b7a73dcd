// The workshop module and its screen: construction, the per-frame order,
// drawing, the page tabs and the dispatch of the widgets' events.
#include "game/Atelier.h"

#include <cstdio>
#include <strings.h>

#include "core/Core.h"
#include "display/InputDispatch.h"
#include "game/GameGlobals.h"
#include "game/MainInterfaceWidgets.h"
#include "game/WorkshopRules.h"
#include "game/WorkshopStore.h"
#include "panorama/WarpItem.h"
#include "scene/ButtonItem.h"
#include "scene/JpegItem.h"
#include "scene/Scene.h"
#include "scene/SprItem.h"
#include "scene/Widget.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"

namespace {

const ModuleRow kAtelierRow{"Atelier", "scp\\Atelier.scp", "scp\\AtelierInterface.scp"};

constexpr int kDesignWidth = 1024;
constexpr int kDesignHeight = 768;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int kHintCell = 75, kHintLastPageCell = 77, kHintTabs = 88;
constexpr int kTextTab = 76, kTextLastPageTab = 78;
constexpr int kLastPage = 7;
constexpr int kStillSprite = -1;
constexpr int kLeftButton = 1;

float LayoutX(int x) { return float(x) / kDesignWidth; }
float LayoutY(int y) { return float(y) / kDesignHeight; }

struct Sound {
  const char* name;
  const char* file;
};

const Sound kSounds[] = {
    {"AT_MarchePas", "WAV\\MauvaiseCombi.wav"},      {"AT_Daccord", "WAV\\AjoutEltCombi.wav"},
    {"AT_Reussi", "WAV\\BonneCombi.wav"},            {"AT_Demontage", "WAV\\DemontageObjet.wav"},
    {"AT_OuvreZone", "WAV\\OuvreZoneAssemblage.wav"}, {"AT_FermeZone", "WAV\\FermeZoneAssemblage.wav"},
    {"AT_PrendreItem", "WAV\\PrendreItem.wav"},      {"AT_ClickMenu", "WAV\\Clic_Menu-Tel-Obj.wav"},
    {"AT_AlerteEncyclo", "WAV\\Alerte_Encyclo.wav"},
};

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

std::unique_ptr<CSprItem> MakeSprite(const std::string& name, const std::string& file, int period, bool ownPlace) {
  std::unique_ptr<CSprItem> sprite(CSprItem::Make());
  if (!sprite->Create(name, file, period, 0, 0, kDesignWidth, kDesignHeight, false, ownPlace)) return nullptr;
  sprite->SetVisible(true);
  return sprite;
}

}  // namespace

// ---- The module ----

CAtelier::CAtelier() : CScreenModule(kAtelierRow) {}

CAtelier::~CAtelier() { CAtelier::End(); }

void CAtelier::PrepareInterface(CInterface& screen) {
  static_cast<CAtelierInterface&>(screen).SetMainInterface(dynamic_cast<CMainInterface*>(m_pSavedInterface));
}

bool CAtelier::Init() {
  if (!CGameModule::Init()) return false;
  if (auto* main = dynamic_cast<CMainInterface*>(m_pSavedInterface)) {
    if (CTextAreaWidget* text = main->GetCurrentTextArea()) text->SetVisible(true);
  }
  return true;
}

void CAtelier::End() {
  if (auto* main = dynamic_cast<CMainInterface*>(m_pSavedInterface)) {
    const uint32_t white = kWhite;
    main->DisplayText("", &white, CMainInterface::kCentred);
    if (CTextAreaWidget* text = main->GetCurrentTextArea()) text->SetVisible(false);
  }
  CGameModule::End();
}

// ---- Construction ----

CAtelierInterface::CAtelierInterface(int width, int height) : CInterface(width, height) {}

CAtelierInterface::~CAtelierInterface() { CAtelierInterface::End(); }

bool CAtelierInterface::Create(const std::string& scriptFile) {
  CCore* core = GetCore();
  core->SetVolumeSfx3d(0);
  CWarpItem::SuspendMouseScroll();
  if (!CInterface::Create(scriptFile)) return false;
  m_created = true;
  SetHintWithoutItem(true);
  SetHintAboveCursor(true);
  MakeSharedSprites();
  AddWidgets();
  for (const Sound& sound : kSounds) m_soundManager->CreateSound(sound.name, sound.file, 0, false, true);
  AttachBar();
  BuildInventoryGrid();
  // The module's script makes the objects' pictures after this screen:
  // the first frame shows the grid again.
  --m_gridVersion;
  CreateCompanionSlot();
  BuildRow();
  BuildHandSlots();
  m_shutter = AddSprite("Volet", 199, 448, 645, 131, CWidget::kNoText, "SPR_Volet", "Spr\\A_Volet.spr", 33);
  m_shutter->SetEnabled(false);
  m_heldAtOpening = workshop::GetHeldObject().name;
  if (workshop::GetHeldSprite() != nullptr) {
    SetDragCursor();
    PlaySound("AT_PrendreItem");
  }
  const uint32_t now = plat::TimeMilliseconds();
  m_pdaBlinkTime = m_journalBlinkTime = now;
  m_pdaBlinkFrame = m_journalBlinkFrame = 0;
  m_textScroll = 0;
  const bool initialized = m_scriptManager->InitializeScript(m_scriptHandle);
  UpdateTextScrollButtons();
  UpdateBrowseButtons();
  if (m_main != nullptr) m_main->DisplayText("", &kWhite, CMainInterface::kCentred);
  return initialized;
}

void CAtelierInterface::MakeSharedSprites() {
  m_background = std::make_unique<CJpegItem>();
  if (m_background->Create("JPG_AtelierFOND", "Jpg\\Atelier.jpg", GetCore()->GetWindow(), 0, 0)) {
    m_background->SetVisible(true);
  } else {
    m_background.reset();
  }
  m_unknown = MakeSprite("SPR_Unknown", "Spr\\I_interrogation.spr", kStillSprite, true);
  m_punctuation = MakeSprite("SPR_Punct", "Spr\\formula.spr", kStillSprite, true);
  CreateTabs();
}

void CAtelierInterface::AddWidgets() {
  m_portrait = AddSprite("Orla", 26, 231, 127, 182, CWidget::kNoText, "SPR_Orla", "Spr\\A_Orla.spr", kStillSprite);
  m_portrait->SetEnabled(false);
  m_menu = AddButton("Menu", 40, 41, 102, 45, CWidget::kNoText, "MenuButton", "spr\\a_menu.spr", 70);
  m_pda = AddButton("Pda", 40, 87, 102, 45, CWidget::kNoText, "PdaButton", "spr\\a_pda.spr", 71);
  m_journal = AddButton("Journal", 40, 133, 102, 45, CWidget::kNoText, "JournalButton", "SPR\\A_Objectif.SPR", 72);
  m_storeAll = AddButton("StoreAll", 880, 22, 117, 20, 1294, "StoreAlllButton", "SPR\\A_Auto.SPR", 1293);
  m_encyclopedia = AddSprite("Encyclopedia", 945, 479, 59, 58, 61, "SPR_Encyclopedia", "Spr\\A_encyclo.SPR", 250);
  const bool alertGiven = workshop::GetWorkshopState().encyclopediaAlertGiven;
  if (auto* key = dynamic_cast<CSprItem*>(m_encyclopedia->GetItem())) key->SetFrame(alertGiven ? 1 : 0);
  m_alertState = alertGiven ? kAlertDone : kAlertOff;
  m_unmount = AddSprite("Unmount", 53, 470, 69, 80, 86, "SPR_Clef", "Spr\\A_Clef.spr", kStillSprite);
  float left = 1, top = 1, right = 0, bottom = 0;
  for (size_t k = 0; k < m_tabs.size(); ++k) {
    const CSprItem* lit = m_tabs[k].lit.get();
    const float x = LayoutX(kTabPlaces[k].a), y = LayoutY(kTabPlaces[k].c);
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x + (lit != nullptr ? lit->GetWidth() : 0));
    bottom = std::max(bottom, y + (lit != nullptr ? lit->GetHeight() : 0));
  }
  m_tabsWidget = new CWidget("onglets", left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top), 0,
                             kHintTabs, true, false);
  GetRoot()->AddChild(m_tabsWidget);
  m_up = AddButton("Up", 882, 451, 31, 31, 51, "SPR_Up", "Spr\\A_Bouton_combinaison_up.SPR", -1);
  m_down = AddButton("Down", 882, 534, 31, 31, 50, "SPR_Down", "Spr\\A_Bouton_combinaison_down.SPR", -1);
}

CWidget* CAtelierInterface::AddWidget(const char* name, int x, int y, int width, int height, int hint) {
  auto* widget = new CWidget(name, LayoutX(x), LayoutY(y), LayoutX(width), LayoutY(height), 0, hint, true, false);
  widget->SetVisible(true);
  GetRoot()->AddChild(widget);
  return widget;
}

CWidget* CAtelierInterface::AddButton(const char* name, int x, int y, int width, int height, int hint,
                                      const char* item, const char* file, int textId) {
  CWidget* widget = AddWidget(name, x, y, width, height, hint);
  auto* button = new CButtonItem2;
  const std::string caption = textId >= 0 ? CMainInterface::TextOf(textId) : std::string();
  if (button->Create(item, 0, 0, file, caption.c_str(), 1, -1.0f, 4, 0, 0, false)) {
    button->SetScriptHandle(m_scriptHandle);
    button->SetNotify(true, this);
    widget->SetItem(button);
  } else {
    delete button;
  }
  return widget;
}

CWidget* CAtelierInterface::AddSprite(const char* name, int x, int y, int width, int height, int hint,
                                      const char* item, const char* file, int period) {
  CWidget* widget = AddWidget(name, x, y, width, height, hint);
  std::unique_ptr<CSprItem> sprite = MakeSprite(item, file, period, false);
  if (sprite != nullptr) {
    sprite->Animate(false);
    widget->SetItem(sprite.release());
  }
  return widget;
}

// The tabs are placed on the layout, so that they sit on the background's
// tab row at every screen size.
void CAtelierInterface::CreateTabs() {
  for (size_t k = 0; k < m_tabs.size(); ++k) {
    char lit[64], dark[64];
    std::snprintf(lit, sizeof lit, "SPR\\A_Onglet%02zu_highlight.SPR", k + 1);
    std::snprintf(dark, sizeof dark, "SPR\\A_Onglet%02zu_grise.SPR", k + 1);
    const TabPlace& place = kTabPlaces[k];
    m_tabs[k].lit = MakeSprite(Format("Spr_Onglet%dLit", int(k)), lit, kStillSprite, false);
    m_tabs[k].dark = MakeSprite(Format("Spr_Onglet%dDark", int(k)), dark, kStillSprite, false);
    const float x = LayoutX(place.a + place.b);
    if (m_tabs[k].lit) m_tabs[k].lit->SetPosition(x, LayoutY(place.c + place.dLit));
    if (m_tabs[k].dark) m_tabs[k].dark->SetPosition(x, LayoutY(place.c + place.dDark));
  }
}

void CAtelierInterface::DrawTabs() {
  for (size_t k = m_tabs.size(); k-- > 0;) {
    if (m_tabs[k].dark) m_tabs[k].dark->OnPaint();
  }
  const int page = workshop::GetWorkshopState().currentPage;
  if (m_tabs[size_t(page)].lit) m_tabs[size_t(page)].lit->OnPaint();
}

void CAtelierInterface::UpdateTabs() {
  CCore* core = GetCore();
  const float x = float(MousePosition.x) / float(core->GetScreenWidth());
  const float y = float(MousePosition.y) / float(core->GetScreenHeight());
  const int page = workshop::GetWorkshopState().currentPage;
  int hovered = -1;
  if (m_tabs[size_t(page)].lit && m_tabs[size_t(page)].lit->HitTest(x, y)) hovered = page;
  for (int k = 0; hovered < 0 && k < int(m_tabs.size()); ++k) {
    if (k != page && m_tabs[size_t(k)].dark && m_tabs[size_t(k)].dark->HitTest(x, y)) hovered = k;
  }
  if (hovered < 0) {
    if (m_hoveredTab >= 0) workshop::ShowText(" ", kWhite);
    m_hoveredTab = -1;
    return;
  }
  const bool last = hovered == kLastPage;
  if (m_tabsWidget != nullptr) m_tabsWidget->SetTextId(last ? kHintLastPageCell : kHintCell);
  workshop::ShowTextById(last ? kTextLastPageTab : kTextTab, kWhite);
  if (core->m_leftButton && !core->m_previousLeftButton) {
    PlaySound("AT_ClickMenu");
    workshop::GetWorkshopState().currentPage = hovered;
    RefreshInventoryGrid();
  }
  m_hoveredTab = hovered;
}

// The main interface's bar comes down onto this screen with its text area,
// its scroll buttons, its back button and the bonus counter.
void CAtelierInterface::AttachBar() {
  if (m_main == nullptr) return;
  m_main->AttachToModuleScreen(GetRoot(), m_barState);
  m_attached = true;
  for (const char* name : {"TxtUp", "TxtDown", "TxtPgUp", "TxtPgDown"}) {
    if (CWidget* widget = m_main->FindWidget(name)) widget->SetVisible(true);
  }
  m_main->DisplayBackToGame(true);
  if (CTextAreaWidget* text = m_main->GetCurrentTextArea()) text->SetVisible(true);
  if (CWidget* bonus = m_main->FindWidget("Bonus")) {
    bonus->SetVisible(true);
    bonus->SetPosition(LayoutX(888), LayoutY(229));
  }
  m_main->SelectTextArea(CMainInterface::kSubtitleArea);
}

CSprItem* CAtelierInterface::CloneObject(const std::string& object, const std::string& name) const {
  const auto* source = dynamic_cast<const CSprItem*>(GetCore()->FindItem(object));
  if (source == nullptr) return nullptr;
  CSprItem* clone = source->Clone(name, source->GetX(), source->GetY());
  if (clone == nullptr) return nullptr;
  clone->SetVisible(true);
  clone->SetScriptHandle(m_scriptHandle);
  clone->SetNotify(true, const_cast<CAtelierInterface*>(this));
  return clone;
}

// The widget shows the object under the slot's name, with the hint given.
void CAtelierInterface::SetSlotObject(CWidget* widget, const std::string& name, const std::string& object, int hint) {
  widget->SetItem(object.empty() ? nullptr : CloneObject(object, name));
  widget->SetName(name);
  widget->SetTextId(hint);
}

void CAtelierInterface::BuildInventoryGrid() {
  for (int c = 0; c < workshop::kColumnCount; ++c) {
    for (int r = 0; r < workshop::kRowCount; ++r) {
      m_cells[size_t(c * 4 + r)] = AddWidget("", 204 + 92 * c, 55 + 92 * r, 78, 78, CWidget::kNoText);
    }
  }
  RefreshInventoryGrid();
}

// The cells follow the current page of the store. A cell whose name already
// says what it holds is left as it is: the widgets stay in place, so that
// a press and its release reach the same one.
void CAtelierInterface::RefreshInventoryGrid() {
  m_gridVersion = workshop::GetStoreVersion();
  const workshop::WorkshopState& state = workshop::GetWorkshopState();
  const workshop::InventoryPage& cells = state.pages[size_t(state.currentPage)];
  for (int c = 0; c < workshop::kColumnCount; ++c) {
    for (int r = 0; r < workshop::kRowCount; ++r) {
      CWidget* widget = m_cells[size_t(c * 4 + r)];
      if (widget == nullptr) continue;
      const auto cell = cells.find({c, r});
      char name[320];
      if (cell == cells.end() || cell->second.name.empty()) {
        std::snprintf(name, sizeof name, "voidinv(%d %d)", c, r);
        SetSlotObject(widget, name, "", state.currentPage == kLastPage ? kHintLastPageCell : kHintCell);
        continue;
      }
      const std::string& object = cell->second.name;
      std::snprintf(name, sizeof name, "objinv(%s %d %d)", object.c_str(), c, r);
      if (widget->GetName() != name || widget->GetItem() == nullptr) {
        SetSlotObject(widget, name, object, workshop::GetNameTextId(object));
      }
    }
  }
}

void CAtelierInterface::CreateCompanionSlot() {
  m_companion = AddWidget("voidzib", 901, 316, 78, 78, kHintTabs);
  const WorkshopItem& companion = workshop::GetWorkshopState().companion;
  if (!companion.name.empty()) {
    SetSlotObject(m_companion, companion.name, companion.name, workshop::GetNameTextId(companion.name));
  }
}

void CAtelierInterface::BuildRow() {
  const float rowY = 631.0f / 1024.0f;
  for (int i = 0; i < kRowSlots; ++i) {
    auto* slot = new CWidget(Format("voidcmb(%d)", i), LayoutX(221 + 106 * i), rowY, LayoutX(78), LayoutY(78), 0, 79,
                             true, false);
    slot->SetVisible(true);
    GetRoot()->AddChild(slot);
    m_row[size_t(i)] = slot;
    if (i == kRowSlots - 1) break;
    auto* sign = new CWidget(Format("punc(%d)", i), LayoutX(221 + 106 * i + 78), rowY + LayoutY(25), LayoutX(28),
                             LayoutY(28), 0, CWidget::kNoText, true, false);
    sign->SetVisible(true);
    sign->SetEnabled(false);
    GetRoot()->AddChild(sign);
    m_punct[size_t(i)] = sign;
  }
}

// The pile is shown from its back on opening; every frame after shows it
// from its front.
void CAtelierInterface::BuildHandSlots() {
  const auto& pile = workshop::GetHandPile();
  size_t fromBack = 0;
  for (int n = kHandSlots - 1; n >= 0; --n) {
    auto* slot = new CWidget("", 0.86875f + 0.00625f * float(n), 0.083333336f + 0.025f * float(n), LayoutX(78),
                             LayoutY(78), 0, CWidget::kNoText, true, false);
    slot->SetVisible(true);
    slot->SetEnabled(n == 0);
    if (fromBack < pile.size()) {
      const std::string& object = pile[pile.size() - 1 - fromBack++].name;
      char name[320];
      std::snprintf(name, sizeof name, "objcaph(%s %d)", object.c_str(), n);
      SetSlotObject(slot, name, object, n == 0 ? workshop::GetNameTextId(object) : CWidget::kNoText);
    } else {
      SetSlotObject(slot, Format("voidcaph(%d)", n), "", 73);
    }
    GetRoot()->AddChild(slot);
    m_hand[size_t(n)] = slot;
  }
}

void CAtelierInterface::PlaySound(const char* name) {
  if (m_soundManager != nullptr) m_soundManager->PlaySound(name, 1, false);
}

// ---- End ----

void CAtelierInterface::End() {
  if (!m_created) {
    CInterface::End();
    return;
  }
  m_created = false;
  if (IsDialogPlaying()) StopDialog();
  if (m_main != nullptr) {
    CWidget* gauge = m_main->FindWidget("JaugeL");
    m_gaugeLShown = gauge != nullptr && gauge->IsVisible();
    if (m_attached) m_main->DetachFromModuleScreen(GetRoot(), m_barState, true);
    m_attached = false;
    m_main->Command("DisplayJaugeL", m_gaugeLShown ? "1" : "0");
  }
  for (const Sound& sound : kSounds) m_soundManager->DestroySound(sound.name);
  for (Tab& tab : m_tabs) tab = Tab();
  m_flights.clear();
  m_punctuation.reset();
  m_unknown.reset();
  m_background.reset();
  workshop::ShowAtPointer(nullptr);
  CInterface::End();
  m_cells.fill(nullptr);
  m_hand.fill(nullptr);
  m_row.fill(nullptr);
  m_punct.fill(nullptr);
  m_companion = nullptr;
  CCore* core = GetCore();
  core->CenterMouse();
  CWarpItem::ResumeMouseScroll();
  core->SetVolumeSfx3d(100);
}

// ---- Per frame ----

void CAtelierInterface::Update(int gameTimeMs) {
  const uint32_t now = plat::TimeMilliseconds();
  UpdatePlaceSounds(gameTimeMs);
  if (m_main != nullptr) {
    m_main->UpdateTimedText();
    m_main->CheckSkipKey();
  }
  if (auto* portrait = m_portrait != nullptr ? dynamic_cast<CSprItem*>(m_portrait->GetItem()) : nullptr) {
    portrait->SetFrame(GetActIndex());
  }
  UpdateTabs();
  UpdateFlights();
  UpdateCombination(now);
  RefreshHandPile();
  RefreshCompanionSlot();
  workshop::UpdateTimedChanges(now, true);
  if (workshop::GetStoreVersion() != m_gridVersion) RefreshInventoryGrid();
  CInterface::Update(gameTimeMs);
  UpdateShutter();
  UpdateEncyclopediaAlert(now);
  if (IsNewArrived() || IsCallPending() || IsLinkAvailable()) Blink(m_pda, m_pdaBlinkTime, m_pdaBlinkFrame, now);
  if (GetNewPrice() != 0) Blink(m_journal, m_journalBlinkTime, m_journalBlinkFrame, now);
  if (m_main != nullptr) {
    m_main->AnimateBackToGame();
    m_main->UpdateBonusCounter();
  }
  m_scriptManager->ScriptUpdate(m_scriptHandle, static_cast<uint32_t>(gameTimeMs));
  if ((m_main == nullptr || !m_main->IsTimedTextShown()) && workshop::GetHeldSprite() != nullptr) {
    BuildHeldDescription();
  }
  UpdateReattach();
  UpdatePointer();
}

void CAtelierInterface::UpdatePointer() {
  CCore* core = GetCore();
  core->GetCursorState().SetVisible(m_inputEnabled);
  if (m_cursorId != kCursorCarrying) workshop::ShowAtPointer(nullptr);
  core->SetCursor(m_cursorId);
}

void CAtelierInterface::Draw() {
  if (m_background != nullptr) m_background->OnPaint();
  DrawTabs();
  CInterface::Draw();
  for (const WorkshopFlight& flight : m_flights) {
    if (flight.sprite != nullptr) flight.sprite->OnPaint();
  }
}

void CAtelierInterface::PreRefresh() {
  if (m_main != nullptr) m_main->PreRefresh();
  CInterface::PreRefresh();
}

void CAtelierInterface::Refresh() {
  if (m_main != nullptr) m_main->Refresh();
  CInterface::Refresh();
}

bool CAtelierInterface::PlayDialog(const std::string& text, int mode, int replyId, uint32_t colour,
                                   CSoundManagerEx* sounds) {
  return m_main != nullptr && m_main->PlayDialog(text, mode, replyId, colour, sounds);
}

void CAtelierInterface::StopDialog() {
  if (m_main != nullptr) m_main->StopDialog();
}

bool CAtelierInterface::IsDialogPlaying() const { return m_main != nullptr && m_main->IsDialogPlaying(); }

const char* CAtelierInterface::Command(const std::string& name, const std::string& argument) {
  if (m_main != nullptr) m_main->Command(name, argument);
  CCore* core = GetCore();
  if (strcasecmp(name.c_str(), "ExitPuzzleAtelier") == 0) {
    CScene* scene = core->GetCurScenePtr();
    CScriptManager* scripts = core->GetScriptManager();
    if (scene != nullptr && scripts != nullptr) {
      scripts->ActionNotifyScript(scene->GetScriptHandle(), "ExitPuzzleAtelier", "ExitPuzzleAtelier", nullptr, 0);
    }
  } else if (strcasecmp(name.c_str(), "EndVoixOff") == 0) {
    if (m_combinationState == kWaitVoice) {
      StopDialog();
      m_combinationState = kComic;
    }
  } else if (strcasecmp(name.c_str(), "ComicsEnd") == 0) {
    if (CWidget* bonus = m_main != nullptr ? m_main->FindWidget("Bonus") : nullptr) {
      bonus->SetPosition(LayoutX(888), LayoutY(229));
    }
  }
  return nullptr;
}

// ---- Events ----

void CAtelierInterface::Notify(CWidget* widget, int kind, intptr_t value) {
  if (widget == nullptr) return;
  switch (kind) {
    case kWidgetEnter:
      OnEnter(widget);
      break;
    case kWidgetLeave:
      OnLeave(widget);
      break;
    case kWidgetPress:
      if (m_inputEnabled) OnClick(widget, value);
      break;
    case kWidgetRelease:
      if (m_inputEnabled && value == kLeftButton) OnRelease(widget);
      break;
    default:
      break;
  }
}
