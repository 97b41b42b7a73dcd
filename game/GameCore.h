#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Core.h"

class CColorFilter;
class CScreenTransition;
class CShooter;

// The game's core: the engine core with the game's start routine, its input
// latch and skip test, the module factory, the text commands of the scripts
// and the player profiles.
class CGameCore : public CCore {
 public:
  CGameCore();
  ~CGameCore() override;

  // ---- Overrides of the engine core ----
  void PostRender(bool complete) override;
  void UpdateInput() override;
  bool Destroy() override;
  bool PreCreateWindow() override { return true; }
  bool IsSkipRequested(const std::string& text, int flag) override;
  void OnVideoEnd() override;
  std::string GetInsertDiscMessage(int disc) override;
  std::string GetAppTitle() override;
  int FindDiscDrive(int disc) override;
  // The module factory: a module of the game's table is logged and refused
  // until its screen is built; an unknown name gives null. Nothing null is
  // ever queued.
  CScriptObject* CreatePuzzle(const std::string& name) override;
  const char* Command(const std::string& name, const std::string& argument) override;
  // The debug overlay, then the shooting targets' frame.
  int DrawDebugInfo(FrameRateRecord& record) override;
  // Types 1 and 25 dissolve in 350 ms, 10 in 2000 ms; from 32000 up a fade to
  // black of 700 ms (33000: 2000 ms). Other types make nothing and keep the
  // current object; a made one replaces it.
  CScreenTransition* CreateTransition(int type) override;
  // A new game: after the engine's reset, the current level stops, the
  // cursors take their looping flags again and the journal is emptied.
  void ReInitGame() override;
  // After a display reset the cursors take their looping flags again.
  void RefreshItems() override;

  // The start routine's steps after the core's creation: the first
  // profile, the colour filter, the menu, the caption and the first module.
  bool Start();

  // ---- Player profiles: folders under "Users" in the user's data folder ----
  // Writes the settings a profile's file lacks (all of a new profile's).
  // False when the name cannot be a folder name, or the profile exists (its
  // folder holds a settings file with every key).
  bool CreateProfile(const std::string& name);
  // Makes the profile current, creating it when it does not exist, and
  // applies its settings; a key the profile lacks keeps the current
  // setting. The first profile of a run takes the
  // display settings of config.ini instead of giving its own. A name that
  // cannot be a folder name is refused (logged) and changes nothing.
  bool SetProfile(const std::string& name);
  const std::string& GetProfileName() const { return m_profileName; }
  // The value of `key` cut to `maxLength` characters; false, `out`
  // untouched, when it is empty or missing.
  bool GetProfileVar(const std::string& profile, const std::string& key, std::string& out,
                     size_t maxLength = 259) const;
  // False, logged, when the settings file cannot be written.
  bool SetProfileVar(const std::string& profile, const std::string& key, const std::string& value);
  int GetProfileCount() const;
  // The entries of the players' folder ("Users" in the user's data folder)
  // one by one, in name order, each name without its extension: the first
  // reads the folder anew, the next goes on from there. False when there is
  // none (more).
  bool FindFirstProfile(std::string& name);
  bool FindNextProfile(std::string& name);
  // The profile's folder; nullopt for a name that is no plain folder name.
  std::optional<std::filesystem::path> ProfileFolder(const std::string& name) const;
  // Appends the line to the current profile's Media.ini unless it is there
  // already; a line too long to be read back is refused (logged).
  void AddMediaEntry(const std::string& line);
  // The panorama's turning speed by the first character of a profile's
  // "nWarpSpeed" or of the command "SetSpeed": "0" to "4" give 0.25, 0.5,
  // 1.0, 1.5 and 2.25 times the normal speed; any other text leaves it.
  static void SetPanoramaSpeed(const std::string& digit);
  void StartMsgBox(int messageId, int button1, int button2, int button3);

  // The intro movies the menu screen has still to play, once per run.
  int GetIntroVideos() const { return m_introVideos; }
  void SetIntroVideos(int count) { m_introVideos = count; }
  CShooter& GetShooter() const { return *m_shooter; }

  bool IsColorFilterEnabled() const { return m_colorFilterEnabled; }
  unsigned GetColorFilterColour() const { return m_colorFilterColour; }

  // True when `name` can name a profile folder: not empty, no separator,
  // drive colon or control character, not "." nor "..".
  static bool IsSafeProfileName(const std::string& name);

 private:
  void CopyOldProfiles();
  // The development overlay's lines on the current scene, at the top right.
  void DrawSceneInfo();
  // The door cursor (slot 9) loops; every other cursor but the dragged
  // object's plays its frames once and stays on the last.
  void SetCursorLooping();
  const char* IncludeScript(const std::string& name);
  void SetColorFilterFromText(const std::string& argument);

  int m_rightHoldTime = -1;
  int m_introVideos = 2;
  std::string m_profileName;
  // The profile search: the names found by FindFirstProfile, and the next one to give.
  std::vector<std::string> m_profileSearch;
  size_t m_profileSearchNext = 0;
  bool m_rawLeft = false, m_rawRight = false, m_rawMiddle = false;
  std::unique_ptr<CColorFilter> m_colorFilter;
  std::unique_ptr<CScreenTransition> m_transitionObject;
  std::unique_ptr<CShooter> m_shooter;
  bool m_colorFilterEnabled = false;
  unsigned m_colorFilterColour = 0xFFFF0000u;
  int m_rightPressTime = 0;
  bool m_skipLatch = false;
  bool m_escapeWasDown = false;
  bool m_menuWasShown = false;
  std::string m_profileValue;  // the result of "GetProfileVar"
};

// The game's start routine: the game core, the main interface, the core's
// creation on the data folder, the first profile, the menu and the first
// module. False when the core cannot be created (GetCreateError says why).
// `core` is the game core to start (null: a new one); it becomes the singleton.
bool StartGame(CGameCore* core = nullptr);
// The application hooks the game installs.
void GameStartHook(void* context);
void GameExitHook(void* context);
void GameExceptionHook(const std::exception& exception);
void InstallGameHooks();
