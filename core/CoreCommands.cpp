// The deferred command queue, the module stack and video start and end.
#include <charconv>
#include <memory>

#include "base/Log.h"
#include "core/Core.h"
#include "core/CoreCommandQueue.h"
#include "core/CoreLevels.h"
#include "core/CoreScripts.h"
#include "core/SceneSwitch.h"
#include "platform/system/Paths.h"
#include "save/SaveManager.h"
#include "scene/Interface.h"
#include "scene/Level.h"
#include "scene/Menu.h"
#include "scene/Scene.h"
#include "script/ScriptObject.h"
#include "video/VideoItem.h"

namespace {

// The game's subtitles are drawn in font 1.
constexpr int kSubtitleFont = 1;

// A failed parse leaves the 0 set here, so an empty or overflowing text gives 0. Trailing
// characters are ignored: "12px" gives 12, and "-1" gives -1.
int IntegerArgument(const std::string& text) {
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

// Adding cannot be refused, so the answer is true and says nothing about how the command will fare
// when it runs.
bool CCore::Queue(int code, std::vector<std::string> arguments) {
  m_commandQueue->Add(code, std::move(arguments));
  return true;
}

size_t CCore::GetQueuedCommandCount() const { return m_commandQueue->GetPendingCount(); }

void CCore::SetNextModuleHandleForTests(uint64_t handle) { m_commandQueue->SetNextModuleHandle(handle); }

bool CCore::QueueLoadLevel(const std::string& file) { return Queue(CCoreCommand::kLoadLevel, {file}); }

// The order of the four texts matters: RunCommand reads the level at 0 and passes 1 to 3 on to
// RequestStateLevel.
bool CCore::QueueSetStateLevel(const std::string& level, const std::string& decor,
                               const std::string& scene, const std::string& view) {
  return Queue(CCoreCommand::kSelectLevel, {level, decor, scene, view});
}

// Takes ownership of a non-null module. With the counter at its initial 1, the first module kept
// is carried as "1", and StartModule trades that text back for the module.
bool CCore::QueueStartPuzzle(CScriptObject* module) {
  if (module == nullptr) return false;
  // The command carries a handle, not the module's address: the module
  // stays in our keeping until the command runs.
  return Queue(CCoreCommand::kStartModule, {m_commandQueue->KeepModule(std::unique_ptr<CScriptObject>(module))});
}

// Only asks the running module to end; the delete waits for the queued command, so the module
// still exists when this returns. ActivatePuzzle also comes here when Init fails.
void CCore::StopPuzzle() {
  if (m_module != nullptr) m_module->RequestEnd();
  Queue(CCoreCommand::kStopModule);
}

bool CCore::QueuePlayVideo(const std::string& file, int x, int y, int width, int height,
                           const std::string& subtitles) {
  return Queue(CCoreCommand::kPlayVideo, {file, std::to_string(x), std::to_string(y),
                                          std::to_string(width), std::to_string(height), subtitles});
}

bool CCore::QueueVideoEnd() { return Queue(CCoreCommand::kEndVideo); }

bool CCore::QueueDestroyLevel(const std::string& name) {
  return Queue(CCoreCommand::kDestroyLevel, {name});
}

bool CCore::QueueDestroyAllLevels() { return Queue(CCoreCommand::kDestroyAllLevels); }

bool CCore::QueueResetDisplay() { return Queue(CCoreCommand::kResetDisplay); }

void CCore::RunCommands() {
  m_commandQueue->Run([this](const CCoreCommand& command) { return RunCommand(command); });
}

// The answer tells the queue whether to go on with the pass. Only a video that got as far as Play
// ends it; the commands behind it stay queued for the next RunCommands. Unknown codes are passed
// over.
bool CCore::RunCommand(const CCoreCommand& command) {
  switch (command.GetCode()) {
    case CCoreCommand::kStartModule:
      StartModule(command.Argument(0));
      break;
    case CCoreCommand::kStopModule:
      StopPuzzleIm();
      break;
    case CCoreCommand::kPlayVideo:
      return !PlayVideo(command);
    case CCoreCommand::kEndVideo:
      EndVideo();
      break;
    case CCoreCommand::kLoadLevel:
      m_levels->Load(command.Argument(0));
      break;
    case CCoreCommand::kSelectLevel:
      // Must come before SetCurLevel, which may change what GetCurLevel answers. The decor, scene
      // and view are requested only if the level could be made current.
      m_sceneSwitch->RememberPlace(GetCurLevel());
      if (SetCurLevel(command.Argument(0))) {
        RequestStateLevel(command.Argument(1), command.Argument(2), command.Argument(3));
      }
      break;
    case CCoreCommand::kDestroyLevel:
      m_levels->Destroy(command.Argument(0));
      break;
    case CCoreCommand::kDestroyAllLevels:
      m_levels->MarkAll();
      if (IsLevelCurrent()) DestroyLevels();
      break;
    case CCoreCommand::kResetDisplay:
      ResetDisplay();
      break;
    default:
      break;
  }
  return true;
}

// A handle works once, since TakeModule removes the module from the queue's keeping. From
// release() on, the core owns it through raw pointers until DeleteModule.
void CCore::StartModule(const std::string& handleText) {
  CScriptObject* module = m_commandQueue->TakeModule(handleText).release();
  if (module == nullptr) return;

  ReleaseCursor();
  SetMenuMode(false);
  SetForcedCursor(false);
  if (m_module != nullptr) {
    m_moduleStack.push_back(m_module);
    m_moduleStack.push_back(m_curInterface);
    m_module = nullptr;
  }
  m_moduleStack.push_back(module);
  ActivatePuzzle();
}

void CCore::ActivatePuzzle() {
  if (m_moduleStack.empty()) return;
  m_module = m_moduleStack.back();
  m_moduleStack.pop_back();
  if (m_module->Init()) {
    ResumePuzzle();
    m_moduleMode = true;
  } else {
    // The failed module stays in m_module until the queued stop command deletes it. When this runs
    // inside a command pass, that stop runs in the same pass.
    StopPuzzle();
  }
  if (m_curInterface != nullptr) m_curInterface->ClearHoveredWidget();
  // Saved under the module's address before centring is turned off, and after a failed Init too,
  // so that RestoreCenterView finds the mode when the module stops.
  m_centerViewModes[m_module] = m_centerView;
  CenterView(false);
}

// Deletes the running module at once. If a suspended pair is on the stack, that module and its
// interface come back without a new Init, and module mode stays on; otherwise module mode ends.
void CCore::StopPuzzleIm() {
  if (m_module != nullptr && m_moduleStack.size() >= 2) {
    RestoreCenterView(m_module);
    DeleteModule(m_module);
    CScriptObject* interface = m_moduleStack.back();
    m_module = m_moduleStack[m_moduleStack.size() - 2];
    m_moduleStack.resize(m_moduleStack.size() - 2);
    // The cast relies on StartModule having pushed m_curInterface on top of the module; changing
    // that order would make it wrong.
    SetInterface(static_cast<CInterface*>(interface));
    return;
  }
  // With a level current there is no saved view to go back to, so the pending restore is dropped.
  if (IsLevelCurrent()) m_restoreWarpState = false;
  if (m_restoreWarpState) {
    RestoreWarpState();
    m_restoreWarpState = false;
  }
  if (m_module != nullptr) {
    RestoreCenterView(m_module);
    DeleteModule(m_module);
    m_module = nullptr;
  }
  m_moduleMode = false;
  m_modulePaused = false;
}

void CCore::RestoreCenterView(const CScriptObject* module) {
  const auto saved = m_centerViewModes.find(module);
  if (saved == m_centerViewModes.end()) return;
  m_centerView = saved->second;
  // The entry goes with the module: a later module allocated at the same address must not find an
  // old mode.
  m_centerViewModes.erase(saved);
}

void CCore::DeleteModule(CScriptObject* module) {
  delete module;
  // A button held while the module ended must not read as pressed afterwards.
  m_leftButton = m_rightButton = m_middleButton = false;
}

// True ends the command pass, false lets it go on. A video already playing, a missing item or a
// failed Create gives false.
bool CCore::PlayVideo(const CCoreCommand& command) {
  OnVideoStart();
  if (m_videoPlaying) {
    LogMessage("Erreur( CCore \\ PlayVideo ) : Erreur une video est déja en lecture. !\n");
    return false;
  }
  if (m_curInterface != nullptr) m_curInterface->StopDialog();
  if (IsLevelCurrent() && m_module == nullptr) {
    // The view is saved and the screen captured before the levels are marked, while the current
    // level is still there to read.
    GetCurLevel()->SaveWarpState();
    if (m_saveManager != nullptr) m_saveManager->CaptureLeftScreen(GetFrameCount());
    m_levels->MarkAll();
    m_restoreWarpState = true;
  }
  m_videoPlaying = true;
  m_videoEndRequested = false;
  int width = IntegerArgument(command.Argument(3));
  int height = IntegerArgument(command.Argument(4));
  // -1 asks for the full screen size: on an 800 by 600 screen, -1 and -1 become 800 and 600.
  if (width == -1) width = GetScreenWidth();
  if (height == -1) height = GetScreenHeight();

  // An item left over from a video that never played goes before the next.
  delete m_videoItem;
  m_videoItem = CVideoItem::Make();
  if (m_videoItem == nullptr) {
    LogMessage("Erreur( CCore \\ PlayVideo ) : Erreur allocation objet video. !\n");
    m_videoPlaying = false;
    return false;
  }
  // The script that will get the "End" event: the current scene's when a warp restore is pending,
  // otherwise the current interface's, and -1 when there is neither.
  int scriptHandle = -1;
  if (m_restoreWarpState) {
    if (const CScene* scene = GetCurScenePtr()) scriptHandle = scene->GetScriptHandle();
  } else if (m_curInterface != nullptr) {
    scriptHandle = m_curInterface->GetScriptHandle();
  }
  m_videoItem->SetScriptHandle(scriptHandle);

  const std::string file = plat::ToUpperAscii(command.Argument(0));
  const std::string subtitles = plat::ToUpperAscii(command.Argument(5));
  EndTransition();
  if (!m_videoItem->Create(file, GetWindow(), file.c_str(), static_cast<float>(IntegerArgument(command.Argument(1))),
                           static_cast<float>(IntegerArgument(command.Argument(2))), static_cast<float>(width),
                           static_cast<float>(height), true, true)) {
    LogMessage("Erreur( CCore \\ PlayVideo ) : Erreur creation objet video. !\n");
    m_videoPlaying = false;
    delete m_videoItem;
    m_videoItem = nullptr;
    return false;
  }
  if (m_mainInterface != nullptr && m_mainInterface->AreSubtitlesOn() && !subtitles.empty()) {
    m_videoItem->LoadSubtitles(subtitles.c_str(), kSubtitleFont);
  }
  if (m_menu != nullptr) {
    m_menu->PauseSound("Music");
    // Remembered so that EndVideo resumes the music only if a video paused it.
    m_menuMusicPaused = true;
  }
  m_videoPlaying = m_videoItem->Play();
  return true;
}

void CCore::EndVideo() {
  // A repeated end command stops here, so the "End" event is not queued twice for one video.
  if (!m_videoPlaying) return;
  m_videoPlaying = false;
  if (m_videoItem != nullptr) {
    m_videoItem->Stop();
    // The handle and name are read from the item, so this has to come before the delete.
    m_scripts->QueueItemEvent(m_videoItem->GetScriptHandle(), m_videoItem->GetName(), "End");
    delete m_videoItem;
    m_videoItem = nullptr;
    CenterMouse();
  }
  m_restoreWarpState = false;
  if (m_menuMusicPaused) {
    if (m_menu != nullptr) m_menu->ResumeSound("Music");
    m_menuMusicPaused = false;
  }
  OnVideoEnd();
}
