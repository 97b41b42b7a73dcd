/*
 * Compares two ways of measuring text that must agree: the widths MeasurePrefixes gives for all
 * leading parts in one pass, and a separate Measure call for each part. Random strings go through
 * a font with random overhangs, once for each of several scripts, so that different engines and
 * code pages are covered. The generators have fixed seeds, so a failure comes back the same on the
 * next run.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/text/CodePage.h"
#include "platform/text/TextContext.h"
#include "text/GlyphEngine.h"
#include "text/TextFont.h"

namespace {

// A font whose characters overhang on either side by chance: A and C from
// -3 to 3, so first and last characters are trimmed in every way.
class CRandomAbcFont final : public plat::CFont {
 public:
  explicit CRandomAbcFont(int charSet) {
    m_metrics.height = 20;
    m_metrics.aveCharWidth = 8;
    m_metrics.charSet = charSet;
  }
  const plat::TextMetrics& Metrics() const override { return m_metrics; }
  // A table is filled on the first request and then kept, so later measurements see the same
  // widths and the pointer stays good for the font's lifetime.
  const plat::AbcWidth* AbcTable(int entries) override {
    std::vector<plat::AbcWidth>& table = entries > 256 ? m_wide : m_narrow;
    if (table.empty()) {
      std::mt19937 random(static_cast<unsigned>(entries));
      table.resize(entries > 256 ? 65536 : 256);
      for (plat::AbcWidth& abc : table) {
        // The remainder is cast to int before 3 is taken away; in unsigned arithmetic 0 - 3 would
        // wrap to a huge number. The middle part runs from 0 to 10, so a character's whole width
        // can be as low as -6.
        abc = {static_cast<int>(random() % 7) - 3, static_cast<int>(random() % 11),
               static_cast<int>(random() % 7) - 3};
      }
    }
    return table.data();
  }
  void DrawRun(const plat::PixelBuffer&, int, int, const uint8_t*, int, const int*, uint32_t) override {}

 private:
  plat::TextMetrics m_metrics;
  std::vector<plat::AbcWidth> m_narrow;
  std::vector<plat::AbcWidth> m_wide;
};

// The running sum over a run's characters gives, for every leading part of
// the run, the width that measuring that part alone gives.
TEST(GlyphEngine, RunningWidthsOfEveryLeadingPartAreItsMeasuredWidths) {
  const struct {
    int codePage;
    int charSet;
    const char* script;
  } scripts[] = {{1252, 0, "western"},
                 {932, 128, "Japanese"},
                 {1252, 177, "Hebrew, right to left"},
                 {1252, 134, "simplified Chinese, placed"},
                 {1252, 129, "Korean, placed"},
                 {1252, 222, "Thai, placed"}};
  for (const auto& script : scripts) {
    plat::SetProcessCodePage(script.codePage);
    CRandomAbcFont device(script.charSet);
    plat::CTextContext context;
    CTextFont font;
    font.Select(&context, &device);
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
      std::string text(random() % 30, ' ');
      // About half of the bytes come from 0x20 to 0x7F and the rest from the full range, which
      // under code page 932 yields pairs as well as lead bytes without a partner.
      for (char& c : text) c = static_cast<char>(random() % 2 ? 0x20 + random() % 0x60 : random());
      const int bytes = static_cast<int>(text.size());
      // There is one slot for each length from 0 to the whole run. Slots never written keep -1000,
      // which no width reaches: 29 characters of -6 make only -174.
      std::vector<int> widths(text.size() + 1, -1000);
      ASSERT_EQ(font.engine->MeasurePrefixes(&context, text.data(), bytes, widths.data()), 1);
      for (int length = 0; length <= bytes; ++length) {
        if (widths[length] == -1000) continue;  // inside a double-byte character
        TextSize size;
        // A count of -1 measures all characters of the part, from byte 0.
        font.engine->Measure(&context, text.data(), length, &size, 0, 0, -1);
        EXPECT_EQ(widths[length], size.cx) << script.script << ", " << length << " of " << bytes;
      }
      EXPECT_NE(widths[bytes], -1000) << "the whole run is measured";
    }
  }
  plat::SetProcessCodePage(1252);
}

}  // namespace
