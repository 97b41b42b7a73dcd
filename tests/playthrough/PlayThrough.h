#pragma once

// The sample game played through a tour (tests/data/playthrough/*.tour)
// headless with a fixed time step of 1/60 s (one movie period while a movie
// plays), in one setting: a render mode and a screen size. Each shot hands
// the frame last presented to the test.
//
// With ENGINE_TOUR_SHOTS set to a folder, every shot is also written there
// at full size; when a real screen can be reached (SDL_VIDEODRIVER not
// "dummy", as under xvfb-run) the frames are presented in a real window and
// read back from it. scripts/play-tour.sh runs the tours so.
#include <functional>
#include <ostream>
#include <string>

#include "tests/gameboot/HeadlessGame.h"
#include "tests/playthrough/Picture.h"
#include "tests/playthrough/Tour.h"

namespace plat {
class SdlDisplay;
}

namespace playthrough {

struct Setting {
  bool hardware = false;  // bUseHardware=1: the 3D device's software backend
  int resolution = 0;     // bScreenResolution: 0 640x480, 1 800x600, 2 1024x768
  // "software_800x600", "hardware_1024x768"
  std::string Name() const;
};
// How GoogleTest names a setting in its messages.
void PrintTo(const Setting& setting, std::ostream* out);

// The six settings every tour is played in.
const std::vector<Setting>& AllSettings();

// Where the tours and their references lie.
std::filesystem::path TourFolder();

// The tour of that name from the tour folder; a tour that cannot be read is
// a test failure and comes back empty.
Tour LoadTour(const std::string& name);

// Whether ENGINE_TOUR_SHOTS asks for screenshots for a person to look at.
bool TakingScreenshots();

class PlayThrough : public gameboot::HeadlessGame {
 protected:
  using ShotHandler = std::function<void(const std::string& shot, const Picture& frame)>;

  void SetUp() override;
  void TearDown() override;

  // Plays `tour` from a fresh start in `setting`; steps stop at the first
  // failure. Each shot is named "<tour>-<index>-<name>", counted in the
  // tour's order.
  void Play(const Tour& tour, const Setting& setting, const ShotHandler& onShot);

 private:
  void RunStep(const TourStep& step, const ShotHandler& onShot);
  double FrameStep() const;
  void RunFrame();
  void Wait(double seconds);
  void Settle();
  void MoveMouse(float x, float y, int dx, int dy);
  void ExpectEnd(int code, int line);
  void Shoot(const std::string& name, const ShotHandler& onShot);
  void UseWindowWhenPossible();
  void FocusWindow();

  int m_shots = 0;
  std::string m_settingName;
  std::string m_tourName;
  plat::SdlDisplay* m_window = nullptr;  // when the frames go to a real window
};

}  // namespace playthrough
