#include "core/Core.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "base/Log.h"
#include "base/Task.h"
#include "core/InputRecorder.h"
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

CCore* CCore::s_instance = nullptr;

namespace {

const char* const kOptionSection = "OPTION";
const char* const kInstallSection = "INSTALL";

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

// Pictures decode to the screen's formats with the movie player's dithering
// converters, so stills and movies look alike.
void InstallJpegConverters() {
  plat::JpegConverters converters;
  converters.rgb555 = ConvertRGB24ToRGB555Dither;
  converters.rgb565 = ConvertRGB24ToRGB565Dither;
  converters.argb32 = [](const void* s, void* d, int w, int r, int p) { ConvertRGB24ToARGB32(s, d, w, r, p); };
  plat::SetJpegConverters(converters);
}

std::string CurrentDirectory() {
  std::error_code error;
  const std::filesystem::path cwd = std::filesystem::current_path(error);
  return error ? std::string() : cwd.string();
}

}  // namespace

CCore::CCore()
    : m_screenCamera(std::make_unique<CCamera>()),
      m_interfaceCamera(std::make_unique<CCamera>()),
      m_curLevel(m_levels.end()) {
  m_configPath = plat::ExecutableDir() / "config.ini";
  std::string value = plat::GetProfileString(kOptionSection, "DEVMODE", "0", m_configPath);
  m_devMode = plat::EqualsNoCase(value, "1");
  m_dataRoot = m_devMode ? CurrentDirectory()
                         : plat::GetProfileString(kInstallSection, "PATH", "", m_configPath);
  value = plat::GetProfileString(kOptionSection, "DEBUGGER", "0", m_configPath);
  m_debugger = IntegerValue(value) != 0;
  value = plat::GetProfileString(kOptionSection, "bFullScreen", "", m_configPath);
  m_fullScreen = IntegerValue(value) != 0;
  plat::SharedRandom().Seed(plat::TimeMilliseconds());
  InstallJpegConverters();
  MakeScriptManager();
  m_dataBase = std::make_unique<CDataBase>();
}

CCore::~CCore() {
  CCore::Destroy();
  for (auto& [handle, module] : m_queuedModules) delete module;
  m_queuedModules.clear();
  m_commands.clear();
  m_resumeIndex = 0;
  if (s_instance == this) s_instance = nullptr;
}

CCore* CCore::GetInstance() {
  if (s_instance == nullptr) s_instance = new CCore;
  return s_instance;
}

void CCore::SetInstance(CCore* core) {
  if (core == s_instance) return;
  // The old core stays the singleton while it is deleted: what it owns
  // reaches it through GetCore as it goes. Its destructor forgets it.
  delete s_instance;
  s_instance = core;
}

CCore* GetCore() { return CCore::GetInstance(); }

bool CCore::GetSectionMemoVar(std::string_view section, std::string_view key, std::string& out) const {
  out = plat::GetProfileString(section, key, "", m_configPath);
  return !out.empty();
}

bool CCore::SetSectionMemoVar(std::string_view section, std::string_view key, std::string_view text) {
  std::string error;
  if (plat::WriteProfileString(section, key, text, m_configPath, &error)) return true;
  LogMessage("Erreur( CCore \\ SetMemoVar ) : %s non écrit, %s !\n", std::string(key).c_str(), error.c_str());
  return false;
}

bool CCore::GetMemoVar(std::string_view key, std::string& out) const {
  return GetSectionMemoVar(kOptionSection, key, out);
}

bool CCore::SetMemoVar(std::string_view key, std::string_view text) {
  return SetSectionMemoVar(kOptionSection, key, text);
}

void CCore::ReadStartOptions() {
  std::string value;
  GetMemoVar("LOG", value);
  m_logEnabled = value == "1";
  CLog::SetEnabled(m_logEnabled);
  const std::string logPath = (plat::ExecutableDir() / "report.log").string();
  if (!CLog::Open(logPath.c_str(), true, true)) {
    LogMessage("Erreur( Talmor \\ OnInitialize ) : Création log impossible.\n");
  }

  GetMemoVar("LOC", value);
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
  m_quality = std::clamp(IntegerValue(value) + 1, 1, 3);
  m_fileManager.SetQuality(m_quality);

  GetMemoVar("bCenterMouse", value);
  m_centerViewAllowed = value == "1";
}

void CCore::ReadDisplayOptions() {
  struct ScreenMode {
    uint16_t width, height;
  };
  static const ScreenMode kModes[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
  std::string value;
  GetMemoVar("bScreenResolution", value);
  const int resolution = IntegerValue(value);
  m_highResolution = resolution >= 1 && resolution <= 3;
  const ScreenMode& mode = kModes[m_highResolution ? resolution : 0];
  m_screenWidth = mode.width;
  m_screenHeight = mode.height;

  GetMemoVar("bUseHardware", value);
  m_hardwareAsked = value == "1";
  GetMemoVar("bSoftBilinear", value);
  m_softBilinear = value == "1";
  GetMemoVar("bUse32BitsSprites", value);
  m_use32BitsSprites = value == "1";
  GetMemoVar("bUse32BitsScreen", value);
  m_use32BitsScreen = value == "1";
  // A still screen would otherwise be drawn as often as the processor can;
  // benchmarks turn the wait off.
  GetMemoVar("bVSync", value);
  m_vsync = value != "0";
}

CScratchTexture& CCore::GetScratchTexture(int size) {
  switch (size) {
    case 16: return m_scratchTextures[0];
    case 32: return m_scratchTextures[1];
    case 64: return m_scratchTextures[2];
    case 128: return m_scratchTextures[3];
    default: return m_scratchTextures[4];
  }
}

void CCore::SetMainInterface(CInterface* interface) {
  if (m_mainInterface != nullptr && m_mainInterface != interface) delete m_mainInterface;
  m_mainInterface = interface;
  m_curInterface = interface;
}

void CCore::SetSaveManager(CSaveManager* saveManager) {
  if (m_saveManager != saveManager) delete m_saveManager;
  m_saveManager = saveManager;
}

void CCore::GetSaveThumbnailSize(int& width, int& height) const {
  width = m_screenWidth / CSaveManager::kThumbnailDivisor;
  height = m_screenHeight / CSaveManager::kThumbnailDivisor;
}

void CCore::DrawSaveThumbnail(int x, int y, CSurface* surface) const {
  if (m_saveManager != nullptr) m_saveManager->DrawThumbnail(x, y, surface);
}

void CCore::SetGameVersion(int major, int minor, int revision) {
  m_gameVersion = {major, minor, revision};
}

bool CCore::Destroy() {
  if (m_videoItem != nullptr) {
    m_videoItem->Stop();
    QueueItemEvent(m_videoItem->GetScriptHandle(), m_videoItem->GetName(), "End");
    delete m_videoItem;
    m_videoItem = nullptr;
  }
  m_videoPlaying = false;

  m_restoreWarpState = false;
  while (m_module != nullptr) StopPuzzleIm();
  // Whatever a game core left on the stack: the modules are ours, the
  // interfaces their modules'.
  for (size_t i = 0; i < m_moduleStack.size(); i += 2) delete m_moduleStack[i];
  m_moduleStack.clear();
  CWarpItem::ReleaseSharedSurfaces();

  m_levelToDestroy.clear();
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
  m_scriptManager->Close();
  DestroyRenderer();
  m_fontSet.reset();
  m_fileManager.Reset();
  DestroyPrintManager();
  m_dataBase->Clear();

  // The modules are gone and took their interfaces with them: a current
  // interface other than the main one was handed to the core.
  if (m_curInterface != m_mainInterface) delete m_curInterface;
  delete m_mainInterface;
  m_mainInterface = nullptr;
  m_curInterface = nullptr;

  // The core's sounds go while the library they play through is still open;
  // the library is closed so that a new core can open it again.
  m_soundManagers.erase(m_soundManager);
  delete m_soundManager;
  m_soundManager = nullptr;
  if (GetSoundLibrary().IsOpen()) {
    SetMovieAudioDevice(nullptr);
    CloseSoundLibrary();
  }
  m_inputRecorder.reset();
  // Last, when nothing that draws sprites is left.
  const bool released = ReleaseSprLib();
  m_created = false;
  return released;
}
