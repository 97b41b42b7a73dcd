// The sample game played through its tours in every setting: each shot is
// compared with its reference picture under tests/data/playthrough/ (see
// ShotCheck.h for the reduction and the tolerance), and the software mode
// plays each tour twice into the same frames, bit for bit.
// ENGINE_UPDATE_REFERENCES=1 writes the references instead of comparing
// (scripts/update-references.sh); a failing shot leaves the frame seen and a
// difference picture under ENGINE_PLAYTHROUGH_OUTPUT and names them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "display/InputDispatch.h"
#include "tests/playthrough/PlayThrough.h"
#include "tests/playthrough/ShotCheck.h"

namespace playthrough {
namespace {

void CheckShot(const std::string& shot, const Picture& frame) {
  // Shots taken for a person to look at are not judged.
  if (TakingScreenshots()) return;
  const ShotFolders folders{TourFolder(), ENGINE_PLAYTHROUGH_OUTPUT};
  const char* update = std::getenv("ENGINE_UPDATE_REFERENCES");
  const std::string failure = update != nullptr && std::string(update) == "1" ? UpdateReference(folders, shot, frame)
                                                                             : JudgeShot(folders, shot, frame);
  if (!failure.empty()) ADD_FAILURE() << failure;
}

class Tours : public PlayThrough, public ::testing::WithParamInterface<std::tuple<std::string, Setting>> {};

TEST_P(Tours, ShowTheirReferenceFrames) {
  const auto& [name, setting] = GetParam();
  const Tour tour = LoadTour(name);
  ASSERT_FALSE(tour.steps.empty());
  Play(tour, setting, [&setting = setting](const std::string& shot, const Picture& frame) {
    CheckShot(setting.Name() + "/" + shot, frame);
  });
}

INSTANTIATE_TEST_SUITE_P(PlayThrough, Tours,
                         ::testing::Combine(::testing::ValuesIn(TourNames(TourFolder())),
                                            ::testing::ValuesIn(AllSettings())),
                         [](const ::testing::TestParamInfo<Tours::ParamType>& info) {
                           return std::get<0>(info.param) + "_" + std::get<1>(info.param).Name();
                         });

class TwiceTheSame : public PlayThrough, public ::testing::WithParamInterface<std::string> {};

TEST_P(TwiceTheSame, GivesTheSameFramesBitForBitInSoftware) {
  const Tour tour = LoadTour(GetParam());
  const Setting setting{false, 1};
  auto play = [&] {
    std::vector<std::pair<std::string, Picture>> shots;
    Play(tour, setting, [&](const std::string& shot, const Picture& frame) { shots.emplace_back(shot, frame); });
    return shots;
  };
  const auto first = play();
  Restart();
  MousePosition = {0, 0};
  const auto second = play();
  ASSERT_FALSE(first.empty()) << "the tour takes shots";
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_TRUE(first[i].second.pixels == second[i].second.pixels) << first[i].first;
  }
}

INSTANTIATE_TEST_SUITE_P(PlayThrough, TwiceTheSame, ::testing::ValuesIn(TourNames(TourFolder())));

// The dining room's 3D room drawn through the 3D device matches the software
// path's reference: a few 16x16 blocks of the textured floor, of the picture
// above the room, of the back wall, of the glass pane and of the table seen
// through it. Each block allows its own per-channel difference: the device
// modulates a texel by the lit vertex colour, the software path shades it by
// the light's level, at most 31/32, which the glass blended over the bright
// back wall carries a little further; the table's wood takes its lit shine
// on the device only. One process draws in one mode only, hence the
// reference.
class DiningRoom : public PlayThrough {};

TEST_F(DiningRoom, TheDeviceDrawsTheFloorAsTheSoftwarePathDoes) {
  Picture reference;
  std::string error;
  ASSERT_TRUE(ReadPng(TourFolder() / "software_640x480" / "dining-01-dining.png", reference, error)) << error;
  const Picture software = Reduce(reference, 8);
  Picture shot;
  Play(LoadTour("dining"), Setting{true, 0}, [&](const std::string& name, const Picture& frame) {
    if (name == "dining-01-dining") shot = frame;
  });
  const Picture hardware = Reduce(Reduce(shot, kReduction), 8);
  ASSERT_EQ(hardware.width, software.width);
  constexpr int kSame = 2 * kTolerance;
  constexpr int kLitWood = 5 * kTolerance;
  constexpr int kLitGlass = 3 * kTolerance;
  const struct {
    int x, y, tolerance;
  } blocks[] = {{20, 1, kSame},  {20, 22, kSame}, {12, 21, kSame}, {28, 21, kSame}, {20, 26, kSame},
                {14, 9, kSame},  {25, 9, kSame},  {20, 12, kLitGlass}, {19, 13, kSame}, {20, 15, kLitWood}};
  for (const auto& block : blocks) {
    const size_t at = size_t(block.y) * software.width + block.x;
    const uint32_t a = software.pixels[at];
    const uint32_t b = hardware.pixels[at];
    int worst = 0;
    for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    EXPECT_LE(worst, block.tolerance) << block.x << "," << block.y << std::hex << " software " << a << " hardware "
                                     << b;
  }
}

}  // namespace
}  // namespace playthrough
