// gen_sample_rooms: draws the sample game's three room pictures for one screen
// size: a wall, a floor and a door where each of the level's door zones
// lies. A picture of the screen's size is drawn unscaled, and the zones are
// screen pixels; so the house has one level and one set of pictures per
// screen size, the doors laid out on 640x480 and scaled to the screen.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tools/Jpeg.h"

namespace {

// The layout's own screen.
constexpr int kLayoutWidth = 640;
constexpr int kLayoutHeight = 480;

struct Colour {
  uint8_t r, g, b;
};

// A door's left and right x, in pixels of the layout's screen.
struct Door {
  int left, right;
};

struct Room {
  const char* name;  // the picture is the name and the screen's width, ".jpg"
  Colour wall, floor, door;
  std::vector<Door> doors;
};

// In pixels of the layout's screen.
constexpr int kDoorTop = 100;
constexpr int kDoorBottom = 400;
constexpr int kFloorTop = 360;

const Room kRooms[] = {
    {"Hall", {200, 180, 140}, {110, 80, 50}, {70, 40, 20}, {{400, 600}, {40, 240}}},
    {"Kitchen", {170, 200, 220}, {150, 150, 150}, {60, 60, 90}, {{40, 240}, {400, 600}}},
    {"Study", {120, 90, 110}, {70, 50, 40}, {40, 30, 30}, {{40, 150}, {400, 600}}},
};

// (x, y) in pixels of the layout's screen.
Colour PixelOf(const Room& room, int x, int y) {
  for (const Door& door : room.doors) {
    if (x >= door.left && x < door.right && y >= kDoorTop && y < kDoorBottom) return room.door;
  }
  return y >= kFloorTop ? room.floor : room.wall;
}

bool Draw(const Room& room, const std::string& folder, int width, int height) {
  std::vector<uint8_t> rgb;
  rgb.reserve(size_t(width) * size_t(height) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Colour c = PixelOf(room, x * kLayoutWidth / width, y * kLayoutHeight / height);
      rgb.insert(rgb.end(), {c.r, c.g, c.b});
    }
  }
  std::vector<uint8_t> jpeg;
  std::string error;
  const std::string path = folder + "/" + room.name + std::to_string(width) + ".jpg";
  if (!jpeg::Compress(rgb.data(), width, height, 90, jpeg, error)) {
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
  const int width = argc == 4 ? std::atoi(argv[2]) : 0;
  const int height = argc == 4 ? std::atoi(argv[3]) : 0;
  if (width < kLayoutWidth || height < kLayoutHeight || width > 4096 || height > 4096) {
    std::fputs("usage: gen_sample_rooms OUT_FOLDER WIDTH HEIGHT\n"
               "  writes HallWIDTH.jpg, KitchenWIDTH.jpg and StudyWIDTH.jpg there, for a screen of that size\n"
               "  (640x480 to 4096x4096)\n",
               stderr);
    return 2;
  }
  for (const Room& room : kRooms) {
    if (!Draw(room, argv[1], width, height)) return 1;
  }
  return 0;
}
