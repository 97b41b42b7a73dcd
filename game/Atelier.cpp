// The workshop module and its screen: construction in drawing order, the
// per-frame order, drawing, leaving for the sub-modules and coming back, and
// the dispatch of the widgets' events to the screen's parts.
#include "game/Atelier.h"

#include <strings.h>

#include "core/Core.h"
#include "game/EncyclopediaAlert.h"
#include "game/GameGlobals.h"
#include "game/MainInterfaceWidgets.h"
#include "game/WorkshopCombination.h"
#include "game/WorkshopDecomposition.h"
#include "game/WorkshopDescription.h"
#include "game/WorkshopFlights.h"
#include "game/WorkshopGrid.h"
#include "game/WorkshopMoves.h"
#include "game/WorkshopPointer.h"
#include "game/WorkshopRow.h"
#include "game/WorkshopRules.h"
#include "game/WorkshopShutter.h"
#include "game/WorkshopStore.h"
#include "game/WorkshopTabs.h"
#include "panorama/WarpItem.h"
#include "scene/JpegItem.h"
#include "scene/Scene.h"
#include "scene/SprItem.h"
#include "scene/Widget.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"

namespace {

const ModuleRow kAtelierRow{"Atelier", "scp\\Atelier.scp", "scp\\AtelierInterface.scp"};

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int kStillSprite = -1;
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;
// UpdateReattach counts this down once per Update: the first call after a departure goes from 2 to
// 1, and the second reaches 0 and brings the bar back.
constexpr int kReattachFrames = 2;

float LayoutX(int x) { return CWorkshopContext::LayoutX(x); }
float LayoutY(int y) { return CWorkshopContext::LayoutY(y); }

struct Sound {
  const char* name;
  const char* file;
};

// Create makes these sounds and End destroys them by name, both by walking this table, so a new
// row is loaded and released without further changes.
const Sound kSounds[] = {
    {"AT_MarchePas", "WAV\\MauvaiseCombi.wav"},      {"AT_Daccord", "WAV\\AjoutEltCombi.wav"},
    {"AT_Reussi", "WAV\\BonneCombi.wav"},            {"AT_Demontage", "WAV\\DemontageObjet.wav"},
    {"AT_OuvreZone", "WAV\\OuvreZoneAssemblage.wav"}, {"AT_FermeZone", "WAV\\FermeZoneAssemblage.wav"},
    {"AT_PrendreItem", "WAV\\PrendreItem.wav"},      {"AT_ClickMenu", "WAV\\Clic_Menu-Tel-Obj.wav"},
    {"AT_AlerteEncyclo", "WAV\\Alerte_Encyclo.wav"},
};

// Compares the first `count` characters, ignoring case: with "voidinv" and 7, "VoidInv12" matches
// and "void" does not.
bool Starts(const std::string& name, const char* prefix, size_t count) {
  return strncasecmp(name.c_str(), prefix, count) == 0;
}

bool Is(const std::string& name, const char* other) { return strcasecmp(name.c_str(), other) == 0; }

}  // namespace

// ---- The module ----

CAtelier::CAtelier() : CScreenModule(kAtelierRow) {}

// A virtual call in a destructor stops at the class being destroyed, and the qualified name makes
// that plain. End may already have been called by then.
CAtelier::~CAtelier() { CAtelier::End(); }

// The result is null both when another interface was saved and when there is no main interface, so
// callers need a single test.
CMainInterface* CAtelier::OpenedOverMain() const {
  CMainInterface* main = GameMainInterface();
  return m_pSavedInterface == main ? main : nullptr;
}

std::unique_ptr<CInterface> CAtelier::MakeInterface(int width, int height) {
  return std::make_unique<CAtelierInterface>(width, height, OpenedOverMain());
}

bool CAtelier::Init() {
  if (!CGameModule::Init()) return false;
  if (CMainInterface* main = OpenedOverMain()) {
    if (CTextAreaWidget* text = main->GetCurrentTextArea()) text->SetVisible(true);
  }
  return true;
}

// Mirrors Init: the text area that was shown there is emptied and hidden, before the base class
// ends the module.
void CAtelier::End() {
  if (CMainInterface* main = OpenedOverMain()) {
    const uint32_t white = kWhite;
    main->DisplayText("", &white, CMainInterface::kCentred);
    if (CTextAreaWidget* text = main->GetCurrentTextArea()) text->SetVisible(false);
  }
  CGameModule::End();
}

// ---- Construction ----

CAtelierInterface::CAtelierInterface(int width, int height, CMainInterface* main)
    : CModuleInterface(width, height, main) {
  MakeParts();
}

// After an earlier End m_created is false, so this call goes straight to the base class's End.
CAtelierInterface::~CAtelierInterface() { CAtelierInterface::End(); }

// The parts live as long as the screen's widgets they point at: from here
// (a screen whose script failed runs its frames with them, empty) to End.
void CAtelierInterface::MakeParts() {
  // The order follows the constructor arguments: a part is made after the parts it refers to. The
  // pointer needs the description, the combination needs row, flights, pointer and grid, and the
  // moves need the combination.
  m_description = std::make_unique<CWorkshopDescription>(m_context);
  m_pointer = std::make_unique<CWorkshopPointer>(m_context, *m_description);
  m_flights = std::make_unique<CWorkshopFlights>();
  m_tabs = std::make_unique<CWorkshopTabs>(m_context);
  m_grid = std::make_unique<CWorkshopGrid>(m_context);
  m_row = std::make_unique<CWorkshopRow>(m_context);
  // The callback holds `this`, which is valid because the screen owns the combination and resets
  // it in End. It lets the combination hand the bar back before another module opens.
  m_combination = std::make_unique<CWorkshopCombination>(
      m_context, *m_row, *m_flights, *m_pointer, *m_grid,
      [this](const std::string& module) { LeaveForModule(module); });
  m_decomposition = std::make_unique<CWorkshopDecomposition>(m_context, *m_row, *m_flights, *m_pointer, *m_grid);
  m_moves = std::make_unique<CWorkshopMoves>(m_context, *m_grid, *m_pointer, *m_combination);
  m_shutter = std::make_unique<CWorkshopShutter>(m_context);
  m_alert = std::make_unique<CEncyclopediaAlert>(m_context);
}

bool CAtelierInterface::Create(const std::string& scriptFile) {
  CCore* core = GetCore();
  core->SetVolumeSfx3d(0);
  CWarpItem::SuspendMouseScroll();
  if (!CInterface::Create(scriptFile)) return false;
  // Set once the base class has created the interface. End tests and clears it, so the full
  // teardown runs once.
  m_created = true;
  // The parts received m_context in MakeParts, before it had this screen's root, script handle and
  // sound manager. AddWidgets adds widgets through it, so this has to come first.
  m_context.Attach(GetRoot(), m_scriptHandle, this, m_soundManager, m_main);
  SetHintWithoutItem(true);
  SetHintAboveCursor(true);
  m_background = std::make_unique<CJpegItem>();
  // A missing background does not stop the screen: the item is dropped and Draw tests for null.
  if (m_background->Create("JPG_AtelierFOND", "Jpg\\Atelier.jpg", GetCore()->GetWindow(), 0, 0)) {
    m_background->SetVisible(true);
  } else {
    m_background.reset();
  }
  m_row->MakeSprites();
  m_tabs->CreateTabs();
  AddWidgets();
  for (const Sound& sound : kSounds) m_soundManager->CreateSound(sound.name, sound.file, 0, false, true);
  AttachBar();
  m_grid->BuildInventoryGrid();
  // The module's script makes the objects' pictures after this screen:
  // the first frame shows the grid again.
  m_grid->ShowCellsAgain();
  m_grid->CreateCompanionSlot();
  m_row->BuildRow();
  m_grid->BuildHandSlots();
  m_shutter->AddShutter();
  // ExitWorkshop compares the held object's name with this one to decide whether the scene's
  // script has to be told.
  m_heldAtOpening = workshop::GetHeldObject().name;
  // The player can arrive with an object already in hand, so the pointer is told as if it had just
  // been taken.
  if (workshop::GetHeldSprite() != nullptr) m_pointer->OnObjectTaken();
  const uint32_t now = plat::TimeMilliseconds();
  m_pdaButton.Restart(now);
  m_journalButton.Restart(now);
  // The result is kept until the end, so the scroll and browse buttons and the text are still set
  // up when the script's initialisation fails.
  const bool initialized = m_scriptManager->InitializeScript(m_scriptHandle);
  m_description->UpdateTextScrollButtons();
  m_combination->UpdateBrowseButtons();
  if (m_main != nullptr) m_main->DisplayText("", &kWhite, CMainInterface::kCentred);
  return initialized;
}

void CAtelierInterface::AddWidgets() {
  m_portrait =
      m_context.AddSprite("Orla", 26, 231, 127, 182, CWidget::kNoText, "SPR_Orla", "Spr\\A_Orla.spr", kStillSprite);
  m_portrait->SetEnabled(false);
  // OnClick and OnRelease recognise Menu, Pda, Journal and StoreAll by these names, so a renamed
  // button has to be renamed there too.
  m_context.AddButton("Menu", 40, 41, 102, 45, CWidget::kNoText, "MenuButton", "spr\\a_menu.spr", 70);
  m_pdaButton.SetButton(
      m_context.AddButton("Pda", 40, 87, 102, 45, CWidget::kNoText, "PdaButton", "spr\\a_pda.spr", 71));
  m_journalButton.SetButton(
      m_context.AddButton("Journal", 40, 133, 102, 45, CWidget::kNoText, "JournalButton", "SPR\\A_Objectif.SPR", 72));
  // The pointer is kept because OnEnter identifies this button by address rather than by name.
  m_storeAll = m_context.AddButton("StoreAll", 880, 22, 117, 20, 1294, "StoreAlllButton", "SPR\\A_Auto.SPR", 1293);
  m_alert->AddKey();
  m_decomposition->AddUnmountKey();
  m_tabs->AddTabsWidget();
  m_combination->AddBrowseButtons();
}

// The main interface's bar comes down onto this screen with its text area,
// its scroll buttons, its back button and the bonus counter.
void CAtelierInterface::AttachBar() {
  // Runs from Create and again from UpdateReattach after a sub-module, so the steps below have to
  // give the same result when repeated. Without a main interface there is no bar to borrow.
  if (m_main == nullptr) return;
  BorrowBar();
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

// ---- End ----

void CAtelierInterface::End() {
  if (!m_created) {
    CModuleInterface::End();
    return;
  }
  m_created = false;
  // The dialog belongs to the main interface, so it is stopped before the bar goes back.
  if (IsDialogPlaying()) StopDialog();
  if (m_main != nullptr) {
    // The gauge's visibility is read while the bar is still on this screen, then sent to the main
    // interface as "1" or "0" after the bar has returned.
    CWidget* gauge = m_main->FindWidget("JaugeL");
    m_gaugeLShown = gauge != nullptr && gauge->IsVisible();
    GiveBarBack();
    m_main->Command("DisplayJaugeL", m_gaugeLShown ? "1" : "0");
  }
  for (const Sound& sound : kSounds) m_soundManager->DestroySound(sound.name);
  // The parts go with their sprites and flights, before the widgets they
  // point at.
  m_tabs.reset();
  m_flights.reset();
  m_row.reset();
  m_moves.reset();
  m_combination.reset();
  m_decomposition.reset();
  m_grid.reset();
  m_shutter.reset();
  m_alert.reset();
  m_pointer.reset();
  m_description.reset();
  m_background.reset();
  workshop::ShowAtPointer(nullptr);
  CModuleInterface::End();
  CCore* core = GetCore();
  // From here the steps Create began with are undone: mouse scrolling resumes, and the 3D effects
  // volume goes from 0 to 100.
  core->CenterMouse();
  CWarpItem::ResumeMouseScroll();
  core->SetVolumeSfx3d(100);
}

// ---- Per frame ----

void CAtelierInterface::Update(int gameTimeMs) {
  // One clock value serves the whole frame, so the combination, the timed changes, the alert and
  // the blinking buttons agree on the time.
  const uint32_t now = plat::TimeMilliseconds();
  UpdatePlaceSounds(gameTimeMs);
  if (m_main != nullptr) {
    m_main->UpdateTimedText();
    m_main->CheckSkipKey();
  }
  // The cast gives null for an item that is not a CSprItem, and the portrait then keeps its
  // picture. Otherwise the act index picks the frame.
  if (auto* portrait = m_portrait != nullptr ? dynamic_cast<CSprItem*>(m_portrait->GetItem()) : nullptr) {
    portrait->SetFrame(GetActIndex());
  }
  // The tabs go first, so that when UpdateTabs reports a change the grid is refreshed within the
  // same frame.
  if (m_tabs->UpdateTabs()) m_grid->RefreshInventoryGrid();
  m_flights->UpdateFlights(GetCore()->GetFramesPerSecond());
  UpdateCombination(now);
  m_grid->RefreshHandPile();
  m_grid->RefreshCompanionSlot();
  // Comes before RefreshIfStoreChanged, so a change to the store made here is shown in this frame.
  workshop::UpdateTimedChanges(now, true);
  m_grid->RefreshIfStoreChanged();
  CInterface::Update(gameTimeMs);
  m_shutter->UpdateShutter();
  m_alert->UpdateEncyclopediaAlert(now);
  // One of the three conditions is enough to blink the button. Blink is called again each frame
  // while it holds.
  if (IsNewArrived() || IsCallPending() || IsLinkAvailable()) m_pdaButton.Blink(now);
  if (GetNewPrice() != 0) m_journalButton.Blink(now);
  if (m_main != nullptr) {
    m_main->AnimateBackToGame();
    m_main->UpdateBonusCounter();
  }
  m_scriptManager->ScriptUpdate(m_scriptHandle, static_cast<uint32_t>(gameTimeMs));
  // Timed text takes precedence over the held object's description. The test follows ScriptUpdate,
  // so text that a script has just shown already counts.
  if ((m_main == nullptr || !m_main->IsTimedTextShown()) && workshop::GetHeldSprite() != nullptr) {
    m_description->BuildHeldDescription();
  }
  UpdateReattach();
  // Comes after UpdateReattach, which may change the cursor or switch input off, so the pointer
  // works with this frame's values.
  m_pointer->UpdatePointer();
}

void CAtelierInterface::UpdateCombination(uint32_t now) {
  const bool leftButtonDown = GetCore()->m_leftButton;
  // -1 means no decomposition is under way. Just one of the two parts is updated in a frame, so
  // they do not both react to the same mouse button.
  if (workshop::GetWorkshopState().currentDecomposition != -1) {
    m_decomposition->UpdateDecomposition(now, leftButtonDown);
  } else {
    m_combination->UpdateCombination(now, leftButtonDown);
  }
}

void CAtelierInterface::Draw() {
  // The order is back to front: background, tabs, widgets, then the flying objects above
  // everything else drawn here.
  if (m_background != nullptr) m_background->OnPaint();
  m_tabs->DrawTabs();
  CInterface::Draw();
  m_flights->Draw();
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
  // The main interface gets each command first, including those handled below. Its answer is
  // dropped, and this method returns null in every case.
  if (m_main != nullptr) m_main->Command(name, argument);
  CCore* core = GetCore();
  // Passes the notice to the current scene's script and nothing more; the screen is not closed
  // here.
  if (strcasecmp(name.c_str(), "ExitPuzzleAtelier") == 0) {
    CScene* scene = core->GetCurScenePtr();
    CScriptManager* scripts = core->GetScriptManager();
    if (scene != nullptr && scripts != nullptr) {
      scripts->ActionNotifyScript(scene->GetScriptHandle(), "ExitPuzzleAtelier", "ExitPuzzleAtelier", nullptr, 0);
    }
  } else if (strcasecmp(name.c_str(), "EndVoixOff") == 0) {
    m_combination->EndVoiceOver();
  } else if (strcasecmp(name.c_str(), "ComicsEnd") == 0) {
    // Returns the counter to the place AttachBar gives it. The main interface has already handled
    // the command, so this position is set after anything it did.
    if (CWidget* bonus = m_main != nullptr ? m_main->FindWidget("Bonus") : nullptr) {
      bonus->SetPosition(LayoutX(888), LayoutY(229));
    }
  }
  return nullptr;
}

// ---- State read by tests ----

int CAtelierInterface::GetCombinationState() const { return m_combination->GetState(); }
size_t CAtelierInterface::GetFlightCount() const { return m_flights->GetCount(); }
bool CAtelierInterface::IsWorkshopInputEnabled() const { return m_pointer->IsInputEnabled(); }
int CAtelierInterface::GetCursorId() const { return m_pointer->GetCursorId(); }
int CAtelierInterface::GetShutterState() const { return m_shutter->GetState(); }
int CAtelierInterface::GetAlertState() const { return m_alert->GetState(); }
CWidget* CAtelierInterface::GetCellWidget(int column, int row) const { return m_grid->GetCell(column, row); }
CWidget* CAtelierInterface::GetHandWidget(int slot) const { return m_grid->GetHandSlot(slot); }
CWidget* CAtelierInterface::GetRowWidget(int slot) const { return m_row->GetSlot(slot); }
const std::string& CAtelierInterface::GetDescription() const { return m_description->GetDescription(); }

// ---- Leaving and coming back ----

void CAtelierInterface::LeaveForModule(const std::string& module) {
  if (m_main != nullptr) {
    CWidget* gauge = m_main->FindWidget("JaugeL");
    m_gaugeLShown = gauge != nullptr && gauge->IsVisible();
    GiveBarBack();
  }
  m_reattachCountdown = kReattachFrames;
  m_moduleLeftFor = module;
  workshop::ShowAtPointer(nullptr);
}

void CAtelierInterface::OpenJournal() {
  LeaveForModule("Journal");
  GetCore()->CreatePuzzle("Journal");
}

void CAtelierInterface::OpenPda() {
  // UpdateReattach starts the encyclopedia alert for "Pda2" alone, so coming back from this
  // button's visit does not trigger it.
  LeaveForModule("Pda1");
  GetCore()->CreatePuzzle("Pda");
}

void CAtelierInterface::OpenMenus() {
  LeaveForModule("Menus");
  if (IsCallPending() && m_main != nullptr) m_main->SendSoundEvent("TelephoneSonne", 0);
  // Both globals are set before CreatePuzzle, so the menus' scripts find them in place from their
  // start.
  SetScriptGlobal("bInGame", 1);
  SetScriptGlobal("nMenu", 2);
  GetCore()->CreatePuzzle("Menus");
}

// The sub-module has ended: the bar comes back onto this screen.
void CAtelierInterface::UpdateReattach() {
  // A countdown already at 0 returns before the decrement, so it cannot go negative and the bar is
  // attached once per departure.
  if (m_reattachCountdown == 0 || --m_reattachCountdown != 0) return;
  if (m_main != nullptr) m_main->Command("DisplayJaugeL", m_gaugeLShown ? "1" : "0");
  // With input off, Notify drops presses and releases while the alert plays, though hover events
  // still get through.
  if (m_moduleLeftFor == "Pda2") {
    m_pointer->SetCursorId(CWorkshopPointer::kCursorNormal);
    m_pointer->EnableInput(false);
    m_alert->Start();
  }
  m_moduleLeftFor.clear();
  AttachBar();
  // With an object in hand this also replaces the normal cursor chosen above for "Pda2".
  if (workshop::GetHeldSprite() != nullptr) m_pointer->SetDragCursor();
}

void CAtelierInterface::ExitWorkshop() {
  CCore* core = GetCore();
  CSprItem* held = workshop::GetHeldSprite();
  // The sprite is handed to the main interface before the pointer is cleared, so the object stays
  // in hand outside the workshop.
  if (held != nullptr && m_main != nullptr) m_main->SetDraggedItem(held);
  workshop::ShowAtPointer(nullptr);
  const std::string& name = workshop::GetHeldObject().name;
  CScene* scene = core->GetCurScenePtr();
  // The scene hears of a change by name: arriving with A and leaving with B sends B, while leaving
  // with A again sends nothing.
  if (name != m_heldAtOpening && scene != nullptr && core->GetScriptManager() != nullptr) {
    core->GetScriptManager()->AddEvent(scene->GetScriptHandle(), name.c_str(), "ObjectInHandChanged", nullptr, 0);
  }
  core->StopPuzzle();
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
      // Enter and leave are handled even with input off, so hover texts keep working. A press is
      // passed on with its button because OnClick also serves the right one; a release counts for
      // the left button alone.
      if (m_pointer->IsInputEnabled()) OnClick(widget, value);
      break;
    case kWidgetRelease:
      if (m_pointer->IsInputEnabled() && value == kLeftButton) OnRelease(widget);
      break;
    default:
      break;
  }
}

void CAtelierInterface::OnEnter(CWidget* widget) {
  const std::string& name = widget->GetName();
  // While an object is held the cursor is left alone throughout, so the drag cursor survives
  // moving over widgets.
  const bool holding = workshop::GetHeldSprite() != nullptr;
  // Slots are told apart by the start of their name, fixed widgets further down by address. Names
  // starting with "voidinv" end in an empty branch, so empty cells show no text.
  if (Starts(name, "objinv", 6)) {
    if (!holding) m_pointer->SetCursorId(CWorkshopPointer::kCursorOverObject);
    CSprItem* sprite = CWorkshopContext::SpriteOf(widget);
    // Frame 2 exists only in sprites of three frames or more, hence the test. OnLeave goes back to
    // frame 0.
    if (sprite != nullptr && sprite->GetFrameCount() > 2) sprite->SetFrame(2);
  } else if (Starts(name, "voidinv", 7)) {
  } else if (Starts(name, "objcmb", 6) || Starts(name, "knowncmb", 7) || Starts(name, "unknowncmb", 10)) {
    workshop::ShowTextById(80, kWhite);
    if (!holding) {
      m_pointer->SetCursorId(Starts(name, "objcmb", 6) ? CWorkshopPointer::kCursorOverObject
                                                       : CWorkshopPointer::kCursorNormal);
    }
  } else if (Starts(name, "objdecmb", 8) || Starts(name, "knowndecmb", 9)) {
    // Takes what stands between '(' and the next space: "knowndecmb(Lamp 3)" gives "Lamp". Without
    // a '(' find returns npos, npos + 1 wraps to 0, and the name is kept from its start.
    std::string object = name.substr(name.find('(') + 1);
    object = object.substr(0, object.find(' '));
    CombiElement found;
    CCombiTable* table = workshop::GetCombiTable();
    // The second colour marks an object that the table gives as a result for the current
    // combination. `found` merely receives the element and is not read.
    const bool result = Starts(name, "knowndecmb", 9) && table != nullptr &&
                        table->FindResult(workshop::GetWorkshopState().currentCombination, object, found);
    workshop::ShowTextById(workshop::GetNameTextId(object), result ? 0xFFFF0000u : kWhite);
  } else if (m_main != nullptr && widget == m_main->FindWidget("JaugeL")) {
    // FindWidget may return null, but that cannot match here, since Notify has already refused a
    // null widget.
    workshop::ShowTextById(65, kWhite);
  } else if (m_main != nullptr && widget == m_main->FindWidget("JaugeR")) {
    workshop::ShowTextById(66, kWhite);
  } else if (m_main != nullptr && widget == m_main->FindWidget("Bonus")) {
    workshop::ShowTextById(68, kWhite);
  } else if (widget == m_alert->GetKey()) {
    workshop::ShowTextById(workshop::GetWorkshopState().encyclopediaAlertGiven ? 1560 : 1559, kWhite);
  } else if (widget == m_grid->GetHandSlot(0)) {
    workshop::ShowTextById(74, kWhite);
    // The hand slot offers the grabbing cursor when the pile has something to take and the hand is
    // free.
    if (!workshop::GetHandPile().empty() && !holding) m_pointer->SetCursorId(CWorkshopPointer::kCursorOverObject);
  } else if (widget == m_decomposition->GetUnmountKey()) {
    workshop::ShowTextById(87, kWhite);
    CCombiTable* table = workshop::GetCombiTable();
    CSprItem* key = CWorkshopContext::SpriteOf(widget);
    // The key changes its frame as a hint that the held object can be taken apart; other objects
    // leave it as it was.
    if (holding && key != nullptr && table != nullptr && table->IsDecomposable(workshop::GetHeldObject().name)) {
      key->SetFrame(1);
    }
  } else if (m_combination->IsBrowseButton(widget)) {
    workshop::ShowTextById(85, kWhite);
  } else if (widget == m_grid->GetCompanion()) {
    workshop::ShowTextById(workshop::GetWorkshopState().companion.name.empty() ? 89 : 90, kWhite);
  } else if (widget == m_storeAll) {
    workshop::ShowTextById(1295, kWhite);
  } else if (widget == m_journalButton.GetButton()) {
    workshop::ShowTextById(1292, kWhite);
  }
}

void CAtelierInterface::OnLeave(CWidget* widget) {
  // Runs for any widget, so text shown by OnEnter does not outlast the hover.
  workshop::ShowText(" ", kWhite);
  const std::string& name = widget->GetName();
  const bool holding = workshop::GetHeldSprite() != nullptr;
  // These are the widgets for which OnEnter may have changed the cursor, so a kind added there
  // belongs here too.
  if (Starts(name, "objinv", 6) || Starts(name, "objcmb", 6) || Starts(name, "knowncmb", 7) ||
      Starts(name, "unknowncmb", 10) || widget == m_grid->GetHandSlot(0)) {
    if (!holding) m_pointer->SetCursorId(CWorkshopPointer::kCursorNormal);
  }
  if (Starts(name, "objinv", 6)) {
    if (CSprItem* sprite = CWorkshopContext::SpriteOf(widget)) sprite->SetFrame(0);
  } else if (widget == m_decomposition->GetUnmountKey()) {
    // Reset without asking what is held, because the object may have been put down since OnEnter
    // changed the frame.
    if (CSprItem* key = CWorkshopContext::SpriteOf(widget)) key->SetFrame(0);
  }
}

void CAtelierInterface::OnClick(CWidget* widget, intptr_t button) {
  if (button == kRightButton) {
    // The right button leaves the workshop from whichever widget it is pressed on, except while a
    // dialog plays.
    if (!IsDialogPlaying()) ExitWorkshop();
    return;
  }
  if (button != kLeftButton) return;
  const std::string& name = widget->GetName();
  // Object slots act on the press. The back button and the menu buttons just make their sound here
  // and act in OnRelease.
  if (Starts(name, "objinv", 6)) {
    m_moves->OnInventoryObjectClick(widget);
  } else if (Starts(name, "voidinv", 7)) {
    m_moves->OnEmptyCellClick(widget);
  } else if (Starts(name, "voidcmb", 7) || Starts(name, "objcmb", 6) || Starts(name, "knowncmb", 8) ||
             Starts(name, "unknowncmb", 10)) {
    m_combination->OnCombinationSlotClick(widget);
  } else if (Starts(name, "objcaph", 6)) {
    m_moves->OnHandObjectClick(widget);
  } else if (Starts(name, "voidcaph", 6)) {
    m_moves->OnEmptyHandClick();
  } else if (widget == m_decomposition->GetUnmountKey()) {
    m_decomposition->OnUnmountClick();
  } else if (widget == m_grid->GetCompanion()) {
    m_moves->OnCompanionSlotClick(widget);
  } else if (m_main != nullptr && widget == m_main->FindWidget("BackToGame")) {
    m_main->PlayBackSound();
  } else if (Is(name, "Journal") || Is(name, "Pda") || Is(name, "Menu") || Is(name, "StoreAll")) {
    m_context.PlaySound("AT_ClickMenu");
  }
}

void CAtelierInterface::OnRelease(CWidget* widget) {
  const std::string& name = widget->GetName();
  if (m_main != nullptr && widget == m_main->FindWidget("BackToGame")) {
    // The same rule as for the right button: a playing dialog keeps the player in the workshop.
    if (!IsDialogPlaying()) ExitWorkshop();
  } else if (Is(name, "Up") || Is(name, "Down")) {
    // Is ignores case, so the direction is passed on in one fixed spelling instead of the widget's
    // own name.
    m_combination->OnBrowseRelease(Is(name, "Up") ? "Up" : "Down");
  } else if (Is(name, "TxtUp") || Is(name, "TxtDown") || Is(name, "TxtPgUp") || Is(name, "TxtPgDown")) {
    m_description->OnTextScrollRelease(name);
  } else if (Is(name, "Journal")) {
    OpenJournal();
  } else if (Is(name, "Pda")) {
    OpenPda();
  } else if (Is(name, "Menu")) {
    OpenMenus();
  } else if (Is(name, "StoreAll")) {
    m_moves->StoreAll();
  }
}
