// Headless frames of a started game: the idle core (a title interface with
// nothing to draw, no level) and the sample game's title screen, beside a
// copy of one 800 x 600 frame of 16-bit pixels (what each frame presents).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "base/Processor.h"
#include "base/Task.h"
#include "display/DirectDraw.h"
#include "display/InputDispatch.h"
#include "files/BigFileWriter.h"
#include "files/TextTableWriter.h"
#include "game/GameCore.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/input/BufferedInput.h"
#include "platform/system/Messages.h"
#include "platform/system/Time.h"

namespace {

namespace fs = std::filesystem;

int64_t g_micros = 1000000;
double Clock() { return double(g_micros) / 1e6; }
uint32_t Milliseconds() { return uint32_t(g_micros / 1000); }

void AddText(CBigFileWriter& writer, const char* name, const std::string& text) {
  writer.AddFile(name, std::vector<uint8_t>(text.begin(), text.end()));
}

// A game whose interface runs a script that does nothing and draws no title.
void WriteIdleGame(const fs::path& data) {
  CBigFileWriter writer;
  AddText(writer, "Scp\\Global.scp", "GAME_STATE = 'started'\n");
  AddText(writer, "Scp\\Interface.scp",
          "INTERFACE = {}\nfunction INTERFACE.Initialize() end\n"
          "function INTERFACE.UnInitialize() end\nfunction INTERFACE.Update(t) return 1 end\n");
  CTextTableWriter texts;
  texts.Add(187, "Player 1");
  AddText(writer, "Txt\\TW9.bin", texts.ToBytes());
  fs::create_directories(data / "cd1");
  writer.Write(data / "cd1" / "cmn_cmn.bf", true);
  fs::create_directories(data / "cmn" / "cmn" / "INS");
  std::ofstream(data / "cmn" / "cmn" / "INS" / "Install.ins")
      << "AddBigFile(\"cmn_cmn.bf\",0,1)\nAddFile(\"Scp\\Global.scp\",0,1)\n"
         "AddFile(\"Scp\\Interface.scp\",0,1)\nAddFile(\"Txt\\TW9.bin\",0,1)\n";
}

// Boots a game from a fresh folder, runs the frames the benchmark asks for
// and tears everything down.
void RunGame(benchmark::State& state, bool sample) {
  const fs::path folder = fs::temp_directory_path() / ("bench-gameframe-" + std::to_string(getpid()));
  fs::remove_all(folder);
  const fs::path data = folder / "Datas";
  if (sample) {
    fs::create_directories(folder);
    fs::copy(ENGINE_SAMPLE_DATA, data, fs::copy_options::recursive);
  } else {
    WriteIdleGame(data);
  }
  std::ofstream(folder / "config.ini") << "[INSTALL]\nPATH=" << data.string()
                                       << "\n[OPTION]\nbScreenResolution=1\n";
  plat::SetExecutableDirForTests(folder);
  InstallDisplayBackends(std::make_unique<plat::HeadlessDisplay>(), std::make_unique<plat::HeadlessInput>());
  ResetInputState();
  CTask::ResetScheduler();
  SetClockSource(&Clock);
  plat::SetTimeMillisecondsForTests(&Milliseconds);
  plat::SetSleepEnabled(false);
  if (!StartGame()) {
    state.SkipWithError("the game did not start");
  } else {
    for (auto _ : state) {
      g_micros += 16667;
      CTask::StepAll();
    }
  }
  // Closing the window asks the program to quit; the next run starts afresh.
  CCore::SetInstance(nullptr);
  CTask::ResetScheduler();
  plat::ClearMessages();
  InstallDisplayBackends(nullptr, nullptr);
  SetClockSource(nullptr);
  plat::SetTimeMillisecondsForTests(nullptr);
  plat::SetExecutableDirForTests({});
  fs::remove_all(folder);
}

void BM_IdleCoreFrame(benchmark::State& state) { RunGame(state, false); }
void BM_SampleTitleFrame(benchmark::State& state) { RunGame(state, true); }

void BM_CopyOfOneFrame(benchmark::State& state) {
  std::vector<uint8_t> from(800 * 600 * 2, 1), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_IdleCoreFrame);
BENCHMARK(BM_SampleTitleFrame);
BENCHMARK(BM_CopyOfOneFrame);

}  // namespace
