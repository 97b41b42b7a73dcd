#pragma once

// A core whose file manager reads loose files from a test folder, the sprite
// library set up for a screen layout with the engine's file callbacks, and
// sprite files written by the library's own writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Core.h"
#include "display/PixelFormat.h"
#include "platform/sprite/SpriteLibrary.h"
#include "platform/sprite/SpriteWriter.h"
#include "scene/Spr.h"
#include "scene/Sprite.h"
#include "tests/LogCapture.h"
#include "tests/TestFolder.h"

namespace spritetest {

// Colours that 5-6-5 holds exactly, so that both depths expect the same picture.
constexpr uint32_t kRed = 0xFFF80000;
constexpr uint32_t kGreen = 0xFF00FC00;
constexpr uint32_t kBlue = 0xFF0000F8;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kClear = 0x00000000;

// A picture from rows of letters: R, G, B, W opaque, '.' transparent.
inline plat::SpriteImage Picture(const std::vector<std::string>& rows) {
  plat::SpriteImage image;
  image.width = int(rows[0].size());
  image.height = int(rows.size());
  for (const std::string& row : rows) {
    for (char c : row) {
      image.pixels.push_back(c == 'R' ? kRed : c == 'G' ? kGreen : c == 'B' ? kBlue : c == 'W' ? kWhite : kClear);
    }
  }
  return image;
}

// A filled rectangle of one colour.
inline plat::SpriteImage Block(int width, int height, uint32_t colour = kRed) {
  plat::SpriteImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(size_t(width) * size_t(height), colour);
  return image;
}

// Made before and dropped after the test's own set-up and tear-down.
class SpriteEnvironment {
 public:
  SpriteEnvironment() {
    core = new CCore;
    CCore::SetInstance(core);
    core->ReadDisplayOptions();  // no config.ini: a 640 x 480 screen
    core->GetFileManager().SetDataDir((folder.Path().string() + "/").c_str());
    core->GetFileManager().LoadList("none", true);
    UseScreen(CPixelFormat(PIXEL_X8R8G8B8));
  }
  ~SpriteEnvironment() {
    CSprite::SetDrawer(nullptr);
    Spr_Release();
    CCore::SetInstance(nullptr);
  }
  SpriteEnvironment(const SpriteEnvironment&) = delete;
  SpriteEnvironment& operator=(const SpriteEnvironment&) = delete;

  // Sets the library up for a screen of that format, as the core does.
  void UseScreen(const CPixelFormat& format) {
    Spr_Release();
    const std::array<uint8_t, 7> layout = DescribeScreenLayout(format);
    ASSERT_EQ(Spr_Init(kSprLibraryVersion, layout.data(), 0), 0);
    ASSERT_EQ(Spr_FileFonction(&CSpr::OpenSpriteCB, &CSpr::ReadSpriteCB, &CSpr::CloseSpriteCB,
                               &core->GetFileManager()),
              0);
  }

  // A loose file of the common folder, `name` as the engine asks for it.
  std::filesystem::path PutFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const std::filesystem::path path = folder.Path() / "CMN" / "CMN" / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }

  void PutSprite(const std::string& name, const std::vector<plat::SpriteFrame>& frames) {
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(plat::WriteSpriteFile(frames, file, error)) << error;
    PutFile(name, file);
  }

  TestFolder folder;
  CCore* core = nullptr;
  CLogCapture log;
};

class SpriteFixture : public ::testing::Test, public SpriteEnvironment {};

}  // namespace spritetest
