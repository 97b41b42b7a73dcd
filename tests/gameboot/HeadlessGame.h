#pragma once

// A headless game for tests: a data folder made in the test (or the sample
// game's), config.ini beside a pretend executable, headless display and
// input, a clock stepped by hand, frames run through the scheduler as the
// main loop runs them, input pushed or replayed, and what the game did read
// back: log lines, flips, the presented frame's hash, the module stack and
// the current level, decor and scene, game time, the exit code.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/GameCore.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/input/BufferedInput.h"
#include "platform/system/DebugOutput.h"
#include "tests/TestFolder.h"
#include "tests/display/HeadlessDisplayFixture.h"

namespace gameboot {

// A person's click holds the button some 80 ms: five frames at 60 a second,
// the press and the release in frames of their own.
constexpr int kClickHoldFrames = 5;

class HeadlessGame : public HeadlessDisplayFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // ---- The data folder ----
  // config.ini beside the executable: [INSTALL] PATH is the data folder,
  // then `options` ("key=value" lines of [OPTION]).
  void WriteConfig(const std::string& options = "");
  // A file of the game's common archive (name as the engine asks for it).
  void AddGameFile(const std::string& name, const std::string& bytes);
  // A text table of the given texts, in the table's file format.
  static std::string TextTable(const std::map<uint32_t, std::string>& texts);
  // A file of disc 2's common archive, which is not installed: the archive
  // lies in DiscFolder()/datas/, read once the disc has been found.
  void AddDiscFile(const std::string& name, const std::string& bytes);
  std::filesystem::path DiscFolder() const { return m_folder->Path() / "disc2"; }
  // Writes the archive, and a list file naming every file added.
  void BuildDataFolder();
  // The sample game's data folder, as the build made it, copied here.
  void UseSampleGame();
  const std::filesystem::path& DataFolder() const { return m_dataFolder; }
  const std::filesystem::path& Folder() const { return m_folder->Path(); }
  // The user's data folder of the game: the players' profiles and saves.
  std::filesystem::path UserDataFolder() const { return m_folder->Path() / "userdata"; }
  std::filesystem::path ProfileFolder(const std::string& profile) const {
    return UserDataFolder() / "Users" / profile;
  }

  // ---- Running ----
  // The game's start routine with the game's hooks; false when it failed.
  bool Boot(CGameCore* game = nullptr);
  // The game's start hook as the application frame runs it; the exit code
  // when it ended the program.
  std::optional<int> RunStartHook();
  // Ends the game as a new process would find it: no core, no tasks, no
  // pending messages or input; the data folder and config.ini stay.
  void Restart();
  // Advances the clock by `seconds` and runs one pass of the main loop, `n` times.
  // Stops at the program's end (Exited()).
  void RunFrames(int n, double seconds = 1.0 / 60.0);
  void AdvanceClock(double seconds);
  // Runs frames of 1/60 s until no screen transition runs (five seconds at
  // most): the game's start and every change of scene dissolve, and
  // meanwhile no item event goes out and the mouse buttons stand still.
  void FinishTransition();
  // Moves the mouse to (x, y), fractions of the screen, and clicks the left
  // button there as a person does.
  void ClickAt(float x, float y);
  void PressKey(uint8_t scanCode);
  void ReleaseKey(uint8_t scanCode);
  void Deactivate();
  void Activate();

  // ---- Observers ----
  CGameCore& Game() const;
  bool Logged(const std::string& fragment) const;
  const std::vector<std::string>& LogLines() const;
  int FlipCount() const { return m_display->FlipCount(); }
  // FNV-1a of the last presented frame's pixels.
  uint64_t FrameHash() const;
  int GameTime() const;
  size_t ModuleStackSize() const;
  std::string RunningModule() const;
  std::string CurrentLevel() const;
  std::string CurrentDecor() const;
  std::string CurrentScene() const;
  // A global of the scripts as Lua writes it ("'title'", "12", "nil").
  std::string ScriptValue(const std::string& expression) const;
  // The stereo samples the game's sound mixed since the last call.
  std::vector<int16_t> TakeSound();
  bool Exited() const { return m_exitCode.has_value(); }
  std::optional<int> ExitCode() const { return m_exitCode; }


 private:
  std::unique_ptr<TestFolder> m_folder;
  std::filesystem::path m_dataFolder;
  std::map<std::string, std::string> m_files;
  std::map<std::string, std::string> m_discFiles;
  std::optional<int> m_exitCode;
  plat::DebugSink m_previousSink = nullptr;
  plat::CNullAudioDevice* m_soundDevice = nullptr;
};

// The sample game as the build makes it, with a plain config.ini that
// leaves its intro movie out: the game starts at its title screen.
class SampleGame : public HeadlessGame {
 protected:
  void SetUp() override {
    HeadlessGame::SetUp();
    UseSampleGame();
    WriteConfig("bIntro=0\n");
  }
};

// The sample game with its intro movie.
class SampleGameIntro : public HeadlessGame {
 protected:
  void SetUp() override {
    HeadlessGame::SetUp();
    UseSampleGame();
    WriteConfig();
  }
};

}  // namespace gameboot
