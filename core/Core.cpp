/*
 * Holds the single object through which the game reaches its levels, display, scripts, sounds,
 * save data and options. The constructor finds config.ini beside the executable, reads the first
 * options and builds the helper objects; ReadStartOptions and CreateWindow then set up logging,
 * language and the screen. Much of the rest hands a call on to the helper that keeps the state,
 * such as m_levels, m_sceneSwitch or m_display. Destroy takes everything down in a fixed order,
 * and the destructor runs it before it clears the singleton pointer.
 */
#include "core/Core.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "base/Log.h"
#include "base/Task.h"
#include "core/CoreCommandQueue.h"
#include "core/CoreDisplay.h"
#include "core/CoreLevels.h"
#include "core/CoreScripts.h"
#include "core/CursorTable.h"
#include "core/FrameCounter.h"
#include "core/GameClock.h"
#include "core/InputRecorder.h"
#include "core/ItemList.h"
#include "core/SceneSwitch.h"
#include "core/SoundManagers.h"
#include "core/ZoneGoto.h"
#include "core/RenderModeDrawers.h"
#include "display/DirectDrawWindow.h"
#include "math3d/Camera.h"
#include "panorama/WarpItem.h"
#include "platform/jpeg/JpegDecoder.h"
#include "platform/system/InstanceLock.h"
#include "platform/system/Paths.h"
#include "platform/system/Profile.h"
#include "platform/system/Random.h"
#include "platform/system/Time.h"
#include "platform/text/CodePage.h"
#include "render3d/Renderer3D.h"
#include "save/DataBase.h"
#include "save/PrintManager.h"
#include "save/SaveManager.h"
#include "scene/Interface.h"
#include "scene/Item.h"
#include "scene/Level.h"
#include "scene/Menu.h"
#include "scene/Transition.h"
#include "scene/Spr.h"
#include "scene/TextEntryCapture.h"
#include "scene/TgaItem.h"
#include "script/ScriptManager.h"
#include "script/ScriptObject.h"
#include "sound/SoundManager.h"
#include "sound/SoundManagerEx.h"
#include "sound/SoundStartup.h"
#include "text/FontSet.h"
#include "video/MoviePixels.h"
#include "video/VideoItem.h"
#include "video/YvmPacing.h"

// Filled by GetInstance on first use or by SetInstance, and set back to null by the destructor of
// the core it points to.
CCore* CCore::s_instance = nullptr;

namespace {

const char* const kOptionSection = "OPTION";
const char* const kInstallSection = "INSTALL";

// One row per value of LOC: index goes to the file manager, codePage to the text layer, and
// charSet is kept in the core.
struct Language {
  const char* code;
  int index;
  int codePage;
  int charSet;
};

// The languages of option LOC. The game's locale names do not exist on this
// system: text stays in the C locale and the code page and character set go
// to the text drawing.
const Language kLanguages[] = {
    {"FR", 0, 1252, 0}, {"UK", 1, 1252, 0}, {"US", 2, 1252, 0},   {"RU", 3, 1251, 204},
    {"JP", 4, 932, 128}, {"GE", 5, 1252, 0}, {"IT", 6, 1252, 0}, {"SP", 7, 1252, 0},
    {"HU", 8, 1250, 238},
};

// Integer options read as the C runtime's atoi does: "2" is 2, "yes" and an
// empty value are 0.
int IntegerValue(const std::string& text) { return std::atoi(text.c_str()); }

// Pictures decode to the 16-bit screen formats with the movie player's
// dithering converters, so stills and movies look alike.
void InstallJpegConverters() {
  plat::JpegConverters converters;
  converters.rgb555 = ConvertRGB24ToRGB555Dither;
  converters.rgb565 = ConvertRGB24ToRGB565Dither;
  plat::SetJpegConverters(converters);
}

// The error_code form does not throw for a directory that cannot be read; the result is then an
// empty string.
std::string CurrentDirectory() {
  std::error_code error;
  const std::filesystem::path cwd = std::filesystem::current_path(error);
  return error ? std::string() : cwd.string();
}

}  // namespace

// GetInstance stores the pointer only after this constructor returns, so nothing built here may
// call GetCore: it would find no instance and begin another core. The configuration path comes
// first because the option reads below need it.
CCore::CCore()
    : m_clock(std::make_unique<CGameClock>()),
      m_frameCounter(std::make_unique<CFrameCounter>()),
      m_screenCamera(std::make_unique<CCamera>()),
      m_interfaceCamera(std::make_unique<CCamera>()),
      m_display(std::make_unique<CCoreDisplay>()),
      m_levels(std::make_unique<CCoreLevels>()),
      m_sceneSwitch(std::make_unique<CSceneSwitch>()),
      m_zoneGoto(std::make_unique<CZoneGoto>()),
      m_commandQueue(std::make_unique<CCoreCommandQueue>()) {
  m_configPath = plat::ExecutableDir() / "config.ini";
  std::string value = plat::GetProfileString(kOptionSection, "DEVMODE", "0", m_configPath);
  // Only the text "1" turns this on, while DEBUGGER and bFullScreen accept any non-zero integer:
  // "2" enables those two but not developer mode.
  m_devMode = plat::EqualsNoCase(value, "1");
  m_dataRoot = m_devMode ? CurrentDirectory()
                         : plat::GetProfileString(kInstallSection, "PATH", "", m_configPath);
  value = plat::GetProfileString(kOptionSection, "DEBUGGER", "0", m_configPath);
  m_debugger = IntegerValue(value) != 0;
  value = plat::GetProfileString(kOptionSection, "bFullScreen", "", m_configPath);
  m_display->SetFullScreen(IntegerValue(value) != 0);
  plat::SharedRandom().Seed(plat::TimeMilliseconds());
  InstallJpegConverters();
  m_scripts = std::make_unique<CCoreScripts>();
  m_soundManagers = std::make_unique<CSoundManagers>();
  m_cursorTable = std::make_unique<CCursorTable>();
  m_items = std::make_unique<CItemList>();
  m_dataBase = std::make_unique<CDataBase>();
}

// Destroy may already have been called by the owner, so it has to bear a second run. The queue is
// cleared after it, which also drops commands queued during the teardown. Members held by
// unique_ptr are destroyed after this body, when s_instance is already null, so their destructors
// must not call GetCore.
CCore::~CCore() {
  CCore::Destroy();
  m_commandQueue->Clear();
  if (s_instance == this) s_instance = nullptr;
}

CCore* CCore::GetInstance() {
  if (s_instance == nullptr) s_instance = new CCore;
  return s_instance;
}

// Takes ownership of the given core. The early return keeps a core from being deleted and then
// installed again. A null argument deletes the current core and leaves none, and the next
// GetInstance creates a new one.
void CCore::SetInstance(CCore* core) {
  if (core == s_instance) return;
  // The old core stays the singleton while it is deleted: what it owns
  // reaches it through GetCore as it goes. Its destructor forgets it.
  delete s_instance;
  // Must follow the delete: the old destructor resets s_instance only if it still points to the
  // old core.
  s_instance = core;
}

CCore* GetCore() { return CCore::GetInstance(); }

// A missing key and an empty value look the same to the caller: both give false and an empty out.
// Whatever out held before is overwritten in either case.
bool CCore::GetSectionMemoVar(std::string_view section, std::string_view key, std::string& out) const {
  out = plat::GetProfileString(section, key, "", m_configPath);
  return !out.empty();
}

bool CCore::SetSectionMemoVar(std::string_view section, std::string_view key, std::string_view text) {
  std::string error;
  if (plat::WriteProfileString(section, key, text, m_configPath, &error)) return true;
  // The key is copied into a string because a string_view need not end in a zero byte, which %s
  // relies on.
  LogMessage("Erreur( CCore \\ SetMemoVar ) : %s non écrit, %s !\n", std::string(key).c_str(), error.c_str());
  return false;
}

bool CCore::GetMemoVar(std::string_view key, std::string& out) const {
  return GetSectionMemoVar(kOptionSection, key, out);
}

bool CCore::SetMemoVar(std::string_view key, std::string_view text) {
  return SetSectionMemoVar(kOptionSection, key, text);
}

// The log is set up first so that the later steps can write to it. One string serves all the
// reads; since GetMemoVar overwrites it even when a key is missing, no option inherits the text of
// the one before.
void CCore::ReadStartOptions() {
  std::string value;
  GetMemoVar("LOG", value);
  m_logEnabled = value == "1";
  CLog::SetEnabled(m_logEnabled);
  const std::string logPath = (plat::ExecutableDir() / "report.log").string();
  // A log that cannot be opened is only reported, and the start goes on.
  if (!CLog::Open(logPath.c_str(), true, true)) {
    LogMessage("Erreur( Talmor \\ OnInitialize ) : Création log impossible.\n");
  }

  GetMemoVar("LOC", value);
  // A missing or unknown LOC keeps these zeros, which are also the values of FR. The code page has
  // no default here and stays as it was.
  m_language = 0;
  m_charSet = 0;
  for (const Language& language : kLanguages) {
    if (plat::EqualsNoCase(value, language.code)) {
      m_language = language.index;
      m_codePage = language.codePage;
      m_charSet = language.charSet;
    }
  }
  m_fileManager.SetLanguage(m_language);
  // Lead bytes and line breaking follow the game's code page, as they would
  // on a system set up for its language.
  plat::SetProcessCodePage(m_codePage);

  // dataset 0, 1, 2 is low, medium, high quality (1 to 3); a missing key is
  // low, and values beyond the three are held to the nearest quality.
  GetMemoVar("dataset", value);
  // For example, "2" gives 3, an empty value gives 1, "7" is held to 3 and "-4" to 1.
  m_quality = std::clamp(IntegerValue(value) + 1, 1, 3);
  m_fileManager.SetQuality(m_quality);

  GetMemoVar("bCenterMouse", value);
  m_centerViewAllowed = value == "1";
}

void CCore::ReadDisplayOptions() { m_display->ReadOptions(*this); }

// Sizes other than the four listed share the last texture and are not rounded to a neighbour: 100
// gets the fifth entry, not the one for 128. The reference is to a member and lasts as long as the
// core.
CScratchTexture& CCore::GetScratchTexture(int size) {
  switch (size) {
    case 16: return m_scratchTextures[0];
    case 32: return m_scratchTextures[1];
    case 64: return m_scratchTextures[2];
    case 128: return m_scratchTextures[3];
    default: return m_scratchTextures[4];
  }
}

// The core owns the main interface and deletes the one it replaces, unless the same pointer is set
// again. The current interface is reset too, since it may have pointed to the one just deleted.
void CCore::SetMainInterface(CInterface* interface) {
  if (m_mainInterface != nullptr && m_mainInterface != interface) delete m_mainInterface;
  m_mainInterface = interface;
  m_curInterface = interface;
}

// Takes ownership. Passing the manager already held changes nothing, and passing null deletes it.
void CCore::SetSaveManager(CSaveManager* saveManager) {
  if (m_saveManager != saveManager) delete m_saveManager;
  m_saveManager = saveManager;
}

void CCore::GetSaveThumbnailSize(int& width, int& height) const {
  width = GetScreenWidth() / CSaveManager::kThumbnailDivisor;
  height = GetScreenHeight() / CSaveManager::kThumbnailDivisor;
}

void CCore::DrawSaveThumbnail(int x, int y, CSurface* surface) const {
  if (m_saveManager != nullptr) m_saveManager->DrawThumbnail(x, y, surface);
}

void CCore::SetGameVersion(int major, int minor, int revision) {
  m_gameVersion = {major, minor, revision};
}

// The order matters: modules, levels, items and the menu go before the scripts, renderer, fonts
// and files, and sprites go last. Pointers deleted here are set to null, so a second call does not
// free them again.
bool CCore::Destroy() {
  if (m_videoItem != nullptr) {
    m_videoItem->Stop();
    // The script handle and name are read from the video item, so the "End" event must be queued
    // before the item is deleted.
    m_scripts->QueueItemEvent(m_videoItem->GetScriptHandle(), m_videoItem->GetName(), "End");
    delete m_videoItem;
    m_videoItem = nullptr;
  }
  m_videoPlaying = false;

  m_restoreWarpState = false;
  while (m_module != nullptr) StopPuzzleIm();
  // Whatever a game core left on the stack: the modules are ours, the
  // interfaces their modules'.
  for (size_t i = 0; i < m_moduleStack.size(); i += 2) delete m_moduleStack[i];
  // The stack alternates modules and interfaces: with four entries the loop deletes 0 and 2 and
  // leaves 1 and 3 to their modules. Clearing it drops pointers that are now dangling.
  m_moduleStack.clear();
  CWarpItem::ReleaseSharedSurfaces();

  // DestroyLevels removes only marked levels, so all of them have to be marked first.
  m_levels->MarkAll();
  DestroyLevels();
  DeleteItems();
  // Keyboard receivers that outlive the core must not keep the keyboard.
  CTextEntryCapture::End();

  delete m_menu;
  m_menu = nullptr;
  SetMenuMode(false);
  delete m_saveManager;
  m_saveManager = nullptr;
  DestroyMask();
  FreeTabCursor();
  m_textTable.Clear();
  m_scripts->Manager().Close();
  DestroyRenderer();
  m_fontSet.reset();
  m_fileManager.Reset();
  DestroyPrintManager();
  m_dataBase->Clear();

  // The modules are gone and took their interfaces with them: a current
  // interface other than the main one was handed to the core.
  if (m_curInterface != m_mainInterface) delete m_curInterface;
  // The comparison above must run while both pointers are intact. When the current interface is
  // the main one, it is skipped there and freed once, here.
  delete m_mainInterface;
  m_mainInterface = nullptr;
  m_curInterface = nullptr;

  // The core's sounds go while the library they play through is still open;
  // the library is closed so that a new core can open it again.
  m_soundManagers->DeleteOwn();
  if (GetSoundLibrary().IsOpen()) {
    // Movies are detached from the audio device before the library is closed.
    SetMovieAudioDevice(nullptr);
    CloseSoundLibrary();
  }
  m_inputRecorder.reset();
  // Last, when nothing that draws sprites is left.
  const bool released = ReleaseSprLib();
  m_created = false;
  // The result reflects the release of the sprite library alone; no earlier step affects it.
  return released;
}

// ---- Levels, decors, scenes, transitions ----

bool CCore::SetCurLevel(const std::string& name) { return m_levels->Select(name); }

// The place being left is recorded from the current level before the request for the new one is
// made.
void CCore::RequestStateLevel(const std::string& decor, const std::string& scene, const std::string& view) {
  m_sceneSwitch->RememberPlace(GetCurLevel());
  m_sceneSwitch->Request(decor, scene, view);
}

bool CCore::SetCurDecor(const std::string& name) { return m_levels->SelectDecor(name); }

bool CCore::SetCurScene(const std::string& name) { return m_levels->SelectScene(name); }

// Unless the change is immediate, the transition is started while the old view is still selected.
// The result is that of the selection.
bool CCore::SetCameraView(const std::string& name, bool immediate) {
  if (!immediate) StartTransition(20);
  return m_levels->SelectView(name, immediate);
}

void CCore::DestroyLevels() { m_levels->DestroyMarked(); }

CLevel* CCore::FindLevel(const std::string& name) const { return m_levels->Find(name); }

size_t CCore::GetLevelCount() const { return m_levels->GetCount(); }

bool CCore::IsLevelCurrent() const { return m_levels->IsCurrent(); }

CLevel* CCore::GetCurLevel() const { return m_levels->GetCurrent(); }

CLevel* CCore::GetLevelToDeactivate() const { return m_levels->GetLevelToDeactivate(); }

const char* CCore::GetCurLevelName() const { return m_levels->GetCurLevelName(); }

const char* CCore::GetCurLevelFileName() const { return m_levels->GetCurLevelFileName(); }

const char* CCore::GetCurDecorName() const { return m_levels->GetCurDecorName(); }

const char* CCore::GetCurSceneName() const { return m_levels->GetCurSceneName(); }

CDecor* CCore::GetCurDecorPtr() const { return m_levels->GetCurDecor(); }

CScene* CCore::GetCurScenePtr() const { return m_levels->GetCurScene(); }

bool CCore::IsSwitchPending() const { return m_sceneSwitch->IsPending(); }

const std::string& CCore::GetPendingDecor() const { return m_sceneSwitch->GetDecor(); }

const std::string& CCore::GetPendingScene() const { return m_sceneSwitch->GetScene(); }

const std::string& CCore::GetPendingView() const { return m_sceneSwitch->GetView(); }

const std::string& CCore::GetLastDecorName() const { return m_sceneSwitch->GetLastDecor(); }

const std::string& CCore::GetLastSceneName() const { return m_sceneSwitch->GetLastScene(); }

void CCore::SetPendingView(const std::array<float, 4>& rotation, const std::array<float, 3>& translation,
                           float fieldOfView) {
  m_sceneSwitch->SetPendingView(rotation, translation, fieldOfView);
}

bool CCore::IsViewPending() const { return m_sceneSwitch->IsViewPending(); }

void CCore::SetRestoreOrientation(bool on) { m_sceneSwitch->SetRestoreOrientation(on); }

// When CreateTransition returns null, m_transition stays null, and EndTransition and
// SetStateTransition then do nothing.
void CCore::StartTransition(int type) {
  m_transition = CreateTransition(type);
  if (m_transition != nullptr) m_transition->Start();
}

// End runs while m_transition still points to the transition. The member is cleared before the
// release, so nothing can reach a released transition through the core, and a second call returns
// at once.
void CCore::EndTransition() {
  if (m_transition == nullptr) return;
  CScreenTransition* transition = m_transition;
  transition->End();
  m_transition = nullptr;
  ReleaseTransition(transition);
}

// Returns true even when no transition is running.
bool CCore::SetStateTransition(bool running) {
  if (m_transition != nullptr) m_transition->SetState(running);
  return true;
}

void CCore::StartZoneGoto(const std::string& decor, const std::string& scene, const std::string& view,
                          const std::string& video, const std::string& turnToView) {
  m_zoneGoto->Start(decor, scene, view, video, turnToView);
}

bool CCore::IsZoneGotoRunning() const { return m_zoneGoto->IsRunning(); }

// ---- Scripts ----

CScriptManager* CCore::GetScriptManager() const { return &m_scripts->Manager(); }

// The engine side of the script function RestaureWarpState: the level state
// that SaveWarpState left in the script globals is loaded and selected again.
void CCore::RestoreWarpState() {
  const CCoreScripts::WarpState state = m_scripts->ReadWarpState();
  // The load is queued ahead of the selection because the level has to be there before it can be
  // selected. Both use the copy of the state read above, so later changes to the script globals do
  // not affect them.
  QueueLoadLevel(state.levelFile);
  QueueSetStateLevel(state.level, state.decor, state.scene, "");
}

// The engine side of the script function RestaureOrientation.
void CCore::RestoreOrientation() {
  const CCoreScripts::Orientation view = m_scripts->ReadOrientation();
  // The orientation is only handed to the scene switch as a pending view; this call does not turn
  // the camera itself.
  SetPendingView(view.rotation, view.translation, view.fieldOfView);
}

// ---- The display ----

bool CCore::CreateWindow() {
  // If the display cannot be opened, the font set keeps its old screen size. The size is passed on
  // only after opening, and only if a font set already exists.
  if (!m_display->Open(*this)) return false;
  if (m_fontSet) m_fontSet->SetScreenSize(GetScreenWidth(), GetScreenHeight());
  return true;
}

CDirectDrawWindow* CCore::GetWindow() const { return m_display->GetWindow(); }

int CCore::GetScreenFormatId() const { return m_display->GetFormatId(); }

bool CCore::IsDisplayActive() const { return m_display->IsActive(); }

bool CCore::IsFullScreen() const { return m_display->IsFullScreen(); }

bool CCore::UseHardware() const { return m_display->UseHardware(); }

bool CCore::IsHardwareAsked() const { return m_display->IsHardwareAsked(); }

bool CCore::UseSoftBilinear() const { return m_display->UseSoftBilinear(); }

bool CCore::Use32BitsSprites() const { return m_display->Use32BitsSprites(); }

bool CCore::Use32BitsScreen() const { return m_display->Use32BitsScreen(); }

bool CCore::UseVSync() const { return m_display->UseVSync(); }

bool CCore::IsHighResolution() const { return m_display->IsHighResolution(); }

uint16_t CCore::GetScreenWidth() const { return m_display->GetWidth(); }

uint16_t CCore::GetScreenHeight() const { return m_display->GetHeight(); }
