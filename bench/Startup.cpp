// The sample game's start-up, headless with the intro movie off, to its first
// presented frame: what the player waits for beyond the start hook's
// one-second pause. Each run starts a fresh process (a fork of this one,
// which never starts the game itself), so that every run pays for its own
// first touch of memory, its caches and its decoding, as a launch does; the
// child runs what the start hook runs after its pause (the game's start and
// the main loop) on the display the game would choose, and ends as that
// display shows its first frame. Beside it, as references: a process that
// ends at once, and reading the bytes of every file of the sample data.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/Task.h"
#include "display/DirectDraw.h"
#include "game/GameCore.h"
#include "platform/display/Display.h"
#include "platform/input/Input.h"
#include "platform/system/Allocator.h"
#include "platform/system/Paths.h"
#include "platform/system/Time.h"

namespace {

namespace fs = std::filesystem;

// Exit codes of the child.
constexpr int kShown = 0;
constexpr int kNotStarted = 2;
constexpr int kLoopEnded = 3;

// The display the game would choose, which ends the process once a frame
// has been shown on it.
class FirstFrameDisplay : public plat::IDisplay {
 public:
  explicit FirstFrameDisplay(std::unique_ptr<plat::IDisplay> display) : m_display(std::move(display)) {}

  bool IsHeadless() const override { return m_display->IsHeadless(); }
  plat::DisplayMode DesktopMode() const override { return m_display->DesktopMode(); }
  std::vector<plat::DisplayMode> Modes() const override { return m_display->Modes(); }
  bool Open(const plat::WindowShape& shape) override { return m_display->Open(shape); }
  void Close() override { m_display->Close(); }
  bool IsOpen() const override { return m_display->IsOpen(); }
  void SetTitle(const std::string& title) override { m_display->SetTitle(title); }
  void SetVSync(bool vsync) override { m_display->SetVSync(vsync); }
  plat::PresentResult Present(const plat::Frame& frame) override {
    const plat::PresentResult result = m_display->Present(frame);
    if (result == plat::PresentResult::Shown) _exit(kShown);
    return result;
  }
  bool Restore() override { return m_display->Restore(); }
  bool ReadFrame(plat::FrameImage& image) override { return m_display->ReadFrame(image); }
  void WaitForRefresh() override { m_display->WaitForRefresh(); }

 protected:
  std::optional<plat::DisplayEvent> NextEvent() override { return m_display->PollEvent(); }

 private:
  std::unique_ptr<plat::IDisplay> m_display;
};

// The sample game in a folder of its own, with the player's first
// config.ini but the intro movie off.
class SampleFolder {
 public:
  SampleFolder() : m_folder(fs::temp_directory_path() / ("bench-startup-" + std::to_string(getpid()))) {
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    fs::copy(ENGINE_SAMPLE_DATA, Data(), fs::copy_options::recursive);
    std::ofstream(m_folder / "config.ini") << "[INSTALL]\nPATH=" << Data().string()
                                           << "\n[OPTION]\nLOC=US\nbFullScreen=0\nbScreenResolution=1\nLOG=0\n"
                                              "bIntro=0\n";
    plat::SetExecutableDirForTests(m_folder);
    plat::SetUserDataDirForTests(m_folder / "userdata");
  }
  ~SampleFolder() {
    plat::SetExecutableDirForTests({});
    plat::SetUserDataDirForTests({});
    fs::remove_all(m_folder);
  }
  SampleFolder(const SampleFolder&) = delete;
  SampleFolder& operator=(const SampleFolder&) = delete;

  fs::path Data() const { return m_folder / "Datas"; }

 private:
  fs::path m_folder;
};

[[noreturn]] void StartToFirstFrame() {
  plat::KeepFreedMemoryForReuse();
  auto display = std::make_unique<FirstFrameDisplay>(plat::CreateDisplay());
  const bool headless = display->IsHeadless();
  InstallDisplayBackends(std::move(display), plat::CreateInput(headless));
  if (!StartGame()) _exit(kNotStarted);
  CTask::RunAll();
  _exit(kLoopEnded);
}

// What the children used, summed over the runs: on a busy machine their
// processor time and page faults say more than the wall time.
struct ChildUse {
  double cpuSeconds = 0;
  double pageFaults = 0;

  void Report(benchmark::State& state) const {
    using Counter = benchmark::Counter;
    state.counters["child_cpu_ms"] = Counter(cpuSeconds * 1e3, Counter::kAvgIterations);
    state.counters["child_faults"] = Counter(pageFaults, Counter::kAvgIterations);
  }
};

double Seconds(const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; }

// Runs `child` in a forked process and gives its exit code.
template <typename Child>
int RunInChild(Child child, ChildUse& use) {
  const pid_t pid = fork();
  if (pid == 0) child();
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return -1;
  use.cpuSeconds += Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  use.pageFaults += double(usage.ru_minflt + usage.ru_majflt);
  return WEXITSTATUS(status);
}

// The folder, made once and started in once untimed: a player's later
// starts find the settings and the profile that the first one wrote.
const SampleFolder& StartedSample() {
  static const SampleFolder* const folder = [] {
    static const SampleFolder made;
    ChildUse ignored;
    RunInChild(&StartToFirstFrame, ignored);
    return &made;
  }();
  return *folder;
}

void BM_StartToFirstFrame(benchmark::State& state) {
  StartedSample();
  ChildUse use;
  for (auto _ : state) {
    const int code = RunInChild(&StartToFirstFrame, use);
    if (code != kShown) {
      state.SkipWithError(code == kNotStarted ? "the game did not start" : "no frame was shown");
      break;
    }
  }
  use.Report(state);
}

void BM_ProcessStart(benchmark::State& state) {
  ChildUse use;
  for (auto _ : state) RunInChild([] { _exit(0); }, use);
  use.Report(state);
}

void BM_ReadSampleData(benchmark::State& state) {
  const SampleFolder& folder = StartedSample();
  std::vector<char> bytes;
  for (auto _ : state) {
    size_t total = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder.Data())) {
      if (!entry.is_regular_file()) continue;
      std::ifstream file(entry.path(), std::ios::binary);
      bytes.resize(entry.file_size());
      file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      total += bytes.size();
    }
    benchmark::DoNotOptimize(total);
  }
}

BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProcessStart)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadSampleData)->Unit(benchmark::kMillisecond);

}  // namespace
