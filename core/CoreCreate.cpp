// The core's creation: each step may rely on the ones before it, and the
// first that fails ends it with its log line.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "base/Application.h"
#include "base/Log.h"
#include "base/Processor.h"
#include "base/ScanCodes.h"
#include "base/Task.h"
#include "core/Core.h"
#include "core/InputRecorder.h"
#include "display/DirectDrawWindow.h"
#include "display/InputDispatch.h"
#include "display/KeyTable.h"
#include "math3d/Frame3D.h"
#include "panorama/PanoramaScriptApi.h"
#include "panorama/SpwItem.h"
#include "panorama/SpwScriptApi.h"
#include "panorama/WarpItem.h"
#include "platform/system/InstanceLock.h"
#include "platform/system/Paths.h"
#include "platform/system/Time.h"
#include "platform/system/WholeFile.h"
#include "save/DataBaseScriptApi.h"
#include "save/PrintScriptApi.h"
#include "save/SaveScriptApi.h"
#include "save/SaveManager.h"
#include "scene/ControlItemScriptApi.h"
#include "scene/FixedViewItem.h"
#include "scene/Interface.h"
#include "scene/InterfaceScriptApi.h"
#include "scene/ItemScriptApi.h"
#include "scene/MenuScriptApi.h"
#include "scene/Scene.h"
#include "scene/SceneScriptApi.h"
#include "scene/Spr.h"
#include "scene/SpriteScriptApi.h"
#include "scene/ViewItem.h"
#include "scene/ZoneItem.h"
#include "script/ScriptManager.h"
#include "sound/SoundManager.h"
#include "sound/SoundManagerEx.h"
#include "sound/SoundScriptApi.h"
#include "sound/SoundStartup.h"
#include "text/FontSet.h"
#include "video/VideoScriptApi.h"
#include "video/YvmPacing.h"

namespace {

const char* const kListFile = "INS\\Install.ins";
const char* const kGlobalScript = "Scp\\Global.scp";
const char* const kInterfaceScript = "Scp\\Interface.scp";
// In the user's data folder, beside the profiles.
const char* const kLockFile = "instance.lock";
// The save slots the game offers; the files bound the list, not this.
constexpr int kSaveSlots = 20;


// Alt+F4 ends the program as the window's close box does.
void OnKeyUp(void*) {
  const bool alt = KeyState[kScanLeftAlt] != 0 || KeyState[kScanRightAlt] != 0;
  if (LastKey == kScanF4 && alt) ExitApplication(nullptr, 0);
}

void RunFrame(CTask&) {
  if (CCore* core = CCore::PeekInstance()) core->FrameTask();
}

void OnWindowActivation(CDirectDrawWindow* window) {
  if (CCore* core = CCore::PeekInstance()) core->OnActivate(window->IsActiveFlag());
}

}  // namespace

// The log keeps the engine's own line; the player reads the reason alone,
// which names the file or folder at fault.
bool CCore::Fail(const char* logLine, const std::string& reason) {
  LogMessage("%s", logLine);
  LogMessage("%s\n", reason.c_str());
  m_createError = reason;
  return false;
}

// Why the list file was not found: most often the data folder named in
// config.ini is not there, or is not the game's.
std::string CCore::DataFolderProblem() const {
  const std::string config = m_configPath.string();
  if (m_dataRoot.empty()) {
    std::string reason;
    bool missing = false;
    if (!plat::ReadOwnFile(m_configPath, &reason, &missing) && !missing) return config + " cannot be read: " + reason;
    return "no data folder is named: " + config + " needs PATH=<the data folder> in its [INSTALL] section";
  }
  std::error_code error;
  const std::string where = "the data folder \"" + m_dataRoot + "\" (PATH in the [INSTALL] section of " + config + ")";
  if (!std::filesystem::is_directory(m_dataRoot, error)) return where + " does not exist";
  return where + " holds no usable list file " + kListFile + ": " + m_fileManager.GetListError();
}

// config.ini and the log are kept in the game's folder: a player whose
// folder cannot be written would lose them without knowing why.
void CCore::WarnIfGameFolderUnwritable() {
  const std::filesystem::path folder = plat::ExecutableDir();
  if (plat::CanCreateFilesIn(folder)) return;
  const std::string text = "Warning: the game folder \"" + folder.string() +
                           "\" cannot be written: changes to config.ini and the log will not be kept.";
  LogMessage("%s\n", text.c_str());
  std::fprintf(stderr, "%s\n", text.c_str());
}

// Two copies of the game would write the same settings, profiles and saves
// over each other. The lock is taken before the log opens, which would
// empty the running copy's log. A lock that cannot be made at all (no
// user's data folder) keeps no copy out, and leaves this one to run.
bool CCore::LockUserData() {
  if (m_instanceLock) return true;
  const std::filesystem::path file = plat::UserDataDir() / kLockFile;
  plat::CInstanceLock::Outcome outcome = plat::CInstanceLock::Outcome::Failed;
  std::string reason;
  m_instanceLock = plat::CInstanceLock::Acquire(file, outcome, reason);
  if (outcome == plat::CInstanceLock::Outcome::HeldElsewhere) {
    const std::string process = reason.empty() ? std::string() : " (process " + reason + ")";
    return Fail("Erreur( CCore \\ Create ) : Le jeu est déjà lancé !\n",
                "another copy of the game is running" + process + ": it holds " + file.string() +
                    ". Close it before starting the game again.");
  }
  if (outcome == plat::CInstanceLock::Outcome::Failed) {
    std::fprintf(stderr, "Warning: %s; a second copy of the game would not be kept out.\n", reason.c_str());
  }
  return true;
}

// What a write killed on its way left behind: no other copy writes there
// once the lock is held.
void CCore::RemoveLeftoverParts() const {
  std::vector<std::filesystem::path> removed = plat::RemoveLeftoverParts(plat::UserDataDir());
  std::filesystem::path configPart = m_configPath;
  configPart += ".part";
  std::error_code error;
  if (std::filesystem::remove(configPart, error)) removed.push_back(configPart);
  for (const std::filesystem::path& file : removed) {
    LogMessage("CCore \\ Create : %s removed, left by an interrupted write\n", file.string().c_str());
  }
}

// Level streams name their item classes. The sprite-world kind takes its
// place between the panorama and the zone.
bool CCore::InitialisalizeLoader() {
  struct Kind {
    bool (*registerLoader)();
    const char* failure;
  };
  static const Kind kKinds[] = {
      {&CFixedViewItem::RegisterLoader,
       "Erreur( CCore \\ InitialisalizeLoader ) : Erreur initialisation loader CFixedView. !\n"},
      {&CWarpItem::RegisterLoader,
       "Erreur( CCore \\ InitialisalizeLoader ) : Erreur initialisation loader CWarpItem. !\n"},
      {&CSpwItem::RegisterLoader,
       "Erreur( CCore \\ InitialisalizeLoader ) : Erreur initialisation loader CSpwItem. !\n"},
      {&CZoneItem::RegisterLoader,
       "Erreur( CCore \\ InitialisalizeLoader ) : Erreur initialisation loader CZoneItem. !\n"},
      {&CViewItem::RegisterLoader,
       "Erreur( CCore \\ InitialisalizeLoader ) : Erreur initialisation loader CViewItem. !\n"},
  };
  for (const Kind& kind : kKinds) {
    if (!kind.registerLoader()) {
      LogMessage("%s", kind.failure);
      return false;
    }
  }
  return true;
}

void CCore::SetupFileManager(const CCoreCreateParams& params) {
  m_fileManager.SetDiscCallback([this](int disc) { return RequestDisc(disc); });
  m_fileManager.SetDiscDataDir("datas");
  m_fileManager.SetDataDir(m_devMode ? params.dataFolder.c_str() : m_dataRoot.c_str());
}

void CCore::StartFrameTask() {
  if (!m_task) m_task = std::make_unique<CTask>();
  const CTaskFunction step(&RunFrame);
  m_task->SetStep(&step);
  m_task->StartNow();
}

void CCore::SetSoundSceneHooks() {
  SoundSceneHooks hooks;
  hooks.mainInterfaceScript = [] {
    CCore* core = CCore::PeekInstance();
    return core && core->GetMainInterface() ? core->GetMainInterface()->GetScriptHandle() : -1;
  };
  // The listener stands where the current scene is seen from and faces
  // along its view's +z, so that 3D sounds turn with a panorama.
  hooks.currentView = [](plat::AudioVector& position, plat::AudioVector& forward) {
    CCore* core = CCore::PeekInstance();
    CScene* scene = core != nullptr ? core->GetCurScenePtr() : nullptr;
    const CFrame3D* view = scene != nullptr ? scene->GetViewFrame() : nullptr;
    if (view == nullptr) return false;
    const C3DVector at = view->GetPosition(CFrame3D::Root());
    const C3DVector ahead = RotateVector(view->GetRotation(CFrame3D::Root()), C3DVector(0, 0, 1));
    position = {at.x, at.y, at.z};
    forward = {ahead.x, ahead.y, ahead.z};
    return true;
  };
  // A sound at an entity plays where the current scene's first sprite-world
  // item of that code plays that animation.
  hooks.entityAnimSound = [](const char* entity, const char* animation, Sound3DParams& params) {
    CCore* core = CCore::PeekInstance();
    CScene* scene = core != nullptr ? core->GetCurScenePtr() : nullptr;
    if (scene == nullptr || entity == nullptr || animation == nullptr) return false;
    for (CSpwSceneItem* item : scene->GetSpwItems()) {
      if (item->GetEntityCode() != entity) continue;
      const auto* figure = dynamic_cast<CSpwItem*>(item);
      const Sound3DParams* found = figure != nullptr ? figure->GetAnimSoundParams(animation) : nullptr;
      if (found == nullptr) return false;
      params = *found;
      return true;
    }
    return false;
  };
  CSoundManagerEx::SetSceneHooks(std::move(hooks));
}

// The sound functions must be known before the first script runs; the
// library opens on the window's device (the null device when no output
// opens), and movies play through the same device.
bool CCore::CreateSoundManager() {
  RegisterSoundScriptApi();
  if (!InitializeSoundLibrary(GetWindow())) return false;
  SetMovieAudioDevice(GetSoundLibrary().GetAudioDevice());
  auto* manager = new CSoundManagerEx;
  manager->Create();
  SetSoundManager(manager);
  SetSoundSceneHooks();
  return true;
}

bool CCore::Create(const CCoreCreateParams& params) {
  if (m_created) {
    return Fail("Erreur( CCore \\ Create ) : Erreur l'objet Core ne peut être instancié qu'une fois !\n",
                "the engine was started twice");
  }
  m_createError.clear();
  // Owned from here, so that a creation that fails on the way frees it.
  SetSaveManager(params.saveManager);
  if (params.mainInterface == nullptr) {
    return Fail("Erreur( CCore \\ Create ) : le pointeur sur interface est nul !\n", "the game gave no main interface");
  }
  SetMainInterface(params.mainInterface);
  if (!LockUserData()) return false;
  InitialisalizeLoader();
  RegisterSceneScriptApi();
  RegisterPanoramaScriptApi();
  RegisterSpwScriptApi();
  // The panorama's shared state starts over with the engine.
  CWarpItem::ResetShared();
  const float wholeScreen[4] = {0, 1, 0, 1}, deadZone[4] = {0.1f, 0.9f, 0.1f, 0.9f};
  CWarpItem::SetCameraScreen(wholeScreen);
  CInterface::SetSteeringArea(&CWarpItem::SetCameraScreen);
  CWarpItem::SetCameraDeadScreen(deadZone);
  ReadStartOptions();
  WarnIfGameFolderUnwritable();
  RemoveLeftoverParts();

  SetupFileManager(params);
  if (!m_devMode && !m_fileManager.LoadList(kListFile, false)) {
    return Fail("Erreur( CCore \\ Create ) : Erreur création file manager !\n", DataFolderProblem());
  }
  int major = 0, minor = 0, revision = 0;
  if (m_fileManager.GetGameVersion(major, minor, revision)) SetGameVersion(major, minor, revision);
  if (!m_textTable.Load(m_fileManager, params.textTableFile.c_str())) {
    return Fail("Erreur( CCore \\ Create ) : Erreur creation gestionnaire de string !\n",
                params.textTableFile + ": missing or damaged");
  }
  AllocTabCursor();

  if (!PreCreateWindow()) return false;
  if (!CreateWindow()) return Fail("Erreur( CCore \\ Create ) : Erreur creation fenetre !\n", "the window cannot be opened");
  InitializeSprLib();
  const CWindowCallback activation(&OnWindowActivation);
  GetWindow()->SetActivationHandler(&activation);
  m_centerView = m_centerViewAllowed;
  StartFrameTask();
  const CKeyCallback keyUp(&OnKeyUp);
  SetInputHandler(InputHandler::KeyUp, &keyUp);
  return CreateManagers(params);
}

bool CCore::CreateManagers(const CCoreCreateParams& params) {
  m_fontSet = std::make_unique<CFontSet>();
  if (params.fonts == nullptr || params.fontCount <= 0 || params.fontCount > 255 ||
      !m_fontSet->Create(static_cast<unsigned char>(params.fontCount), params.fonts, m_charSet)) {
    return Fail("Erreur( CCore \\ Create ) : Erreur creation gestionnaire de font. !\n", "the fonts cannot be made");
  }
  m_fontSet->SetScreenSize(GetScreenWidth(), GetScreenHeight());
  if (!CreateSoundManager()) {
    return Fail("Erreur( CCore \\ Create ) : Erreur initialisation SoundManager( static ) !\n",
                "the sound library cannot be opened");
  }
  if (m_saveManager != nullptr && !m_saveManager->Init(kSaveSlots, 1.0f / CSaveManager::kThumbnailDivisor)) {
    return Fail("Erreur( CCore \\ Create ) : Erreur initialisation SaveManager !\n", "the saves cannot be prepared");
  }

  RegisterSpriteScriptApi();
  RegisterInterfaceScriptApi();
  RegisterMenuScriptApi();
  RegisterItemScriptApi();
  RegisterVideoScriptApi();
  RegisterControlItemScriptApi();
  RegisterDataBaseScriptApi();
  RegisterPrintScriptApi();
  RegisterSaveScriptApi();
  if (!GetScriptManager()->Create(kGlobalScript)) {
    return Fail("Erreur( CCore \\ Create ) : Erreur creation script manager. !\n",
                std::string(kGlobalScript) + " cannot be run");
  }
  if (!m_mainInterface->PreCreate(kInterfaceScript)) {
    return Fail("Erreur( CCore \\ Create ) : Erreur precreate interface !\n",
                std::string(kInterfaceScript) + ": the main interface cannot be prepared");
  }
  if (!m_mainInterface->Create(kInterfaceScript)) {
    return Fail("Erreur( CCore \\ Create ) : Erreur allocation interface !\n",
                std::string(kInterfaceScript) + " cannot be run");
  }
  if (!m_mainInterface->PostCreate(kInterfaceScript)) {
    return Fail("Erreur( CCore \\ Create ) : Erreur postcreate interface !\n",
                std::string(kInterfaceScript) + ": the main interface cannot be completed");
  }
  m_created = true;
  m_inputRecorder = std::make_unique<CInputRecorder>();
  CreateScratchTextures();
  CreateRenderer();
  m_cpuSpeedMhz = GetCpuSpeed();
  GetWindow()->SetTitle(GetAppTitle());
  ResetDisplay();
  return true;
}
