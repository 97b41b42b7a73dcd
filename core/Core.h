#pragma once

// The core's accessor header: the one header of the core that any floor above
// the files may include. It names the subsystems above it only by forward
// declarations, so a floor that includes it takes in nothing built after it.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/CoreCommand.h"
#include "core/CursorState.h"
#include "core/RandomInt.h"
#include "core/ScratchTexture.h"
#include "files/FileManager.h"
#include "files/TextTable.h"

class CCamera;
class CCoreCommandQueue;
class CCoreDisplay;
class CCoreLevels;
class CCoreScripts;
class CCursorTable;
class CDataBase;
class CDecor;
class CDirectDrawWindow;
class CFontSet;
class CFrameCounter;
class CGameClock;
class CInputRecorder;
class CTask;
struct FontDescription;
class CInterface;
class CItem;
class CItemList;
class CLevel;
class CMenu;
class CPrintManager;
class CRenderModeDrawers;
class CRenderer3D;
class CSaveManager;
class CScene;
class CSceneSwitch;
class CScriptManager;
class CScriptObject;
class CSurface;
class CSoundManagerEx;
class CSoundManagers;
class CSprItem;
class CTgaItem;
class CScreenTransition;
class CVideoItem;
class CZoneGoto;
namespace plat {
class CInstanceLock;
}

// One slot of the cursor table. The sprite item belongs to the core's list of
// script-created items; the slot only points at it.
struct CCursorSlot {
  CItem* item = nullptr;
  std::string file;
};

// What CCore::Create needs of the game. The core owns the main interface and
// the save manager from then on; the font descriptions are borrowed.
struct CCoreCreateParams {
  std::string dataFolder;  // the data root in development mode
  CInterface* mainInterface = nullptr;
  CSaveManager* saveManager = nullptr;
  std::string textTableFile;
  int fontCount = 0;
  const FontDescription* fonts = nullptr;
};

// The engine's singleton: it owns the managers of the running game, holds the
// options of config.ini and runs the per-frame work. The game derives its own
// core from it and registers it with SetInstance before anything asks for the
// core. A constructed core is inert until Create.
class CCore {
 public:
  static constexpr int kCursorSlots = 16;
  static constexpr int kDefaultCursor = 8;
  static constexpr int kWaitCursor = 14;
  static constexpr int kDragCursor = 15;

  CCore();
  virtual ~CCore();
  CCore(const CCore&) = delete;
  CCore& operator=(const CCore&) = delete;

  // The singleton; a plain core is made on first use.
  static CCore* GetInstance();
  // The singleton, or null when none is installed (nothing is made).
  static CCore* PeekInstance() { return s_instance; }
  // Deletes the current singleton, if any, and installs `core`.
  static void SetInstance(CCore* core);

  // config.ini next to the executable. A read is true when the value is not
  // empty; a write that fails is logged and gives false (the file is then
  // as it was).
  bool GetSectionMemoVar(std::string_view section, std::string_view key, std::string& out) const;
  bool SetSectionMemoVar(std::string_view section, std::string_view key, std::string_view text);
  bool GetMemoVar(std::string_view key, std::string& out) const;
  bool SetMemoVar(std::string_view key, std::string_view text);
  // LOG (the engine log), LOC (language, also the file manager's language
  // folder), dataset (the file manager's quality) and bCenterMouse, read when
  // the core is created.
  void ReadStartOptions();
  // bScreenResolution, bUseHardware, bSoftBilinear, bUse32BitsSprites and
  // bUse32BitsScreen, read whenever the display is opened.
  void ReadDisplayOptions();
  // Reads the display options and opens the display window with them (or
  // reshapes it). A size or depth the display cannot give becomes 1024x768
  // (logged). In a window the back buffer takes the desktop's depth, which
  // is written back to bUse32BitsScreen. A display below DirectX 7 ends the
  // program.
  bool CreateWindow();
  CDirectDrawWindow* GetWindow() const;

  // Turns a constructed core into a running engine: options, log, language,
  // file manager and list file, text table, window, frame task, fonts, sound,
  // save manager, scripts, interface. A failing step logs its line (kept in
  // GetCreateError) and returns false; Destroy releases what was built.
  virtual bool Create(const CCoreCreateParams& params);
  bool IsCreated() const { return m_created; }
  // The log line of the step that made Create fail, with its detail (the
  // list file's line, the script's name); empty after a success.
  const std::string& GetCreateError() const { return m_createError; }
  // Registers the item classes level streams may hold.
  bool InitialisalizeLoader();
  CFontSet* GetFontSet() const { return m_fontSet.get(); }
  CInputRecorder* GetInputRecorder() const { return m_inputRecorder.get(); }

  // ---- The frame: one call of FrameTask per pass of the main loop ----
  void FrameTask();
  // Presents the back buffer outside the frame.
  bool Flip();
  // Recomputes the game time from the clock (it stands still while the
  // application is inactive and while the engine menu is shown) and stores it.
  int ComputeGameTime();
  // The time the engine menu runs on: the game clock without its pauses
  // for the menu.
  int ComputeMenuTime() const;
  // The game clock's side of activation and deactivation.
  void OnActivate(bool active);
  // Frames that went past the start gate (created, active, usable display).
  uint64_t GetFrameCount() const;
  float GetFramesPerSecond() const;
  // The disc prompt runs its own frame loop; frames skip the game's steps.
  bool IsDiscPromptRunning() const { return m_discPromptRunning; }
  // The file manager's request for disc index `discIndex` (0-based): found
  // by its label, or asked for in a prompt; false when the player cancels
  // before the window exists, and always in development mode.
  bool RequestDisc(int discIndex);
  // The folder a drive index found by FindDiscDrive stands for.
  void SetDiscFolder(int drive, const std::filesystem::path& folder);
  // The frame-rate record of the debug overlay.
  struct FrameRateRecord {
    double last = 0.0;
    double accumulated = 0.0;
    double extra = 0.0;
  };
  // The pixel format id of the screen: r5g6b5 or x8r8g8b8.
  int GetScreenFormatId() const;
  bool IsDisplayActive() const;

  // ---- Virtual operations; the game core replaces some of them ----
  virtual void PostRender(bool complete);
  virtual void UpdateInput() {}
  virtual void OnVideoEnd() {}
  virtual void OnVideoStart() {}
  virtual void OnSceneDrawn() {}
  virtual void OnBeforeSceneDraw() {}
  virtual void OnInterfaceDrawn() {}
  virtual void OnBeforeInterfaceDraw() {}
  virtual void RefreshItems();
  virtual void PreRefreshItems();
  // Tears down what Create built, the interfaces it holds included; answers
  // whether the sprite library was released (false when it was not open).
  virtual bool Destroy();
  virtual bool PreCreateWindow() { return true; }
  // The game's own reset, the last step of a restart: the script function
  // has already emptied the save registry, run the root script again (which
  // registers the save globals anew) and dropped the idle events.
  virtual void ReInitGame() {}
  virtual bool IsSkipRequested(const std::string& /*text*/, int /*flag*/) { return false; }
  virtual std::string GetInsertDiscMessage(int /*disc*/) { return {}; }
  virtual std::string GetAppTitle() { return {}; }
  virtual int FindDiscDrive(int /*disc*/) { return 0; }
  virtual bool QueueLoadLevel(const std::string& file);
  virtual bool QueueSetStateLevel(const std::string& level, const std::string& decor,
                                  const std::string& scene, const std::string& view);
  virtual void RequestStateLevel(const std::string& decor, const std::string& scene,
                                 const std::string& view);
  // Queues the start of a module made by the factory; the core owns it from
  // here. False, and nothing queued, for a null module.
  virtual bool QueueStartPuzzle(CScriptObject* module);
  // The module factory: null in the base.
  virtual CScriptObject* CreatePuzzle(const std::string& /*name*/) { return nullptr; }
  virtual void StopPuzzle();
  virtual void PausePuzzle() { m_modulePaused = true; }
  virtual void ResumePuzzle() { m_modulePaused = false; }
  virtual void ActivatePuzzle();
  virtual void StopPuzzleIm();
  virtual CScreenTransition* CreateTransition(int /*type*/) { return nullptr; }
  virtual void ReleaseTransition(CScreenTransition* /*transition*/) {}
  virtual bool QueueResetDisplay();
  virtual void OnItemEvent(int scriptHandle, const std::string& item, const std::string& event,
                           void* data, int value);
  // A text command of the script function SendCommand; null in the base.
  virtual const char* Command(const std::string& /*name*/, const std::string& /*arguments*/) {
    return nullptr;
  }
  virtual int MainLoop();
  virtual int ZoneGotoStep();
  // The frame's steps; 1 ends the frame (no flip), 0 goes on.
  virtual int VideoStep();
  virtual int PuzzleStep();
  virtual int MenuStep();
  virtual int GameStep();
  virtual int CursorStep();
  virtual int DrawDebugInfo(FrameRateRecord& record);
  virtual int TransitionStep();
  virtual int EndFrame();
  virtual int PostFrame();
  virtual int DispatchStep();

  // ---- Deferred commands ----
  bool QueuePlayVideo(const std::string& file, int x, int y, int width, int height,
                      const std::string& subtitles);
  bool QueueVideoEnd();
  bool QueueDestroyLevel(const std::string& name);
  bool QueueDestroyAllLevels();
  // Runs the queue from where it stopped, including commands added while it
  // runs; a video that starts ends the pass and the rest waits for the next frame.
  void RunCommands();
  size_t GetQueuedCommandCount() const;
  // Where the handles of queued modules continue counting, so that a test
  // reaches handles that need all 64 bits.
  void SetNextModuleHandleForTests(uint64_t handle);

  // ---- Modules ----
  CScriptObject* GetRunningModule() const { return m_module; }
  size_t GetModuleStackSize() const { return m_moduleStack.size(); }
  bool IsModuleMode() const { return m_moduleMode; }
  bool IsModulePaused() const { return m_modulePaused; }

  // ---- Levels, decors, scenes, transitions ----
  bool SetCurLevel(const std::string& name);
  bool SetCurDecor(const std::string& name);
  bool SetCurScene(const std::string& name);
  bool SetCameraView(const std::string& name, bool immediate);
  void DestroyLevels();
  CLevel* FindLevel(const std::string& name) const;
  size_t GetLevelCount() const;
  bool IsLevelCurrent() const;
  CLevel* GetCurLevel() const;
  CLevel* GetLevelToDeactivate() const;
  bool IsSwitchPending() const;
  const std::string& GetPendingDecor() const;
  const std::string& GetPendingScene() const;
  const std::string& GetPendingView() const;
  // The decor and scene that were current when the last switch was asked for.
  const std::string& GetLastDecorName() const;
  const std::string& GetLastSceneName() const;
  void StartTransition(int type);
  void EndTransition();
  bool IsTransitionRunning() const { return m_transition != nullptr; }
  bool SetStateTransition(bool running);
  CScreenTransition* GetTransition() const { return m_transition; }
  void StartZoneGoto(const std::string& decor, const std::string& scene, const std::string& view,
                     const std::string& video, const std::string& turnToView);
  bool IsZoneGotoRunning() const;

  const char* GetCurLevelName() const;
  const char* GetCurLevelFileName() const;
  const char* GetCurDecorName() const;
  const char* GetCurSceneName() const;
  CDecor* GetCurDecorPtr() const;
  CScene* GetCurScenePtr() const;

  // ---- Cursors ----
  bool AllocTabCursor();
  void FreeTabCursor();
  bool Cursor(int slot, const std::string& spriteFile);
  bool SetCursor(int slot);
  void SetDragCursor(CItem* item);
  void ReleaseCursor();
  CItem* GetCurCursor() const;
  CItem* FindCursor(const std::string& name) const;
  // The item of a slot of the cursor table; null when it holds none.
  CItem* GetCursorSlotItem(int slot) const;
  int GetCurCursorSlot() const;
  void ShowCursor(bool show);
  // The panorama's sprite-world figures react to the mouse only while
  // enabled: an interface turns them off for a multiple-choice dialogue.
  void EnableFigures(bool enabled);
  // The pointer goes to the middle of the screen.
  void CenterMouse();
  void SetCursorItem(CItem* item, float xOffset, float yOffset);
  void ClearCursorItem();
  CItem* GetCursorItem() const;
  bool CenterView(bool mode);
  bool GetCenterViewMode() const { return m_centerView; }
  void SetForcedCursor(bool on);
  const CCursorState& GetCursorState() const { return m_cursorState; }
  CCursorState& GetCursorState() { return m_cursorState; }

  // ---- Script-created items ----
  void AddItem(CItem* item);
  bool DeleteItem(CItem* item);
  bool DestroyItemByName(const std::string& name);
  CItem* FindItem(const std::string& name) const;
  CItem* FindAnyItem(const std::string& name) const;
  size_t GetItemCount() const;
  const std::vector<CItem*>& GetItems() const;

  // ---- Interfaces, menu, mask, print manager, message boxes ----
  void SetInterface(CInterface* interface);
  CInterface* GetCurInterface() const { return m_curInterface; }
  // The interface camera over a screen of that size: its design size, from
  // which pictures and hardware-drawn sprites are scaled to the screen.
  void SizeInterfaceCamera(int width, int height);
  // The core owns the main interface from here on; it becomes current too.
  void SetMainInterface(CInterface* interface);
  CInterface* GetMainInterface() const { return m_mainInterface; }
  // The core owns the save manager from here on.
  void SetSaveManager(CSaveManager* saveManager);
  CSaveManager* GetSaveManager() const { return m_saveManager; }
  // The save manager's thumbnail: its size in pixels, and drawn at (x, y).
  void GetSaveThumbnailSize(int& width, int& height) const;
  void DrawSaveThumbnail(int x, int y, CSurface* surface) const;
  bool CreateMask(const std::string& file);
  void DestroyMask();
  CTgaItem* GetMask() const { return m_mask; }
  bool BuildMenu();
  void EndMenu();
  CMenu* GetMenu() const { return m_menu; }
  // The game's time stops while the menu is shown and goes on, when it
  // closes, from where it stopped.
  void SetMenuMode(bool on);
  bool IsMenuMode() const { return m_menuMode; }
  bool BuildPrintManager();
  void DestroyPrintManager();
  CPrintManager* GetPrintManager() const { return m_printManager; }
  // The encyclopedia, built by a script and emptied with the core.
  CDataBase& GetDataBase() const { return *m_dataBase; }
  // A background sprite file given here stays in force for later boxes; the
  // buttons post their events to `ownerScript` (0: the current interface's).
  bool ShowMessageHBox(const char* background, int textId, bool a, bool b, int ownerScript);
  bool ShowMessageTBox(const char* background, const std::string& text, bool a, bool b, int ownerScript);
  void CloseMessageBox();
  // The current interface's answer to a script's interface command; null
  // without an interface or an answer.
  const char* InterfaceCommand(const std::string& name, const std::string& arguments);
  // The main interface ends and is created again from its script; true
  // when there is none.
  bool RecreateMainInterface();

  // ---- Views, sounds, misc ----
  void SetPendingView(const std::array<float, 4>& rotation, const std::array<float, 3>& translation,
                      float fieldOfView);
  bool IsViewPending() const;
  // The next switch restores the view saved in the script globals.
  void SetRestoreOrientation(bool on);
  // Queue the level, decor and scene, or make the view, that the script
  // globals of the warp state hold.
  void RestoreWarpState();
  void RestoreOrientation();
  // The core's own sound manager, the one the sound script functions act on.
  CSoundManagerEx* GetSoundManager() const;
  // Gives the core its own sound manager (owned from then on) and registers it.
  void SetSoundManager(CSoundManagerEx* manager);
  void RegisterSoundManager(CSoundManagerEx* manager);
  bool UnRegisterSoundManager(CSoundManagerEx* manager);
  void SetVolumeSfx(float volume);
  void SetVolumeVoice(float volume);
  void SetVolumeAmbient(float volume);
  void SetVolumeSfx3d(float volume);
  bool StopAllSounds();
  void PostQuitMessage(const char* origin = "the game's script", int exitCode = 0);

  // The scratch texture of 16, 32, 64 or 128 pixels; any other size gives
  // the 256-pixel one.
  CScratchTexture& GetScratchTexture(int size);
  // The renderer object: made by Create in both renderer modes (with a
  // device only with the hardware renderer), deleted by Destroy.
  CRenderer3D* GetRenderer() const { return m_renderer.get(); }

  // ---- Video ----
  bool IsVideoPlaying() const { return m_videoPlaying; }
  CVideoItem* GetVideoItem() const { return m_videoItem; }

  // ---- State read by the other subsystems ----
  bool IsDevMode() const { return m_devMode; }
  // Development mode for the overlays that show only in it, without the
  // loose data files it reads otherwise.
  void SetDevModeForTests(bool on) { m_devMode = on; }
  bool IsDebugger() const { return m_debugger; }
  bool IsFullScreen() const;
  bool IsLogEnabled() const { return m_logEnabled; }
  bool IsCenterViewAllowed() const { return m_centerViewAllowed; }
  // Whether this display draws through the 3D device: the choice made once,
  // when the window opens, from the option and the devices on offer; the
  // renderer, the sprites, panoramas, pictures and scripts all read it here.
  bool UseHardware() const;
  // The option bUseHardware as last read; the display may not give it.
  bool IsHardwareAsked() const;
  bool UseSoftBilinear() const;
  bool Use32BitsSprites() const;
  bool Use32BitsScreen() const;
  // The option bVSync (on unless 0): presents wait for the display's refresh.
  bool UseVSync() const;
  bool IsHighResolution() const;
  uint16_t GetScreenWidth() const;
  uint16_t GetScreenHeight() const;
  int GetLanguage() const { return m_language; }
  int GetCodePage() const { return m_codePage; }
  int GetCharSet() const { return m_charSet; }
  int GetQuality() const { return m_quality; }
  const std::string& GetDataRoot() const { return m_dataRoot; }
  const std::filesystem::path& GetConfigPath() const { return m_configPath; }
  CScriptManager* GetScriptManager() const;
  CFileManager& GetFileManager() { return m_fileManager; }
  CTextTable& GetTextTable() { return m_textTable; }
  bool IsRestoreWarpStatePending() const { return m_restoreWarpState; }
  void SetAmbianceDuringVideo(bool on) { m_ambianceDuringVideo = on; }
  bool IsAmbianceDuringVideo() const { return m_ambianceDuringVideo; }
  void SetSkippedFlips(int count);
  int GetSkippedFlips() const;
  void SetGameVersion(int major, int minor, int revision);
  std::array<int, 3> GetGameVersion() const { return m_gameVersion; }
  int GetGameTimeMs() const;
  // Set as the last step of the game's start routine.
  void SetGameStarted(bool started) { m_gameStarted = started; }
  bool IsGameStarted() const { return m_gameStarted; }
  // The processor's clock rate in MHz, measured once at the creation; 0
  // before it and on a processor without a time-stamp counter.
  int GetCpuSpeedMhz() const { return m_cpuSpeedMhz; }
  // The texts that name the item under the mouse in this frame and in the
  // previous one, shared by zones, sprite-world items and scenes.
  std::string& GetHoverKey() { return m_hoverKey; }
  std::string& GetLastHoverKey() { return m_lastHoverKey; }

  // Mouse buttons of this frame and of the previous one, written by the
  // game's input latch; an item that acts on a click clears the current flag.
  bool m_leftButton = false;
  bool m_rightButton = false;
  bool m_middleButton = false;
  bool m_previousLeftButton = false;
  bool m_previousRightButton = false;
  bool m_previousMiddleButton = false;

 protected:
  // Appends one command. A game core may queue codes and argument lists of
  // its own: unknown codes are skipped and missing arguments read as empty.
  bool Queue(int code, std::vector<std::string> arguments = {});

 private:
  // Runs one command; false when the pass must end (a video started).
  bool RunCommand(const CCoreCommand& command);
  void StartModule(const std::string& handle);
  bool PlayVideo(const CCoreCommand& command);
  void EndVideo();
  void RestoreCenterView(const CScriptObject* module);
  void DeleteModule(CScriptObject* module);
  // Rebuilds everything that depends on the display mode (the window only
  // when it was made before), keeping the game's state. False when the
  // window cannot be made again.
  bool ResetDisplay();
  void ForEachScreenObject(void (CScriptObject::*operation)());
  void DeleteItems();

  // Create's steps after the window, and the failure they log.
  bool CreateManagers(const CCoreCreateParams& params);
  // ---- The renderer object and what draws through it ----
  void CreateScratchTextures();
  void ReleaseScratchTextures();
  void CreateRenderer();
  void SetUpRenderer();
  bool RendererFitsRenderMode() const;
  void DropDrawers();
  void PlaceScreenCamera();
  void PlaceInterfaceCamera();
  void DestroyRenderer();
  bool CreateSoundManager();
  static void SetSoundSceneHooks();
  // Logs the line and says why for the player (GetCreateError); false.
  bool Fail(const char* logLine, const std::string& reason);
  std::string DataFolderProblem() const;
  static void WarnIfGameFolderUnwritable();
  bool LockUserData();
  void RemoveLeftoverParts() const;
  void SetupFileManager(const CCoreCreateParams& params);
  void StartFrameTask();
  bool IsAnythingPending() const;
  void EndFrameEarly();
  void RunRecorderKeys();
  void StoreDiscDrive(int disc, int drive);
  bool WaitForDiscInWindow();
  bool WaitForDiscBeforeWindow();

  static CCore* s_instance;

  std::unique_ptr<CTask> m_task;
  std::unique_ptr<CFontSet> m_fontSet;
  std::unique_ptr<CInputRecorder> m_inputRecorder;
  std::string m_createError;
  std::unique_ptr<CGameClock> m_clock;
  std::unique_ptr<CFrameCounter> m_frameCounter;
  bool m_discPromptRunning = false;
  std::map<int, std::filesystem::path> m_discFolders;
  bool m_centeredCursor = false;
  CItem* m_lastCursorItem = nullptr;

  std::map<const CScriptObject*, bool> m_centerViewModes;
  bool m_centerViewAllowed = false;
  // The screen's camera, and the interface's: sprites are placed in the
  // interface's size and drawn to the screen's with the hardware renderer.
  std::unique_ptr<CCamera> m_screenCamera;
  std::unique_ptr<CCamera> m_interfaceCamera;
  std::array<CScratchTexture, 5> m_scratchTextures;  // 16, 32, 64, 128, 256 pixels
  std::unique_ptr<CRenderer3D> m_renderer;
  // The sprites', panoramas' and figures' drawers of the render mode.
  std::unique_ptr<CRenderModeDrawers> m_drawers;
  std::unique_ptr<CCoreDisplay> m_display;
  bool m_logEnabled = false;
  bool m_ambianceDuringVideo = true;
  std::unique_ptr<CSoundManagers> m_soundManagers;
  bool m_debugger = false;
  bool m_devMode = false;
  CCursorState m_cursorState;
  bool m_created = false;
  bool m_cursorReshown = false;
  bool m_restoreWarpState = false;
  bool m_moduleMode = false;
  bool m_modulePaused = false;
  bool m_videoEndRequested = false;
  bool m_menuMusicPaused = false;
  std::unique_ptr<CCursorTable> m_cursorTable;
  bool m_centerView = false;
  CVideoItem* m_videoItem = nullptr;  // owned
  bool m_videoPlaying = false;
  CScreenTransition* m_transition = nullptr;  // the game core's
  CTgaItem* m_mask = nullptr;           // owned
  CInterface* m_curInterface = nullptr;
  CInterface* m_mainInterface = nullptr;  // owned
  CScriptObject* m_module = nullptr;      // owned
  // Suspended modules and the interface that was current for each, in pairs
  // (module, then interface); the modules are owned.
  std::vector<CScriptObject*> m_moduleStack;
  CMenu* m_menu = nullptr;  // owned
  bool m_menuMode = false;
  CSaveManager* m_saveManager = nullptr;    // owned
  CPrintManager* m_printManager = nullptr;  // owned
  std::unique_ptr<CDataBase> m_dataBase;
  std::unique_ptr<CCoreLevels> m_levels;
  std::unique_ptr<CSceneSwitch> m_sceneSwitch;
  std::unique_ptr<CZoneGoto> m_zoneGoto;
  std::string m_dataRoot;
  std::filesystem::path m_configPath;
  // Held from the creation to the end: one copy of the game at a time.
  std::unique_ptr<plat::CInstanceLock> m_instanceLock;
  bool m_gameStarted = false;
  int m_cpuSpeedMhz = 0;
  std::unique_ptr<CCoreScripts> m_scripts;
  CTextTable m_textTable;
  CFileManager m_fileManager;
  std::unique_ptr<CItemList> m_items;
  std::string m_hoverKey, m_lastHoverKey;
  std::unique_ptr<CCoreCommandQueue> m_commandQueue;
  std::array<int, 3> m_gameVersion{};
  int m_language = 0;
  int m_codePage = 1252;
  int m_charSet = 0;
  int m_quality = 1;
};

// The accessor every subsystem reaches the engine's managers through. The
// game's start routine registers its own core with CCore::SetInstance before
// anything asks for it; otherwise the first GetCore makes a plain one.
CCore* GetCore();
