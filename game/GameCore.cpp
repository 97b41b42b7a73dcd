/*
 * Implements the game's side of the engine core: input latching, screen transitions, the colour
 * filter pass, disc lookup, the module factory and the scripts' text commands. Scripts come in
 * through Command, which handles a name here or offers it to the journal, comics and shooter
 * handlers in turn; modules are made from one table in CreatePuzzle and passed to the start queue.
 * UpdateInput latches the mouse buttons, and IsSkipRequested works on those latches and may clear
 * the left one, so the two have to be changed together.
 */
#include "game/GameCore.h"

#include <cstdio>
#include <new>
#include <strings.h>

#include "base/Log.h"
#include "base/ScanCodes.h"
#include "display/ColorFilter.h"
#include "display/DirectDrawWindow.h"
#include "display/InputDispatch.h"
#include "game/Atelier.h"
#include "game/Canon.h"
#include "game/Circuit.h"
#include "game/Comics.h"
#include "game/Credits.h"
#include "game/DigiCode.h"
#include "game/Journal.h"
#include "game/LevelNames.h"
#include "game/MainInterface.h"
#include "game/MediaViewer.h"
#include "game/Menus.h"
#include "game/ModuleScriptApi.h"
#include "game/MsgBoxPuzzle.h"
#include "game/Pda.h"
#include "game/Profiles.h"
#include "game/Rotate.h"
#include "game/Shooter.h"
#include "game/Taquin.h"
#include "game/ZoomEcran.h"
#include "game/Zoomer.h"
#include "platform/system/Volumes.h"
#include "scene/DissolveTransition.h"
#include "scene/Level.h"
#include "scene/FaderTransition.h"
#include "scene/Interface.h"
#include "scene/Menu.h"
#include "scene/SprItem.h"
#include "scene/ZoneItem.h"
#include "script/ScriptFileSource.h"
#include "script/ScriptManager.h"
#include "script/ScriptRun.h"

namespace {

// The door cursor, the one cursor that loops.
constexpr int kLoopingCursor = 9;
constexpr int kInsertDiscText = 4986;
constexpr int kDiscLabelText = 4987;
constexpr int kTitleText = 1300;

// The modules of the game, by the names scripts start them with, in the
// order they are looked up.
struct ModuleMaker {
  const char* name;
  CScriptObject* (*make)();
};

// A failed allocation gives null instead of an exception, which is what CreatePuzzle tests for.
template <class Module>
CScriptObject* Make() {
  return new (std::nothrow) Module;
}

// The path is a template argument so that each zoom screen gets a plain function of its own that
// fits ModuleMaker::make. This needs character arrays with static storage, as the constants below
// are; a string literal would not compile here.
template <const char* Script>
CScriptObject* MakeZoomer() {
  return new (std::nothrow) CZoomer(nullptr, Script);
}

constexpr char kZoomCoupeRH[] = "scp\\Ravenhold\\ZoomCoupeRH.scp";
constexpr char kZoomCarteIle[] = "scp\\Ravenhold\\ZoomCarteIle.scp";
constexpr char kZoomNoteQuorl[] = "scp\\Ravenhold\\ZoomNoteQuorl.scp";
constexpr char kZoomNotePile[] = "scp\\Ravenhold\\ZoomNotePile.scp";
constexpr char kZoomCartePacifique[] = "scp\\Ravenhold\\ZoomCartePacifique.scp";
constexpr char kZoomInscriptionMurale[] = "scp\\Ravenhold\\ZoomInscriptionMurale.scp";
constexpr char kZoomCoffre[] = "scp\\Plateau\\ZoomCoffre.scp";
constexpr char kZoomCoupeIleTaveth[] = "scp\\Brevant\\ZoomCoupeIleTaveth.scp";
constexpr char kZoomLettreOsgar[] = "scp\\Brevant\\ZoomLettreOsgar.scp";
constexpr char kZoomCarnetQuorl[] = "scp\\Brevant\\ZoomCarnetQuorl.scp";
constexpr char kZoomLivreFerme[] = "scp\\Brevant\\ZoomLivreFerme.scp";

const ModuleMaker kModules[] = {
    {"Profiles", &Make<CProfiles>},
    {"Menus", &Make<CMenus>},
    {"Journal", &Make<CJournal>},
    {"Credits", &Make<CCredits>},
    {"Atelier", &Make<CAtelier>},
    {"Circuit", &Make<CCircuit>},
    {"Taquin", &Make<CTaquin>},
    {"DigiCode", &Make<CDigiCode>},
    {"DigiCode2", &Make<CDigiCode2>},
    {"DigiCode3", &Make<CDigiCode3>},
    {"Rotate", &Make<CRotate>},
    {"Pda", &Make<CPda>},
    {"Comics", &Make<CComics>},
    {"MsgBox", &Make<CMsgBoxPuzzle>},
    {"Bonus", &Make<CMediaViewer>},
    {"ZoomCoupeRH", &MakeZoomer<kZoomCoupeRH>},
    {"ZoomCarteIle", &MakeZoomer<kZoomCarteIle>},
    {"ZoomNoteQuorl", &MakeZoomer<kZoomNoteQuorl>},
    {"ZoomNotePile", &MakeZoomer<kZoomNotePile>},
    {"ZoomCartePacifique", &MakeZoomer<kZoomCartePacifique>},
    {"ZoomInscriptionMurale", &MakeZoomer<kZoomInscriptionMurale>},
    {"ZoomEcran", &Make<CZoomEcran>},
    {"Canon", &Make<CCanon>},
    {"ZoomCoffre", &MakeZoomer<kZoomCoffre>},
    {"ZoomCoupeIleTaveth", &MakeZoomer<kZoomCoupeIleTaveth>},
    {"ZoomLettreOsgar", &MakeZoomer<kZoomLettreOsgar>},
    {"ZoomCarnetQuorl", &MakeZoomer<kZoomCarnetQuorl>},
    {"ZoomLivreFerme", &MakeZoomer<kZoomLivreFerme>},
};

bool Is(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The colour filter tints whatever back buffer the display window has.
class CBackBufferScreen : public IColorFilterScreen {
 public:
  // Asked anew at each call, because the surface can be created or released during the run; null
  // stands for no back buffer.
  CSurface* BackSurface() override {
    return CDirectDrawWindow::BackSurface.IsCreated() ? &CDirectDrawWindow::BackSurface : nullptr;
  }
  bool IsHardware() const override { return false; }
  void DrawAdditiveQuad(uint32_t) override {}
};

CBackBufferScreen s_backBufferScreen;

}  // namespace

CGameCore::CGameCore()
    : m_colorFilter(std::make_unique<CColorFilter>(s_backBufferScreen)), m_shooter(std::make_unique<CShooter>()) {
  RegisterModuleScriptApi();
  RegisterLevelNameScriptApi();
}

// The qualified call names this class's Destroy outright; inside a destructor a virtual call would
// not reach a derived class anyway.
CGameCore::~CGameCore() { CGameCore::Destroy(); }

bool CGameCore::Destroy() {
  // Comes before the reset: the core was handed a bare pointer to the transition object, which
  // must not be in use when the object is freed.
  EndTransition();
  m_transitionObject.reset();
  m_colorFilter->Release();
  return true;
}

void CGameCore::ReInitGame() {
  CCore::ReInitGame();
  if (CLevel* level = IsLevelCurrent() ? GetCurLevel() : nullptr) level->UnActivate();
  SetCursorLooping();
  Journal().Clear();
}

void CGameCore::RefreshItems() {
  CCore::RefreshItems();
  SetCursorLooping();
}

// The cast skips slots whose item is no sprite. The loop stops short of kDragCursor, so the
// dragged object's sprite keeps its own flag.
void CGameCore::SetCursorLooping() {
  for (int slot = 0; slot < kDragCursor; ++slot) {
    if (auto* sprite = dynamic_cast<CSprItem*>(GetCursorSlotItem(slot))) sprite->looping = slot == kLoopingCursor;
  }
}

CScreenTransition* CGameCore::CreateTransition(int type) {
  int duration = 0;
  bool fade = false;
  if (type == 1 || type == 25) {
    duration = 350;
  } else if (type == 10) {
    duration = 2000;
  } else if (type >= 32000) {
    duration = type == 33000 ? 2000 : 700;
    fade = true;
  } else {
    return nullptr;
  }
  // Reached only for a supported type. It frees the former object, so a pointer returned earlier
  // must not be used any more; the new one is likewise only lent to the caller.
  m_transitionObject.reset();
  if (fade) {
    m_transitionObject = std::make_unique<CFaderTransition>();
  } else {
    m_transitionObject = std::make_unique<CDissolveTransition>();
  }
  m_transitionObject->SetParameters(std::span<const int>(&duration, 1));
  return m_transitionObject.get();
}

void CGameCore::PostRender(bool complete) {
  CCore::PostRender(complete);
  // Runs after the engine's own step, so the tint goes over the back buffer as that step left it;
  // an incomplete frame is not tinted.
  if (complete && m_colorFilterEnabled) m_colorFilter->Apply();
}

void CGameCore::UpdateInput() {
  CCore::UpdateInput();
  // The shown menu hears Escape on its press; the interface, which hears it
  // otherwise, is not updated meanwhile.
  const bool escape = KeyState[kScanEscape] != 0;
  // m_escapeWasDown still holds the preceding update's state, so an Escape held over thirty
  // updates calls OnEscape once.
  if (escape && !m_escapeWasDown && IsMenuMode() && GetMenu() != nullptr) GetMenu()->OnEscape();
  m_escapeWasDown = escape;
  // What is still held as the menu closes was the menu's (the Escape that
  // closed it would open the game's menus): the interface, not updated while
  // the menu showed, takes it as seen.
  if (m_menuWasShown && !IsMenuMode()) {
    if (auto* main = GameMainInterface(*this)) main->TakeHeldInputAsSeen();
  }
  // Stored after the test above, so a menu that closes within OnEscape is noticed in this same
  // update, not one later.
  m_menuWasShown = IsMenuMode();
  // While a transition runs, the button latches and the right button's hold time stay frozen; the
  // Escape and menu tracking above goes on.
  if (IsTransitionRunning()) return;
  // Copied before the raw states are refreshed below. They come from the raw states, not from
  // m_leftButton, which IsSkipRequested may have cleared: a click it took still counts as held
  // before.
  m_previousLeftButton = m_rawLeft;
  m_previousRightButton = m_rawRight;
  m_previousMiddleButton = m_rawMiddle;
  // m_rawRight is still the preceding update's state here, so the count starts one update after
  // the press is latched. Latched in one update, the next at 1000 ms sets 0, and one at 1016 ms
  // sets 16; -1 means not held.
  if (!m_rawRight) {
    m_rightHoldTime = -1;
  } else if (m_rightHoldTime == -1) {
    m_rightHoldTime = 0;
    m_rightPressTime = GetGameTimeMs();
  } else {
    m_rightHoldTime = GetGameTimeMs() - m_rightPressTime;
  }
  m_leftButton = m_rawLeft = (MouseButtons & 1) != 0;
  m_rightButton = m_rawRight = (MouseButtons & 2) != 0;
  m_middleButton = m_rawMiddle = (MouseButtons & 4) != 0;
}

// One press asks for one skip; the click that asked acts on nothing else.
// Escape skips as the space bar does.
bool CGameCore::IsSkipRequested(const std::string&, int) {
  const bool skipInput = m_leftButton || KeyState[kScanSpace] != 0 || KeyState[kScanEscape] != 0;
  if (!m_skipLatch) {
    // A left button already down at the preceding update blocks the request, so a click begun
    // earlier skips nothing, and neither key skips while that button stays down.
    m_skipLatch = skipInput && !m_previousLeftButton;
    return m_skipLatch;
  }
  // The latch opens only once the button and both keys are up. Space held over three calls gives
  // true, false, false; the first call after its release opens the latch and still returns false.
  if (!skipInput) m_skipLatch = false;
  m_leftButton = false;
  return false;
}

// The press that skipped a video may still be held when the screen behind
// it comes back: it is no press of that screen.
void CGameCore::OnVideoEnd() {
  if (auto* main = GameMainInterface(*this)) main->TakeHeldInputAsSeen();
}

std::string CGameCore::GetInsertDiscMessage(int) {
  const char* text = GetTextTable().GetString(kInsertDiscText);
  // A std::string must not be built from null, so a text missing from the table becomes an empty
  // one.
  return text != nullptr ? text : "";
}

std::string CGameCore::GetAppTitle() {
  const char* text = GetTextTable().GetString(kTitleText);
  return text != nullptr ? text : "";
}

// The disc's label is text 4987 with the disc number; the label is looked
// for among the mounted volumes (drive indexes 2 to 25 stand for them).
int CGameCore::FindDiscDrive(int disc) {
  const char* format = GetTextTable().GetString(kDiscLabelText);
  if (format == nullptr) return 0;
  std::string label;
  // The text holds one number at most: any other conversion is printed as it stands.
  for (const char* c = format; *c != '\0'; ++c) {
    if (c[0] == '%' && c[1] == 'd') {
      // The cast keeps the number within 0 to 255, so it adds three digits at most.
      label += std::to_string(static_cast<uint8_t>(disc));
      ++c;
    } else {
      label += *c;
    }
  }
  // The cut comes after the number is put in and counts bytes, so a long text can lose its end,
  // the number included.
  label = label.substr(0, 15);
  const auto folder = plat::FindVolumeByLabel(label);
  if (!folder) return 0;
  // Disc 1 becomes drive index 3. The result 0 is kept for failure, and the folder is registered
  // under the index because the caller receives only the index.
  const int drive = 2 + disc;
  SetDiscFolder(drive, *folder);
  return drive;
}

// Names match without regard to case. The object is queued and also returned, so the caller can
// still set it up, as StartMsgBox does with its texts.
CScriptObject* CGameCore::CreatePuzzle(const std::string& name) {
  for (const ModuleMaker& row : kModules) {
    if (!Is(name, row.name)) continue;
    CScriptObject* module = row.make();
    if (module == nullptr) {
      LogMessage("Erreur( CGameCore \\ CreatePuzzle ) : Erreur allocation module %s !\n", row.name);
    }
    QueueStartPuzzle(module);
    return module;
  }
  LogMessage("Erreur( CGameCore \\ CreatePuzzle ) : Module %s inconnu !\n", name.c_str());
  return nullptr;
}

void CGameCore::StartMsgBox(int messageId, int button1, int button2, int button3) {
  if (auto* box = dynamic_cast<CMsgBoxPuzzle*>(CreatePuzzle("MsgBox"))) {
    box->SetTexts(messageId, button1, button2, button3);
  }
}

const char* CGameCore::IncludeScript(const std::string& name) {
  const std::optional<ScriptFile> file = ReadScriptFile(GetFileManager(), IsDevMode(), name);
  lua_State* state = GetScriptManager()->GetState();
  // A file that cannot be read or an absent Lua state ends the include quietly; the result is null
  // either way, so the caller cannot tell it from success.
  if (!file || state == nullptr) return nullptr;
  // The leading "@" is Lua's mark for a chunk name that is a file path, so error messages cite the
  // file.
  CatchScriptPanic(-1, [&] { return RunScriptText(state, file->bytes, "@" + file->path); });
  return nullptr;
}

// "R=%d G=%d B=%d A=%d": a missing component is 0, one above 255 (or
// negative, read as unsigned) is 255.
void CGameCore::SetColorFilterFromText(const std::string& argument) {
  unsigned components[4] = {0, 0, 0, 0};
  // Reading stops at the first part that does not fit, and the rest stay 0: "R=300 B=5" fails at
  // "G=", so B is never read and the colour becomes 0x00FF0000.
  std::sscanf(argument.c_str(), "R=%u G=%u B=%u A=%u", &components[0], &components[1], &components[2],
              &components[3]);
  for (unsigned& component : components) component = component > 255 ? 255 : component;
  // One byte each for alpha, red, green and blue: A 128, R 255, G 16, B 0 give 0x80FF1000. The
  // clamp above keeps a component from spilling into its neighbour.
  m_colorFilterColour = (components[3] << 24) + (components[0] << 16) + (components[1] << 8) + components[2];
  m_colorFilter->SetColor(&m_colorFilterColour);
}

// The first matching name ends the search. Names tested here ignore case, except "GetProfile",
// which must match exactly. Null means no text result, and an unknown name gives it too. The
// profile results point into member strings, so they hold only until those strings change.
const char* CGameCore::Command(const std::string& name, const std::string& argument) {
  if (Is(name, "include")) return IncludeScript(argument);
  if (Is(name, "SetProfile")) {
    SetProfile(argument);
    return nullptr;
  }
  if (name == "GetProfile") return m_profileName.c_str();
  if (Is(name, "SetProfileVar")) {
    // The key ends at the first blank and the value is the next word; what follows is dropped.
    // "volume  7 x" gives "volume" and "7", and without a blank the value is empty.
    const size_t blank = argument.find(' ');
    const std::string key = argument.substr(0, blank);
    std::string value;
    if (blank != std::string::npos) {
      const size_t start = argument.find_first_not_of(' ', blank);
      // When no blank follows, find returns npos, and the length is then larger than what is left,
      // so substr takes the rest.
      if (start != std::string::npos) value = argument.substr(start, argument.find(' ', start) - start);
    }
    SetProfileVar(m_profileName, key, value);
    return nullptr;
  }
  if (Is(name, "GetProfileVar")) {
    // The result buffer holds 39 characters and its zero byte.
    GetProfileVar(m_profileName, argument, m_profileValue, 39);
    return m_profileValue.c_str();
  }
  if (Is(name, "SetSpeed")) {
    SetPanoramaSpeed(argument);
    return nullptr;
  }
  if (Is(name, "ShowSubtitles")) {
    // An empty argument turns them off: index 0 of an empty const string is its zero byte.
    if (auto* main = GameMainInterface(*this)) main->SetSubtitles(argument[0] == '1');
    return nullptr;
  }
  if (Is(name, "SetCenterView")) {
    const bool on = !argument.empty() && argument[0] == '1';
    if (GetCurInterface() != nullptr) GetCurInterface()->SetCenterView(on);
    CenterView(on);
    return nullptr;
  }
  if (Is(name, "SetHandleIsolatedZone")) {
    CZoneItem::SetHandleIsolatedZone(!argument.empty() && argument[0] == '1');
    return nullptr;
  }
  if (Is(name, "IsColorFilterEnabled")) return m_colorFilterEnabled ? "1" : "0";
  if (Is(name, "EnableColorFilter") || Is(name, "DisableColorFilter")) {
    m_colorFilterEnabled = Is(name, "EnableColorFilter");
    return nullptr;
  }
  if (Is(name, "SetColorFilter")) {
    SetColorFilterFromText(argument);
    return nullptr;
  }
  if (Is(name, "RestaureCam")) {
    SetRestoreOrientation(true);
    return nullptr;
  }
  if (Is(name, "MsgBox")) {
    // Numbers missing from the text name no message and no button.
    int ids[4] = {-1, -1, -1, -1};
    // "12 3" gives message 12 and first button 3, while the other two stay -1.
    std::sscanf(argument.c_str(), "%d %d %d %d", &ids[0], &ids[1], &ids[2], &ids[3]);
    StartMsgBox(ids[0], ids[1], ids[2], ids[3]);
    return "1";
  }
  // These handlers see only names that nothing above took, and the first to accept one ends the
  // search, so their order matters if two ever share a name.
  if (JournalCommand(name, argument)) return nullptr;
  if (ComicsCommand(name, argument)) return Is(name, "PlayComics") ? "0" : nullptr;
  if (m_shooter->Command(name, argument)) return nullptr;
  if (Is(name, "MediaView")) {
    AddMediaEntry(argument);
    return "1";
  }
  return nullptr;
}
