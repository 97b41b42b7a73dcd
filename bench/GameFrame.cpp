// Headless frames of a started game: the idle core (a title interface with
// nothing to draw, no level), the sample game's title screen and its
// panorama room with either renderer at 640x480, 800x600 and 1024x768
// (the argument is bScreenResolution), and its workshop carrying 16 objects
// with one in hand with either renderer at 800x600, its dining room (the
// house's 3D room over a picture) drawn by the software renderer at 800x600,
// beside a copy of one 800 x 600 frame of 16-bit pixels (what each frame
// presents). The intro movie is off and the title's opening dissolve is
// over before the timing, so each times the steady frames of the screen it
// is named after; a screen drawn by both renderers is timed over the same
// number of frames in each.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/Processor.h"
#include "base/ScanCodes.h"
#include "base/Task.h"
#include "display/DirectDraw.h"
#include "display/InputDispatch.h"
#include "files/BigFileWriter.h"
#include "files/TextTableWriter.h"
#include "game/GameCore.h"
#include "game/WorkshopStore.h"
#include "script/ScriptObject.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/input/BufferedInput.h"
#include "platform/system/Messages.h"
#include "platform/system/Paths.h"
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

// The screen a benchmark times, and the renderer it is drawn with.
enum class Screen { kIdle, kTitle, kPanoramaRoom, kWorkshop, kDiningRoom };

plat::HeadlessInput* g_input = nullptr;

void StepFrames(int count) {
  for (int i = 0; i < count; ++i) {
    g_micros += 16667;
    CTask::StepAll();
  }
}

void FinishTransition() {
  for (int frame = 0; frame < 300 && GetCore()->IsTransitionRunning(); ++frame) StepFrames(1);
}

void ClickAt(int x, int y, int button = 0) {
  g_input->PushMotion(x - MousePosition.x, y - MousePosition.y);
  StepFrames(2);
  g_input->PushButton(button, true);
  StepFrames(1);
  g_input->PushButton(button, false);
  StepFrames(3);
  FinishTransition();
}

// From the title screen into the hall with Return, as a player would.
void EnterTheHall() {
  StepFrames(2);
  FinishTransition();
  g_input->PushKey(kScanReturn, true);
  StepFrames(1);
  g_input->PushKey(kScanReturn, false);
  StepFrames(4);
  FinishTransition();
}

bool SettleOnTheTitle() {
  StepFrames(2);
  FinishTransition();
  return !GetCore()->IsTransitionRunning();
}

// Through the hall's left door into the panorama room.
bool WalkToThePanoramaRoom() {
  EnterTheHall();
  ClickAt(100, 250);
  g_input->PushMotion(320 - MousePosition.x, 240 - MousePosition.y);
  StepFrames(2);
  const char* scene = GetCore()->GetCurSceneName();
  return scene != nullptr && std::string(scene) == "Warp_1";
}

// D in the hall leads into the dining room.
bool WalkToTheDiningRoom() {
  EnterTheHall();
  g_input->PushKey(kScanD, true);
  StepFrames(1);
  g_input->PushKey(kScanD, false);
  StepFrames(4);
  FinishTransition();
  const char* scene = GetCore()->GetCurSceneName();
  return scene != nullptr && std::string(scene) == "Dining";
}

// The right button opens the workshop in the hall; its store then carries
// 16 objects (twelve on the page shown, four in the hand pile) and the top
// of the pile goes into the hand, whose description the screen writes
// every frame.
bool OpenStockedWorkshop() {
  const char* const objects[] = {"CagePercee", "Osier", "CageReparee", "NoixDeCoco",
                                 "Couteau", "NoixDeCocoEpluchee", "FibresDeCoco"};
  EnterTheHall();
  ClickAt(400, 300, 1);
  StepFrames(2);
  workshop::WorkshopState& store = workshop::GetWorkshopState();
  for (int i = 0; i < 12; ++i) store.pages[size_t(store.currentPage)][{i % 7, i / 7}] = {objects[i % 7], -1, 0};
  workshop::StoreChanged();
  ClickAt(725, 80);  // the top of the pile
  const CScriptObject* module = GetCore()->GetRunningModule();
  return module != nullptr && module->GetName() == "Atelier" && workshop::GetHeldSprite() != nullptr &&
         workshop::GetHandPile().size() == 3;
}

// Boots a game from a fresh folder, runs the frames the benchmark asks for
// and tears everything down.
void RunGame(benchmark::State& state, Screen screen, bool hardware, int resolution = 1) {
  const bool sample = screen != Screen::kIdle;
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
                                       << "\n[OPTION]\nbScreenResolution=" << resolution
                                       << "\nbIntro=0\nbUseHardware="
                                       << (hardware ? 1 : 0) << "\n";
  plat::SetExecutableDirForTests(folder);
  // The player's own profiles, saves and lock stay out of it.
  plat::SetUserDataDirForTests(folder / "userdata");
  auto input = std::make_unique<plat::HeadlessInput>();
  g_input = input.get();
  InstallDisplayBackends(std::make_unique<plat::HeadlessDisplay>(), std::move(input));
  ResetInputState();
  CTask::ResetScheduler();
  SetClockSource(&Clock);
  plat::SetTimeMillisecondsForTests(&Milliseconds);
  plat::SetSleepEnabled(false);
  if (!StartGame()) {
    state.SkipWithError("the game did not start");
  } else if (screen == Screen::kTitle && !SettleOnTheTitle()) {
    state.SkipWithError("the title's dissolve did not end");
  } else if (screen == Screen::kPanoramaRoom && !WalkToThePanoramaRoom()) {
    state.SkipWithError("the panorama room was not reached");
  } else if (screen == Screen::kDiningRoom && !WalkToTheDiningRoom()) {
    state.SkipWithError("the dining room was not reached");
  } else if (screen == Screen::kWorkshop && !OpenStockedWorkshop()) {
    state.SkipWithError("the workshop was not stocked");
  } else {
    for (auto _ : state) StepFrames(1);
  }
  // Closing the window asks the program to quit; the next run starts afresh.
  CCore::SetInstance(nullptr);
  CTask::ResetScheduler();
  plat::ClearMessages();
  InstallDisplayBackends(nullptr, nullptr);
  g_input = nullptr;
  SetClockSource(nullptr);
  plat::SetTimeMillisecondsForTests(nullptr);
  plat::SetExecutableDirForTests({});
  plat::SetUserDataDirForTests({});
  fs::remove_all(folder);
}

void BM_IdleCoreFrame(benchmark::State& state) { RunGame(state, Screen::kIdle, false); }
void BM_SampleTitleFrame(benchmark::State& state) {
  RunGame(state, Screen::kTitle, false, static_cast<int>(state.range(0)));
}
void BM_SampleTitleFrameHardware(benchmark::State& state) {
  RunGame(state, Screen::kTitle, true, static_cast<int>(state.range(0)));
}
void BM_PanoramaRoomFrame(benchmark::State& state) {
  RunGame(state, Screen::kPanoramaRoom, false, static_cast<int>(state.range(0)));
}
void BM_PanoramaRoomFrameHardware(benchmark::State& state) {
  RunGame(state, Screen::kPanoramaRoom, true, static_cast<int>(state.range(0)));
}
void BM_WorkshopFrame(benchmark::State& state) { RunGame(state, Screen::kWorkshop, false); }
void BM_WorkshopFrameHardware(benchmark::State& state) { RunGame(state, Screen::kWorkshop, true); }
void BM_DiningRoomFrame(benchmark::State& state) { RunGame(state, Screen::kDiningRoom, false); }

void BM_CopyOfOneFrame(benchmark::State& state) {
  std::vector<uint8_t> from(800 * 600 * 2, 1), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_IdleCoreFrame);
// Enough frames to time either renderer, the same for both.
constexpr int kComparedFrames = 200;
BENCHMARK(BM_SampleTitleFrame)->DenseRange(0, 2)->Iterations(kComparedFrames);
BENCHMARK(BM_SampleTitleFrameHardware)->DenseRange(0, 2)->Iterations(kComparedFrames);
BENCHMARK(BM_PanoramaRoomFrame)->DenseRange(0, 2)->Iterations(kComparedFrames);
BENCHMARK(BM_PanoramaRoomFrameHardware)->DenseRange(0, 2)->Iterations(kComparedFrames);
BENCHMARK(BM_WorkshopFrame)->Iterations(kComparedFrames);
BENCHMARK(BM_WorkshopFrameHardware)->Iterations(kComparedFrames);
BENCHMARK(BM_DiningRoomFrame);
BENCHMARK(BM_CopyOfOneFrame);

}  // namespace
