// jp6tool: builds JP6 panorama pictures from six face JPEGs, splits them
// back, and draws a labelled test cube.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "panorama/Jp6Format.h"
#include "platform/system/WholeFile.h"
#include "tools/Jpeg.h"
#include "tools/ToolMain.h"

namespace {

const char kUsage[] =
    "usage: jp6tool build OUT.jp6 F0.jpg F1.jpg F2.jpg F3.jpg F4.jpg F5.jpg\n"
    "           the six faces in cube order: 0 = +z (ahead), 1 = -z (behind), 2 = -y (up),\n"
    "           3 = +y (down), 4 = -x (left), 5 = +x (right); all of one size\n"
    "       jp6tool split IN.jp6 PREFIX\n"
    "           writes PREFIX0.jpg .. PREFIX5.jpg in cube order\n"
    "       jp6tool grid OUT.jp6 SIZE\n"
    "           a test cube of SIZE x SIZE faces: each face its own colour, a grid of 8 x 8\n"
    "           squares, its number in the middle and a bar along its top edge\n";

using tool::Fail;

// Failure leaves by the exception that Fail throws, so callers use the result without a check.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::string error;
  const auto bytes = plat::ReadWholeFile(path, &error);
  if (!bytes) Fail(path + ": " + error);
  return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

// One check after the write covers a failed open as well, since writing to a stream that did not
// open does nothing and leaves it failed.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) Fail(path + ": cannot write");
}

// The faces go into the panorama as the JPEG bytes that were read, with no second compression.
// Each is decoded only to prove that it is whole and to learn its size; the pixels are then
// dropped.
void Build(const std::string& out, const char* const* faceFiles) {
  std::array<std::vector<uint8_t>, Jp6::kFaceCount> faces;
  int width = 0, height = 0;
  for (int k = 0; k < Jp6::kFaceCount; ++k) {
    faces[size_t(k)] = ReadFile(faceFiles[k]);
    std::vector<uint8_t> rgb;
    std::string error;
    int w = 0, h = 0;
    if (!jpeg::Decompress(faces[size_t(k)].data(), faces[size_t(k)].size(), w, h, rgb, error))
      Fail(std::string(faceFiles[k]) + ": " + error);
    // The first face has nothing to be compared with and sets the size for the other five.
    if (k > 0 && (w != width || h != height)) Fail(std::string(faceFiles[k]) + ": not the size of the first face");
    width = w;
    height = h;
  }
  // The sizes are passed on as 16-bit numbers: a width of 65536 would turn into 0 in the cast
  // below.
  if (width > 0xFFFF || height > 0xFFFF) Fail("faces too large");
  WriteFile(out, Jp6::Build(faces, uint16_t(width), uint16_t(height)));
}

void Split(const std::string& in, const std::string& prefix) {
  const std::vector<uint8_t> file = ReadFile(in);
  std::array<std::vector<uint8_t>, Jp6::kFaceCount> faces;
  if (!Jp6::SplitFaces(file.data(), file.size(), faces)) Fail(in + ": not a readable JP6 picture");
  // The face number follows the prefix directly, so "out/f" gives out/f0.jpg to out/f5.jpg.
  for (int k = 0; k < Jp6::kFaceCount; ++k) WriteFile(prefix + std::to_string(k) + ".jpg", faces[size_t(k)]);
}

// Digits 0-5 as 3 x 5 blocks, top row first.
constexpr const char* kDigits[6] = {"111101101101111", "010110010010111", "111001111100111",
                                    "111001111001111", "101101111001001", "111100111001111"};

// Paints x0 up to but not including x1, and y0 to y1 likewise, cut to the picture so that callers
// may reach past its edge. At size 257 the last grid line starts at 256 and is 2 wide; only its
// first column is drawn.
void Fill(std::vector<uint8_t>& rgb, int size, int x0, int y0, int x1, int y1, const uint8_t* colour) {
  for (int y = std::max(y0, 0); y < std::min(y1, size); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, size); ++x) std::memcpy(&rgb[(size_t(y) * size + x) * 3], colour, 3);
}

// Paints in layers, each covering the one before: ground colour, grid lines, top bar, digit.
std::vector<uint8_t> GridFace(int face, int size) {
  static const uint8_t kColours[6][3] = {{200, 60, 60}, {60, 160, 60}, {60, 90, 200},
                                         {200, 180, 50}, {170, 70, 190}, {50, 170, 180}};
  static const uint8_t kLine[3] = {240, 240, 240}, kInk[3] = {20, 20, 20};
  std::vector<uint8_t> rgb(size_t(size) * size * 3);
  Fill(rgb, size, 0, 0, size, size, kColours[face]);
  // The lower bound of 1 keeps lines visible below size 128, and a cell of 0 would never advance
  // the loop. Size 100 gives cells of 12 pixels and a ninth strip of 4.
  const int cell = std::max(size / 8, 1), line = std::max(size / 128, 1);
  for (int at = 0; at < size; at += cell) {
    Fill(rgb, size, at, 0, at + line, size, kLine);
    Fill(rgb, size, 0, at, size, at + line, kLine);
  }
  Fill(rgb, size, 0, 0, size, cell / 2, kInk);  // the top edge
  // The digit is 3 blocks wide and 5 high, centred on the face. At size 512 a block is 32 pixels,
  // so it spans x 208 to 304 and y 176 to 336.
  const int block = std::max(size / 16, 1), left = size / 2 - 3 * block / 2, top = size / 2 - 5 * block / 2;
  for (int row = 0; row < 5; ++row)
    for (int column = 0; column < 3; ++column)
      if (kDigits[face][row * 3 + column] == '1')
        Fill(rgb, size, left + column * block, top + row * block, left + (column + 1) * block,
             top + (row + 1) * block, kInk);
  return rgb;
}

void Grid(const std::string& out, int size) {
  // Text that is not a number comes out of atoi as 0 and is refused here too. Code 2 marks it as a
  // command line mistake.
  if (size < 16 || size > 4096) Fail("SIZE must be 16 to 4096", 2);
  std::array<std::vector<uint8_t>, Jp6::kFaceCount> faces;
  for (int k = 0; k < Jp6::kFaceCount; ++k) {
    std::string error;
    if (!jpeg::Compress(GridFace(k, size).data(), size, size, 90, faces[size_t(k)], error)) Fail(error);
  }
  WriteFile(out, Jp6::Build(faces, uint16_t(size), uint16_t(size)));
}

}  // namespace

int main(int argc, char** argv) {
  return tool::Main("jp6tool", kUsage, argc, argv, [argv](const std::vector<std::string>& args) {
    // The work functions return nothing, so the comma supplies exit code 0, and failures reach
    // tool::Main as exceptions. Build's 8 arguments are the command, the output and six faces,
    // which start at argv[3].
    if (args[0] == "build" && args.size() == 8) return Build(args[1], argv + 3), 0;
    if (args[0] == "split" && args.size() == 3) return Split(args[1], args[2]), 0;
    if (args[0] == "grid" && args.size() == 3) return Grid(args[1], std::atoi(args[2].c_str())), 0;
    return -1;
  });
}
