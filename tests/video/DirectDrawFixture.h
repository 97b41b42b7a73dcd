#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "base/ByteWriter.h"
#include "platform/system/MessageBox.h"
#include "tests/TestFolder.h"
#include "tests/display/HeadlessDisplayFixture.h"
#include "video/DirectDrawManager.h"

// A headless display offering a few 16-bit modes and one 32-bit mode, a
// 1024 x 768 x 16 desktop, and message boxes that answer at once and are
// kept in m_boxes.
class DirectDrawManagerTest : public HeadlessDisplayFixture {
 protected:
  void SetUp() override {
    HeadlessDisplayFixture::SetUp();
    m_display->SetModes({{640, 480, 16}, {800, 600, 16}, {1024, 768, 16}, {800, 600, 32}, {1280, 1024, 16}});
    m_display->SetDesktopMode({1024, 768, 16});
    plat::SetMessageBoxResponder([this](std::string_view text, std::string_view caption, plat::MessageButtons) {
      m_boxes.push_back(std::string(caption) + "|" + std::string(text));
      return plat::MessageAnswer::Ok;
    });
  }
  void TearDown() override {
    plat::SetMessageBoxResponder({});
    HeadlessDisplayFixture::TearDown();
  }

  // An open manager whose device is open on the display, 640 x 480 x 16.
  void OpenDevice(DirectDrawManager& manager, int mode = DirectDrawManager::kWindowed) {
    ASSERT_EQ(manager.Open(DirectDrawManager::kVersion, false), 1);
    ASSERT_EQ(manager.OpenDevice(m_display, manager.GetDevice(0), mode, 0), 1) << manager.GetLastErrorText();
  }

  static uint16_t Pixel16(const CSurface& surface, int x, int y) {
    return reinterpret_cast<const uint16_t*>(surface.Row(y))[x];
  }

  std::vector<std::string> m_boxes;
};

// A bitmap file in memory: `bits` 8 (with `colours`) or 24, rows given top
// first as 0x00RRGGBB (24 bits) or indices (8 bits), stored bottom-up unless
// `topDown`.
inline std::string BitmapBytes(int width, int bits, const std::vector<std::vector<uint32_t>>& rows,
                               const std::vector<uint32_t>& colours = {}, bool topDown = false) {
  const int height = int(rows.size());
  const uint32_t stride = (uint32_t(width) * uint32_t(bits) + 31) / 32 * 4;
  const uint32_t offset = 54 + 4 * uint32_t(colours.size());
  CByteWriter out;
  out.U8('B');
  out.U8('M');
  out.U32(offset + stride * uint32_t(height));
  out.U32(0);
  out.U32(offset);
  out.U32(40);
  out.I32(width);
  out.I32(topDown ? -height : height);
  out.U16(1);
  out.U16(uint16_t(bits));
  out.U32(0);
  out.U32(stride * uint32_t(height));
  out.Zeros(8);
  out.U32(uint32_t(colours.size()));
  out.U32(0);
  for (const uint32_t colour : colours) {
    out.U8(uint8_t(colour));
    out.U8(uint8_t(colour >> 8));
    out.U8(uint8_t(colour >> 16));
    out.U8(0);
  }
  for (int i = 0; i < height; ++i) {
    const std::vector<uint32_t>& row = rows[size_t(topDown ? i : height - 1 - i)];
    const size_t start = out.Size();
    for (const uint32_t value : row) {
      if (bits == 8) {
        out.U8(uint8_t(value));
      } else {
        out.U8(uint8_t(value));
        out.U8(uint8_t(value >> 8));
        out.U8(uint8_t(value >> 16));
      }
    }
    out.Zeros(stride - (out.Size() - start));
  }
  return out.Take();
}

inline std::string WriteBitmap(const TestFolder& folder, const std::string& name, const std::string& bytes) {
  const std::string path = (folder / name).string();
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}
