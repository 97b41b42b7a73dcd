// sprtool: makes sprite (.spr) and sprite-world (.SPW) files from PNG or TGA
// pictures and lists their frames.

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "display/Blit.h"
#include "display/PixelFormat.h"
#include "display/Surface.h"
#include "platform/sprite/SpriteBlock.h"
#include "platform/sprite/SpriteLibrary.h"
#include "platform/sprite/SpriteMemoryFiles.h"
#include "platform/sprite/SpriteWriter.h"
#include "platform/system/WholeFile.h"
#include "render3d/Tga.h"
#include "tools/PictureSize.h"
#include "tools/ToolMain.h"

namespace {

namespace fs = std::filesystem;

// Turns pictures into sprite files and prints what such files hold. The two makers first collect
// the whole command line through CArguments, then load each picture with ReadPiece, which brings
// PNG and TGA to the same 32-bit pixels and clears the key colour. The frames then go to the
// sprite writer, and its bytes to disk. List goes the other way, through the sprite loader and a
// view of the loaded block. Errors leave through Fail, which the code relies on not to return;
// faults in the command line pass it a 2.
const char kUsage[] =
    "usage: sprtool spr OUT.spr [--key RRGGBB] --frame X Y PICTURE [--frame X Y PICTURE ...]\n"
    "           one frame per --frame, in order; (X, Y) is its export offset: where its top-left\n"
    "           pixel is drawn relative to the sprite's position\n"
    "       sprtool spw OUT.SPW --face-size N [--key RRGGBB] --piece FRAME FACE X Y PICTURE ...\n"
    "           each --piece puts a picture on cube face FACE (0-5) of frame FRAME (from 0), its\n"
    "           top-left pixel at (X, Y) in the pixels of a face of N x N; frames without a piece\n"
    "           are empty\n"
    "       sprtool list FILE\n"
    "           prints the kind, the frame count and each frame's pieces\n"
    "   PICTURE is a PNG (.png) or TGA (.tga) file of 1 to 4096 pixels on a side. Pixels with\n"
    "   alpha below 128 are transparent; pictures without alpha are opaque, except pixels of the\n"
    "   --key colour. All frames share one palette of 256 colours (more colours are reduced to\n"
    "   256).\n";

using tool::Fail;

// Wider than any screen or panorama face the engine draws.
constexpr int kLargestPiece = 4096;

// Why a piece cannot have this size, or nothing.
std::string PieceSizeProblem(int width, int height) {
  // An empty text means the size is fine, and callers test for that. Both limits are included:
  // 4096 x 4096 passes, 0 x 16 does not.
  if (width >= 1 && height >= 1 && width <= kLargestPiece && height <= kLargestPiece) return {};
  return "a piece of " + std::to_string(width) + " x " + std::to_string(height) + " pixels; a piece is 1 to " +
         std::to_string(kLargestPiece) + " pixels on a side";
}

// libpng's simplified interface works in two steps: the first call fills in the size, the second
// converts the pixels into the format set in between.
plat::SpriteImage ReadPng(const fs::path& path) {
  png_image png{};
  // libpng expects a zeroed structure with the version filled in before the first call.
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) Fail(path.string() + ": " + png.message);
  // The size comes from the file's header, so it is checked before memory is reserved for it.
  if (picture::TooLarge(png.width, png.height)) {
    // The first call has allocated reading state that finish_read would release; this path never
    // gets there, so it is freed by hand.
    png_image_free(&png);
    Fail(path.string() + ": picture too large");
  }
  // Blue, green, red, alpha bytes: a8r8g8b8 words on this little-endian machine.
  png.format = PNG_FORMAT_BGRA;
  plat::SpriteImage image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(size_t(png.width) * png.height);
  // A row stride of 0 means rows packed without gaps, which matches the size of the vector. No
  // background is needed because the format keeps alpha.
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    Fail(path.string() + ": " + png.message);
  }
  return image;
}

plat::SpriteImage ReadTgaPicture(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  CTgaHeader header;
  if (!in || !ReadTgaHeader(in, header) || !IsReadableTga(header)) Fail(path.string() + ": not a readable TGA picture");
  if (picture::TooLarge(header.width, header.height)) Fail(path.string() + ": picture too large");
  CPixelFormat pictureFormat, paletteFormat;
  CMemorySurface picture(header.width, header.height, TgaImageFormat(header, pictureFormat));
  CMemorySurface palette(header.colorMapLength, 1, TgaPaletteFormat(header, paletteFormat));
  // In a TGA file the colour map stands before the pixels, so it has to be taken from the stream
  // first.
  if (!palette.IsEmpty() && !ReadTgaPalette(in, header, palette)) Fail(path.string() + ": damaged colour map");
  if (!ReadTgaPixels(in, header, picture)) Fail(path.string() + ": damaged or truncated pixels");
  plat::SpriteImage image;
  image.width = header.width;
  image.height = header.height;
  image.pixels.resize(size_t(header.width) * header.height);
  // This surface lies over image.pixels, so the conversion writes straight into the result. The
  // vector must have its final size before this line and must not be resized while the surface is
  // in use.
  CMemorySurface argb(header.width, header.height, CPixelFormat(PIXEL_A8R8G8B8), image.pixels.data());
  ConvertSurface(argb, picture, palette.IsEmpty() ? nullptr : &palette, false, 0);
  // TGA types 1 and 9 are colour-mapped, raw and run-length coded. Their pixels are only indices,
  // so any alpha comes from the palette entries.
  const CPixelFormat& alphaSource = header.imageType == 1 || header.imageType == 9 ? paletteFormat : pictureFormat;
  if (alphaSource.alphaMask == 0) {
    // A source without alpha bits says nothing about transparency, so each pixel is made opaque
    // whatever the conversion left in the top byte.
    for (uint32_t& pixel : image.pixels) pixel |= 0xFF000000;
  }
  return image;
}

// `piece` is the option that names the picture, for the message.
plat::SpriteImage ReadPiece(const fs::path& path, long key, const std::string& piece) {
  std::string extension = path.extension().string();
  // The cast keeps bytes above 127 from reaching tolower as negative values, for which it is
  // undefined.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  plat::SpriteImage image;
  if (extension == ".png") {
    image = ReadPng(path);
  } else if (extension == ".tga") {
    image = ReadTgaPicture(path);
  } else {
    Fail(path.string() + ": not a .png or .tga picture", 2);
  }
  if (const std::string problem = PieceSizeProblem(image.width, image.height); !problem.empty()) Fail(piece + ": " + problem);
  // No key is -1, not 0, because 0 is the valid key 000000, black.
  if (key >= 0) {
    for (uint32_t& pixel : image.pixels) {
      // The alpha byte is left out of the comparison. With key FF00FF the pixel 0xFFFF00FF becomes
      // 0, which is fully transparent.
      if ((pixel & 0xFFFFFF) == static_cast<uint32_t>(key)) pixel = 0;
    }
  }
  return image;
}

// stoi stops at the first character it cannot use, so the count is compared with the length:
// "12px" uses 2 of 4 characters and is refused. Empty or too large numbers throw and end in the
// same message. Negative numbers are accepted.
int Number(const std::string& text) {
  try {
    size_t used = 0;
    const int value = std::stoi(text, &used);
    if (used == text.size()) return value;
  } catch (const std::exception&) {
  }
  Fail("not a number: " + text, 2);
}

// The command line after the output name: options and their arguments.
class CArguments {
 public:
  CArguments(const std::vector<std::string>& args, size_t first) : m_args(args), m_next(first) {}
  bool Done() const { return m_next >= m_args.size(); }
  std::string Take() {
    if (Done()) Fail(std::string("missing argument\n") + kUsage, 2);
    return m_args[m_next++];
  }

 private:
  // A reference, not a copy: the argument vector must outlive this object. Both users start at
  // index 2, after the command and the output name.
  const std::vector<std::string>& m_args;
  size_t m_next;
};

void WriteOut(const fs::path& path, const std::vector<uint8_t>& file) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // Catches a failed open as well, since writing to a stream that did not open leaves it failed.
  if (!out) Fail(path.string() + ": cannot write");
}

// The digits are checked first because stol alone would also take a sign, leading spaces or a 0x
// prefix. The result lies between 0 and 0xFFFFFF, so it never meets the -1 that stands for no key.
long ParseKey(const std::string& text) {
  if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    Fail("--key takes RRGGBB in hexadecimal: " + text, 2);
  }
  return std::stol(text, nullptr, 16);
}

int MakeSprite(const std::vector<std::string>& args) {
  struct Entry {
    int x, y;
    std::string picture, option;
  };
  std::vector<Entry> entries;
  long key = -1;
  for (CArguments in(args, 2); !in.Done();) {
    const std::string option = in.Take();
    if (option == "--key") {
      key = ParseKey(in.Take());
    } else if (option == "--frame") {
      // Each declarator is finished before the next begins, so the three calls take X, Y and the
      // picture in that order.
      const std::string x = in.Take(), y = in.Take(), picture = in.Take();
      entries.push_back({Number(x), Number(y), picture, "--frame " + x + " " + y + " " + picture});
    } else {
      Fail("unknown option " + option + "\n" + kUsage, 2);
    }
  }
  std::vector<plat::SpriteFrame> frames;
  // Pictures are read only after the whole command line, so --key also applies to frames named
  // before it.
  for (const Entry& entry : entries) frames.push_back({ReadPiece(entry.picture, key, entry.option), entry.x, entry.y});
  std::vector<uint8_t> file;
  std::string error;
  // The output file is not opened until the writer has succeeded, so a refused sprite leaves an
  // existing file alone.
  if (!plat::WriteSpriteFile(frames, file, error)) Fail(error);
  WriteOut(args[1], file);
  return 0;
}

int MakeSpriteWorld(const std::vector<std::string>& args) {
  int faceSize = 0;
  long key = -1;
  struct Entry {
    int frame, face, x, y;
    std::string picture, option;
  };
  std::vector<Entry> entries;
  for (CArguments in(args, 2); !in.Done();) {
    const std::string option = in.Take();
    if (option == "--key") {
      key = ParseKey(in.Take());
    } else if (option == "--face-size") {
      faceSize = Number(in.Take());
    } else if (option == "--piece") {
      Entry entry;
      entry.option = "--piece";
      // The numbers are filled in the order they stand on the command line: frame, face, x, y.
      int* const numbers[] = {&entry.frame, &entry.face, &entry.x, &entry.y};
      for (int* number : numbers) {
        const std::string text = in.Take();
        *number = Number(text);
        entry.option += " " + text;
      }
      entry.picture = in.Take();
      entry.option += " " + entry.picture;
      // This check keeps the frame list at 65536 entries or fewer and the index into it from being
      // negative.
      if (entry.frame < 0 || entry.frame > 65535) Fail("frame numbers run from 0 to 65535", 2);
      entries.push_back(entry);
    } else {
      Fail("unknown option " + option + "\n" + kUsage, 2);
    }
  }
  int frameCount = 0;
  // The highest frame number sets the count: pieces for frames 0 and 3 give four frames, with 1
  // and 2 empty.
  for (const Entry& entry : entries) frameCount = std::max(frameCount, entry.frame + 1);
  std::vector<plat::SpwFrame> frames(static_cast<size_t>(frameCount));
  for (const Entry& entry : entries) {
    // Pieces of one frame keep their order from the command line.
    frames[static_cast<size_t>(entry.frame)].pieces.push_back(
        {ReadPiece(entry.picture, key, entry.option), entry.face, entry.x, entry.y});
  }
  std::vector<uint8_t> file;
  std::string error;
  if (!plat::WriteSpriteWorldFile(faceSize, frames, file, error)) Fail(error);
  WriteOut(args[1], file);
  return 0;
}

// The library loads pieces that no picture makes: the listing stops at one.
void CheckListed(const fs::path& path, const std::string& where, const plat::SpritePiece& piece) {
  const std::string problem = PieceSizeProblem(piece.width, piece.height);
  if (!problem.empty()) Fail(path.string() + ": " + where + ": " + problem);
}

int List(const fs::path& path) {
  std::string error;
  const auto bytes = plat::ReadWholeFile(path, &error);
  if (!bytes) Fail(path.string() + ": " + error);
  plat::CSpriteMemoryFiles files;
  // The loader takes a name, so the bytes are registered under "file" and the set is installed
  // before the load call.
  files.Add("file", std::vector<uint8_t>(bytes->begin(), bytes->end()));
  files.Install();
  // A file shorter than four bytes compares unequal here and is tried as a plain sprite.
  const bool world = bytes->compare(0, 4, plat::sprite_format::kSpriteWorldMagic, 4) == 0;
  std::vector<uint8_t> block(bytes->size());
  const int result = world ? Spw_Load("file", block.data()) : Spr_Load("file", block.data());
  // Released whether or not the load worked, before Fail can leave; from here on only the block is
  // read.
  Spr_Release();
  if (result != SPR_OK) Fail(path.string() + ": " + Spr_ErrorText(result));
  const plat::CSpriteBlock sprite(block.data());
  std::printf("%s: %s, %u frames", path.string().c_str(), world ? "sprite world" : "sprite", sprite.FrameCount());
  if (world) std::printf(", faces of %u pixels", sprite.FaceSize());
  std::printf("\n");
  for (uint32_t frame = 0; frame < sprite.FrameCount(); ++frame) {
    const uint32_t first = sprite.FirstPiece(frame), count = sprite.PieceCount(frame);
    if (!world) {
      // For a plain sprite only the first piece of the frame is read, and its position is the
      // export offset.
      const plat::SpritePiece piece = sprite.Piece(first);
      CheckListed(path, "frame " + std::to_string(frame), piece);
      std::printf("frame %u: %d x %d, export offset (%d, %d)\n", frame, piece.width, piece.height, piece.x, piece.y);
      continue;
    }
    std::printf("frame %u: %u pieces\n", frame, count);
    // A frame's pieces lie side by side in one common list: with first 5 and count 3 they are 5, 6
    // and 7. An empty frame skips the loop.
    for (uint32_t index = first; index < first + count; ++index) {
      const plat::SpritePiece piece = sprite.Piece(index);
      CheckListed(path, "frame " + std::to_string(frame) + ", face " + std::to_string(piece.face), piece);
      std::printf("  face %u at (%d, %d): %d x %d\n", piece.face, piece.x, piece.y, piece.width, piece.height);
    }
  }
  return 0;
}

}  // namespace

// The listing takes exactly one file, while the two makers need at least an output name. Anything
// else returns -1 to tool::Main.
int main(int argc, char** argv) {
  return tool::Main("sprtool", kUsage, argc, argv, [](const std::vector<std::string>& args) {
    if (args[0] == "list" && args.size() == 2) return List(args[1]);
    if (args[0] == "spr" && args.size() >= 2) return MakeSprite(args);
    if (args[0] == "spw" && args.size() >= 2) return MakeSpriteWorld(args);
    return -1;
  });
}
