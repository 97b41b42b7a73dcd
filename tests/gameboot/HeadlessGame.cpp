/*
 * Runs a whole game inside a test without a real window, sound card or clock. SetUp swaps the
 * engine's clocks, timers, log sink, exit handler and sound device for controllable ones, and
 * TearDown puts them back. A test then fills the data folder, writes config.ini, boots, and steps
 * time by hand; each frame first moves the clock and then makes one scheduler pass. A program exit
 * becomes a thrown ProgramEnded, which Boot, RunStartHook and RunFrames turn into a stored exit
 * code. The clock and the captured log are file-wide because the engine's callbacks are plain
 * functions that cannot reach the fixture.
 */
#include "HeadlessGame.h"

#include <cstdio>
#include <fstream>

#include "base/Application.h"
#include "base/Log.h"
#include "base/Processor.h"
#include "base/Task.h"
#include "display/DirectDraw.h"
#include "display/InputDispatch.h"
#include "files/BigFileWriter.h"
#include "files/TextTableWriter.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/system/Messages.h"
#include "platform/system/MultimediaTimer.h"
#include "platform/system/Paths.h"
#include "platform/system/Time.h"
#include "script/ScriptManager.h"
#include "script/ScriptObject.h"
#include "sound/SoundManager.h"
#include "sound/SoundStartup.h"

namespace gameboot {
namespace {

// The manual clock, in microseconds so that both clocks stay exact.
int64_t g_clockMicros = 0;
double ManualClock() { return double(g_clockMicros) / 1e6; }
// Whole milliseconds, rounded down: 1016667 microseconds read as 1016.
uint32_t ManualMilliseconds() { return uint32_t(g_clockMicros / 1000); }

std::vector<std::string> g_logLines;
void CaptureLog(const char* text) { g_logLines.emplace_back(text); }

// The program's end, thrown out of the main loop's pass.
struct ProgramEnded {
  int code;
};
// An exit handler that returned would let the game run on past its own end, so it unwinds to the
// nearest catch instead.
[[noreturn]] void ThrowEnd(int code) { throw ProgramEnded{code}; }

}  // namespace

// The folder and the path overrides come first, since the later steps and the game itself build on
// them.
void HeadlessGame::SetUp() {
  m_folder = std::make_unique<TestFolder>("gameboot");
  m_dataFolder = m_folder->Path() / "Datas";
  std::filesystem::create_directories(m_dataFolder);
  plat::SetExecutableDirForTests(m_folder->Path());
  // Saved games stay in the test's folder, never in the user's own.
  plat::SetUserDataDirForTests(UserDataFolder());
  HeadlessDisplayFixture::SetUp();
  // Each test starts at one second on the clock, whatever the test before it did.
  g_clockMicros = 1000000;
  SetClockSource(&ManualClock);
  plat::SetTimeMillisecondsForTests(&ManualMilliseconds);
  // The sound's cues and streams and the movies' sound output are timer
  // events: on the test's clock they run at the frame they fall due in, not
  // when a busy machine lets a thread run.
  plat::SetTimerClockForTests(&ManualMilliseconds);
  plat::SetSleepEnabled(false);
  g_logLines.clear();
  m_previousSink = plat::SetDebugSink(&CaptureLog);
  SetExitHandler(&ThrowEnd);
  InstallGameHooks();
  // The game's sound goes to a null device that mixes only as the clock
  // advances, and keeps what it mixed.
  GetSoundLibrary().SetDeviceFactory([this](size_t) {
    // The library owns the device; m_soundDevice is only a borrowed pointer, which is why its
    // users check IsOpen() before touching it.
    auto device = std::make_unique<plat::CNullAudioDevice>();
    device->SetCapture(true);
    m_soundDevice = device.get();
    return std::unique_ptr<plat::CAudioDevice>(std::move(device));
  });
}

// The core goes first, while the clock, log sink and display it ran with are still in place. The
// device factory must be cleared as well, because its lambda holds this fixture's address.
void HeadlessGame::TearDown() {
  CCore::SetInstance(nullptr);
  GetSoundLibrary().SetDeviceFactory(nullptr);
  SetStartHook(nullptr);
  SetExitHook(nullptr);
  SetExceptionHook(nullptr);
  SetExitHandler(nullptr);
  CLog::SetEnabled(false);
  plat::SetDebugSink(m_previousSink);
  plat::SetSleepEnabled(true);
  plat::SetTimerClockForTests(nullptr);
  plat::SetTimeMillisecondsForTests(nullptr);
  SetClockSource(nullptr);
  HeadlessDisplayFixture::TearDown();
  plat::SetExecutableDirForTests({});
  plat::SetUserDataDirForTests({});
  m_folder.reset();
}

// Replaces the whole file, so a second call drops the options of the first. The game has to be
// booted afterwards to start with them.
void HeadlessGame::WriteConfig(const std::string& options) {
  std::ofstream(m_folder->Path() / "config.ini")
      << "[INSTALL]\nPATH=" << m_dataFolder.string() << "\n[OPTION]\nLOG=1\n" << options;
}

// Only remembered here; nothing reaches the disk before BuildDataFolder. Adding the same name
// again replaces the bytes.
void HeadlessGame::AddGameFile(const std::string& name, const std::string& bytes) { m_files[name] = bytes; }

void HeadlessGame::AddDiscFile(const std::string& name, const std::string& bytes) { m_discFiles[name] = bytes; }

namespace {
// Writes the archive of `files` and appends their list lines for `disc`.
void WriteArchive(const std::map<std::string, std::string>& files, int disc, const std::filesystem::path& archive,
                  std::string& list) {
  CBigFileWriter writer;
  // The map yields names in sorted order, so the archive and its list lines do not depend on the
  // order in which a test added the files. A name "a.txt" on disc 0 gives the line
  // AddFile("a.txt",0,1).
  for (const auto& [name, bytes] : files) {
    ASSERT_TRUE(writer.AddFile(name, std::vector<uint8_t>(bytes.begin(), bytes.end()))) << writer.GetError();
    list += "AddFile(\"" + name + "\"," + std::to_string(disc) + ",1)\n";
  }
  std::filesystem::create_directories(archive.parent_path());
  ASSERT_TRUE(writer.Write(archive, true)) << writer.GetError();
}
}  // namespace

// Both archives share one file name and differ by folder and disc number. The list gathers lines
// from each WriteArchive call, so it is written last.
void HeadlessGame::BuildDataFolder() {
  std::string list = "SetGameVersion(1.0.0)\nAddBigFile(\"cmn_cmn.bf\",0,1)\n";
  if (!m_discFiles.empty()) list += "AddBigFile(\"cmn_cmn.bf\",1,0)\n";
  WriteArchive(m_files, 0, m_dataFolder / "cd1" / "cmn_cmn.bf", list);
  if (!m_discFiles.empty()) WriteArchive(m_discFiles, 1, DiscFolder() / "datas" / "cmn_cmn.bf", list);
  std::filesystem::create_directories(m_dataFolder / "cmn" / "cmn" / "INS");
  std::ofstream(m_dataFolder / "cmn" / "cmn" / "INS" / "Install.ins") << list;
}

void HeadlessGame::UseSampleGame() {
  std::filesystem::copy(ENGINE_SAMPLE_DATA, m_dataFolder, std::filesystem::copy_options::recursive |
                                                              std::filesystem::copy_options::overwrite_existing);
}

// False can mean a failed start or a program exit; only the exit also sets the exit code.
bool HeadlessGame::Boot(CGameCore* game) {
  try {
    return StartGame(game);
  } catch (const ProgramEnded& end) {
    m_exitCode = end.code;
    return false;
  }
}

// The clock and the captured log lines carry on across a restart, so Logged() still finds lines
// from the earlier run. The exit code must be cleared, or RunFrames would refuse to run.
void HeadlessGame::Restart() {
  CCore::SetInstance(nullptr);
  CTask::ResetScheduler();
  plat::ClearMessages();
  ResetInputState();
  m_exitCode.reset();
}

std::optional<int> HeadlessGame::RunStartHook() {
  try {
    GameStartHook(nullptr);
  } catch (const ProgramEnded& end) {
    m_exitCode = end.code;
  }
  return m_exitCode;
}

std::string HeadlessGame::TextTable(const std::map<uint32_t, std::string>& texts) {
  CTextTableWriter writer;
  for (const auto& [id, text] : texts) writer.Add(id, text);
  return writer.ToBytes();
}

void HeadlessGame::AdvanceClock(double seconds) {
  // Rounded to the nearest microsecond: 1/60 s adds 16667.
  g_clockMicros += int64_t(seconds * 1e6 + 0.5);
  if (GetSoundLibrary().IsOpen() && m_soundDevice != nullptr) {
    // The device mixes as many sample frames as the step lasts: 1/60 s at a rate of 44100 gives
    // 735.
    m_soundDevice->Pump(uint32_t(seconds * m_soundDevice->GetPrimaryFormat().rate + 0.5));
  }
  // Timers come after the clock has moved, so those falling due within this step fire now.
  plat::RunDueTimers();
}

std::vector<int16_t> HeadlessGame::TakeSound() {
  return GetSoundLibrary().IsOpen() && m_soundDevice != nullptr ? m_soundDevice->TakeOutput() : std::vector<int16_t>{};
}

void HeadlessGame::RunFrames(int n, double seconds) {
  // The exit check precedes each pass, so nothing more runs once a pass has ended the program.
  for (int i = 0; i < n && !Exited(); ++i) {
    AdvanceClock(seconds);
    try {
      CTask::StepAll();
    } catch (const ProgramEnded& end) {
      m_exitCode = end.code;
    }
  }
}

void HeadlessGame::FinishTransition() {
  // Reaching the limit raises no failure; a test that depends on the transition being over must
  // check it itself.
  for (int frame = 0; frame < 300 && !Exited() && Game().IsTransitionRunning(); ++frame) RunFrames(1);
}

void HeadlessGame::ClickAt(float x, float y) {
  const CCore& game = Game();
  // The input takes relative motion, so the current position is subtracted: x = 0.5 on a 640 wide
  // screen with the mouse at 100 pushes 220.
  m_input->PushMotion(int(x * game.GetScreenWidth()) - MousePosition.x, int(y * game.GetScreenHeight()) - MousePosition.y);
  // The move gets a frame of its own, so the press lands at the new position. The whole click
  // takes seven frames.
  RunFrames(1);
  m_input->PushButton(0, true);
  RunFrames(kClickHoldFrames);
  m_input->PushButton(0, false);
  RunFrames(1);
}

// The key stays down until ReleaseKey, and neither call runs a frame.
void HeadlessGame::PressKey(uint8_t scanCode) { m_input->PushKey(scanCode, true); }
void HeadlessGame::ReleaseKey(uint8_t scanCode) { m_input->PushKey(scanCode, false); }
void HeadlessGame::Deactivate() { m_display->InjectEvent(plat::DisplayEvent::Deactivated); }
void HeadlessGame::Activate() { m_display->InjectEvent(plat::DisplayEvent::Activated); }

CGameCore& HeadlessGame::Game() const {
  auto* game = dynamic_cast<CGameCore*>(CCore::PeekInstance());
  // Throwing makes an observer used before Boot or after Restart fail with a message instead of
  // dereferencing null.
  if (game == nullptr) throw std::logic_error("no game core");
  return *game;
}

bool HeadlessGame::Logged(const std::string& fragment) const {
  for (const std::string& line : g_logLines) {
    if (line.find(fragment) != std::string::npos) return true;
  }
  return false;
}

const std::vector<std::string>& HeadlessGame::LogLines() const { return g_logLines; }

uint64_t HeadlessGame::FrameHash() const {
  uint64_t hash = 1469598103934665603ull;
  for (const uint32_t pixel : m_display->LastFrame().pixels) {
    for (int shift = 0; shift < 32; shift += 8) {
      hash ^= (pixel >> shift) & 0xFF;
      hash *= 1099511628211ull;
    }
  }
  return hash;
}

int HeadlessGame::GameTime() const { return Game().GetGameTimeMs(); }
size_t HeadlessGame::ModuleStackSize() const { return Game().GetModuleStackSize(); }

std::string HeadlessGame::RunningModule() const {
  const CScriptObject* module = Game().GetRunningModule();
  return module != nullptr ? module->GetName() : "";
}

namespace {
// The core logs a request for a name that does not exist; the observers ask quietly.
std::string NameOf(const CGameCore& game, const char* (CCore::*name)() const) {
  if (!game.IsLevelCurrent()) return "";
  const char* text = (game.*name)();
  return text != nullptr ? text : "";
}
}  // namespace

std::string HeadlessGame::CurrentLevel() const { return NameOf(Game(), &CCore::GetCurLevelName); }
std::string HeadlessGame::CurrentDecor() const { return NameOf(Game(), &CCore::GetCurDecorName); }
std::string HeadlessGame::CurrentScene() const { return NameOf(Game(), &CCore::GetCurSceneName); }

// Evaluates by assigning to the script global "r", which overwrites any value a script kept there.
// Numbers print with six significant digits, so 8 gives "8"; strings come back in single quotes,
// and every other type reads as "nil".
std::string HeadlessGame::ScriptValue(const std::string& expression) const {
  CScriptManager& scripts = *Game().GetScriptManager();
  scripts.DoString(("r = " + expression).c_str());
  ::ScriptValue value;
  scripts.GetValueWithName("r", value);
  if (value.type == ::ScriptValue::Number) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value.number);
    return text;
  }
  return value.type == ::ScriptValue::String ? "'" + value.text + "'" : "nil";
}

}  // namespace gameboot
