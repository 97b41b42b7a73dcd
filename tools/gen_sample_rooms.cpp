// gen_sample_rooms: draws the sample game's two room pictures: a wall, a
// floor and a door where the level's door zone lies. Pictures are made for
// the interface's 1024x768 design size and scaled to the screen; the zones
// of data/Lvl/Sample.txt are pixels of the game's 640x480 screen.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/Jpeg.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// Design pixels per screen pixel.
constexpr double kScale = 1024.0 / 640.0;

struct Colour {
  uint8_t r, g, b;
};

struct Room {
  const char* file;
  Colour wall, floor, door;
  int doorLeft, doorRight;  // the door zone's x, in screen pixels
};

// In screen pixels, as the zones are.
constexpr int kDoorTop = 100;
constexpr int kDoorBottom = 400;
constexpr int kFloorTop = 360;

const Room kRooms[] = {
    {"Hall.jpg", {200, 180, 140}, {110, 80, 50}, {70, 40, 20}, 400, 600},
    {"Kitchen.jpg", {170, 200, 220}, {150, 150, 150}, {60, 60, 90}, 40, 240},
};

Colour PixelOf(const Room& room, int designX, int designY) {
  const int x = int(designX / kScale);
  const int y = int(designY / kScale);
  if (x >= room.doorLeft && x < room.doorRight && y >= kDoorTop && y < kDoorBottom) return room.door;
  return y >= kFloorTop ? room.floor : room.wall;
}

bool Draw(const Room& room, const std::string& folder) {
  std::vector<uint8_t> rgb;
  rgb.reserve(size_t(kWidth) * kHeight * 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Colour c = PixelOf(room, x, y);
      rgb.insert(rgb.end(), {c.r, c.g, c.b});
    }
  }
  std::vector<uint8_t> jpeg;
  std::string error;
  const std::string path = folder + "/" + room.file;
  if (!jpeg::Compress(rgb.data(), kWidth, kHeight, 90, jpeg, error)) {
    std::fprintf(stderr, "gen_sample_rooms: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out.write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size())) || !out.flush()) {
    std::fprintf(stderr, "gen_sample_rooms: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: gen_sample_rooms OUT_FOLDER\n  writes Hall.jpg and Kitchen.jpg there\n", stderr);
    return 2;
  }
  for (const Room& room : kRooms) {
    if (!Draw(room, argv[1])) return 1;
  }
  return 0;
}
