#pragma once

#include <string>
#include <vector>

#include "platform/text/CodePage.h"
#include "platform/text/Font.h"

// A font whose geometry is known exactly: every character is 10 pixels wide
// (ink filling its whole advance), a blank is 10 pixels of space, a
// double-byte character 20, and the cell is 20 high. It records each run it
// draws and paints each character's ink box solid.
class CFixedWidthFont final : public plat::CFont {
 public:
  static constexpr int kCharWidth = 10;
  static constexpr int kWideCharWidth = 20;
  static constexpr int kCellHeight = 20;

  struct DrawnRun {
    int x = 0;
    int y = 0;
    std::string text;
    std::vector<int> advances;
    uint32_t color = 0;
  };

  explicit CFixedWidthFont(int charSet = 0) {
    m_metrics.height = kCellHeight;
    m_metrics.ascent = 16;
    m_metrics.descent = 4;
    m_metrics.aveCharWidth = kCharWidth;
    m_metrics.charSet = charSet;
  }

  const plat::TextMetrics& Metrics() const override { return m_metrics; }

  const plat::AbcWidth* AbcTable(int entries) override {
    std::vector<plat::AbcWidth>& table = entries > 256 ? m_wide : m_narrow;
    if (table.empty()) {
      table.resize(entries > 256 ? 65536 : 256);
      for (size_t code = 0; code < table.size(); ++code) {
        if (code == ' ') table[code] = {0, 0, kCharWidth};
        else if (code > 0xFF) table[code] = {0, kWideCharWidth, 0};
        else table[code] = {0, kCharWidth, 0};
      }
    }
    return table.data();
  }

  void DrawRun(const plat::PixelBuffer& target, int x, int y, const uint8_t* bytes, int length,
               const int* advances, uint32_t colorRef) override {
    runs.push_back({x, y, std::string(reinterpret_cast<const char*>(bytes), length),
                    std::vector<int>(advances, advances + length), colorRef});
    const plat::CCodePage& page = plat::CCodePage::Get(plat::CCodePage::ForCharSet(m_metrics.charSet));
    int pen = x;
    for (int i = 0; i < length; ++i) {
      const bool pair = page.IsLeadByte(bytes[i]) && i + 1 < length;
      if (pair) pen += advances[i++];
      if (bytes[i] != ' ') {
        plat::FillSolid(target, pen, y, pair ? kWideCharWidth : kCharWidth, kCellHeight, colorRef);
      }
      pen += advances[i];
    }
  }

  std::vector<DrawnRun> runs;

 private:
  plat::TextMetrics m_metrics;
  std::vector<plat::AbcWidth> m_narrow;
  std::vector<plat::AbcWidth> m_wide;
};
