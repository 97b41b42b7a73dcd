#include "tests/playthrough/PlayThrough.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "display/DirectDraw.h"
#include "display/InputDispatch.h"
#include "platform/display/SdlDisplay.h"
#include "platform/system/Time.h"
#include "video/Movie.h"
#include "video/VideoItem.h"

namespace playthrough {
namespace {

constexpr double kStep = 1.0 / 60.0;
constexpr int kSettleFrames = 600;  // ten seconds: the intro lasts about three
constexpr int kEndFrames = 120;
const char* const kShotsVariable = "ENGINE_TOUR_SHOTS";

struct Size {
  int width, height;
};
constexpr Size kSizes[] = {{640, 480}, {800, 600}, {1024, 768}};

}  // namespace

std::string Setting::Name() const {
  const Size& size = kSizes[resolution];
  return std::string(hardware ? "hardware" : "software") + "_" + std::to_string(size.width) + "x" +
         std::to_string(size.height);
}

void PrintTo(const Setting& setting, std::ostream* out) { *out << setting.Name(); }

const std::vector<Setting>& AllSettings() {
  static const std::vector<Setting> settings = [] {
    std::vector<Setting> all;
    for (bool hardware : {false, true}) {
      for (int resolution = 0; resolution < 3; ++resolution) all.push_back({hardware, resolution});
    }
    return all;
  }();
  return settings;
}

std::filesystem::path TourFolder() { return std::filesystem::path(ENGINE_TEST_DATA) / "playthrough"; }

Tour LoadTour(const std::string& name) {
  Tour tour;
  std::string error;
  EXPECT_TRUE(ReadTour(TourFolder() / (name + ".tour"), tour, error)) << error;
  return tour;
}

bool TakingScreenshots() { return std::getenv(kShotsVariable) != nullptr; }

// Saves are named by the date and time they were made, which the save
// pages show: every run shows the same ones, written month first.
static std::time_t TourDate() { return 1772107200; }  // 26 February 2026, 12:00 UTC

void PlayThrough::SetUp() {
  HeadlessGame::SetUp();
  UseSampleGame();
  UseWindowWhenPossible();
  plat::SetWallClockForTests(&TourDate);
  setenv("TZ", "UTC", 1);
  setenv("LC_ALL", "C", 1);
  tzset();
}

void PlayThrough::TearDown() {
  plat::SetWallClockForTests(nullptr);
  HeadlessGame::TearDown();
}

// The frames go to a real window only for the tour's screenshots; the
// input stays the scripted one.
void PlayThrough::UseWindowWhenPossible() {
  if (!TakingScreenshots()) return;
  std::unique_ptr<plat::SdlDisplay> window = plat::SdlDisplay::Create();
  if (!window) {
    std::printf("play-through: no screen here, the frames stay headless\n");
    return;
  }
  std::printf("play-through: the frames go to a real window\n");
  auto input = std::make_unique<plat::HeadlessInput>();
  m_input = input.get();
  m_display = nullptr;
  m_window = window.get();
  InstallDisplayBackends(std::move(window), std::move(input));
  CDirectDraw::Driver(*CDirectDraw::DriverBegin());
}

// Without a window manager nothing gives the new window the keyboard, and
// the game takes no input before its window is active.
void PlayThrough::FocusWindow() {
  if (m_window == nullptr) return;
  for (int frame = 0; frame < 60 && (SDL_GetWindowFlags(m_window->Window()) & SDL_WINDOW_INPUT_FOCUS) == 0; ++frame) {
    SDL_SetWindowInputFocus(m_window->Window());
    SDL_Delay(10);
    RunFrames(1, 0);
  }
}

void PlayThrough::Play(const Tour& tour, const Setting& setting, const ShotHandler& onShot) {
  m_shots = 0;
  m_tourName = tour.name;
  m_settingName = setting.Name();
  std::string options = "bFullScreen=0\nbScreenResolution=" + std::to_string(setting.resolution) +
                        "\nbUseHardware=" + (setting.hardware ? "1" : "0") + "\n";
  for (const std::string& option : tour.options) options += option + "\n";
  WriteConfig(options);
  // Every tour starts without saved games, as the game's first start does.
  std::filesystem::remove_all(Folder() / "userdata");
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  FocusWindow();
  for (const TourStep& step : tour.steps) {
    if (Exited() && step.verb != "ends") {
      FAIL() << tour.name << ".tour:" << step.line << ": the game ended before this step, with " << *ExitCode();
    }
    RunStep(step, onShot);
    if (HasFatalFailure()) return;
  }
}

void PlayThrough::RunStep(const TourStep& step, const ShotHandler& onShot) {
  const std::vector<std::string>& words = step.words;
  if (step.verb == "wait") {
    Wait(std::atof(words[0].c_str()));
  } else if (step.verb == "settle") {
    Settle();
  } else if (step.verb == "key" || step.verb == "tap") {
    const auto key = uint8_t(ScanCodeOf(words[0]));
    PressKey(key);
    if (step.verb == "key") RunFrame();
    ReleaseKey(key);
    RunFrame();
  } else if (step.verb == "move") {
    const bool offset = words.size() == 4;
    MoveMouse(float(std::atof(words[0].c_str())), float(std::atof(words[1].c_str())),
              offset ? std::atoi(words[2].c_str()) : 0, offset ? std::atoi(words[3].c_str()) : 0);
  } else if (step.verb == "click" || step.verb == "rclick") {
    const int button = step.verb == "click" ? 0 : 1;
    m_input->PushButton(button, true);
    RunFrame();
    m_input->PushButton(button, false);
    RunFrame();
  } else if (step.verb == "press" || step.verb == "release") {
    m_input->PushButton(0, step.verb == "press");
    RunFrame();
  } else if (step.verb == "shot") {
    Shoot(words[0], onShot);
  } else if (step.verb == "ends") {
    ExpectEnd(std::atoi(words[0].c_str()), step.line);
  }
}

// A movie shows a new picture at each frame the game waits for: while one
// plays, a frame lasts one of its periods, so that the game never waits
// for a picture the movie's sound has not reached.
double PlayThrough::FrameStep() const {
  const CVideoItem* video = Game().GetVideoItem();
  const CMovie* movie = video != nullptr ? video->GetMovie() : nullptr;
  return movie != nullptr && movie->GetFps() > 0 ? 1.0 / movie->GetFps() : kStep;
}

void PlayThrough::RunFrame() { RunFrames(1, FrameStep()); }

void PlayThrough::Wait(double seconds) {
  // Whole microseconds, as the clock counts, so that no rounding adds a frame.
  int64_t left = std::llround(seconds * 1e6);
  while (left > 0 && !Exited()) {
    left -= std::llround(FrameStep() * 1e6);
    RunFrame();
  }
}

// A click or a key starts a dissolve or a movie's end a frame later: one
// frame runs before the first look.
void PlayThrough::Settle() {
  RunFrame();
  for (int frame = 0; frame < kSettleFrames && !Exited(); ++frame) {
    if (Game().GetVideoItem() == nullptr && !Game().IsTransitionRunning()) return;
    RunFrame();
  }
}

void PlayThrough::MoveMouse(float x, float y, int dx, int dy) {
  const CGameCore& game = Game();
  m_input->PushMotion(int(x * float(game.GetScreenWidth())) + dx - MousePosition.x,
                      int(y * float(game.GetScreenHeight())) + dy - MousePosition.y);
  RunFrame();
}

void PlayThrough::ExpectEnd(int code, int line) {
  for (int frame = 0; frame < kEndFrames && !Exited(); ++frame) RunFrame();
  ASSERT_TRUE(Exited()) << m_tourName << ".tour:" << line << ": the game did not end";
  EXPECT_EQ(*ExitCode(), code) << m_tourName << ".tour:" << line;
}

void PlayThrough::Shoot(const std::string& name, const ShotHandler& onShot) {
  Picture frame;
  ASSERT_TRUE(DisplayBackend().ReadFrame(frame)) << "no frame presented before the shot " << name;
  char index[12];
  std::snprintf(index, sizeof index, "%02d", ++m_shots);
  const std::string shot = m_tourName + "-" + index + "-" + name;
  if (const char* folder = std::getenv(kShotsVariable)) {
    std::string error;
    EXPECT_TRUE(WritePng(std::filesystem::path(folder) / m_settingName / (shot + ".png"), frame, error)) << error;
  }
  onShot(shot, frame);
}

}  // namespace playthrough
