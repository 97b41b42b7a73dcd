// Text drawing: a paragraph laid out and blended into a 16-bit screen, and
// the cost of switching fonts between calls (each switch prepares the glyph
// engine from the font's cached width table). A plain fill of the same box
// runs alongside as the floor a text call cannot beat.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "display/PixelFormat.h"
#include "display/Surface.h"
#include "platform/text/CodePage.h"
#include "platform/text/PixelBuffer.h"
#include "text/FontSet.h"

namespace {

const FontDescription kFonts[] = {{"Arial", 16, 400, 0}, {"Arial", 20, 700, 0}};

std::string Paragraph() {
  std::string text;
  while (text.size() < 500) text += "The quick brown fox jumps over the lazy dog. ";
  return text.substr(0, 500);
}

void BM_DrawParagraph(benchmark::State& state) {
  plat::SetProcessCodePage(1252);
  CFontSet set;
  set.Create(2, kFonts, 0);
  CMemorySurface screen(1024, 768, CPixelFormat(PIXEL_R5G6B5));
  const std::string text = Paragraph();
  const uint32_t colour = 0xFFFFFFFF;
  for (auto _ : state) {
    set.DrawText(&screen, text.c_str(), 0, &colour, 100, 100, 600, 400, HA_LEFT, VA_TOP, false);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_DrawParagraph);

void BM_FillSameBox(benchmark::State& state) {
  CMemorySurface screen(1024, 768, CPixelFormat(PIXEL_R5G6B5));
  const plat::PixelBuffer pixels{screen.pixels, 1024, 768, static_cast<int>(screen.RowBytes()), 16,
                                 0xF800, 0x07E0, 0x001F};
  for (auto _ : state) {
    plat::FillSolid(pixels, 100, 100, 600, 400, 0x00FFFFFF);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillSameBox);

// The glyph blend alone, by each way it can take: 500 glyph-sized masks
// (10 x 14, rows padded to 16 as the fonts pad them) over a 16- or 32-bit screen.
void BM_BlendGlyphs(benchmark::State& state) {
  const auto path = static_cast<plat::BlendPath>(state.range(0));
  const bool wide = state.range(1) == 32;
  if (!plat::CanBlendBy(path)) {
    state.SkipWithError("this processor cannot take the path");
    return;
  }
  CMemorySurface screen(1024, 768, CPixelFormat(wide ? PIXEL_X8R8G8B8 : PIXEL_R5G6B5));
  const plat::PixelBuffer pixels = wide ? plat::PixelBuffer{screen.pixels, 1024, 768,
                                                            static_cast<int>(screen.RowBytes()), 32,
                                                            0xFF0000, 0x00FF00, 0x0000FF}
                                        : plat::PixelBuffer{screen.pixels, 1024, 768,
                                                            static_cast<int>(screen.RowBytes()), 16,
                                                            0xF800, 0x07E0, 0x001F};
  uint8_t mask[16 * 14] = {};
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 10; ++x) mask[y * 16 + x] = static_cast<uint8_t>((x * 53 + y * 97) % 3 == 0 ? 0 : (x * 29 + y * 71) & 255);
  }
  for (auto _ : state) {
    for (int i = 0; i < 500; ++i) {
      plat::BlendCoverageBy(path, pixels, 100 + (i % 80) * 7, 100 + (i / 80) * 17, {mask, 10, 14, 16},
                            0x00FFFFFF);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_BlendGlyphs)->ArgsProduct({{0, 1, 2}, {16, 32}});

void BM_SwitchFonts(benchmark::State& state) {
  const bool japanese = state.range(0) != 0;
  plat::SetProcessCodePage(japanese ? 932 : 1252);
  CFontSet set;
  set.Create(2, kFonts, japanese ? 128 : 0);
  CMemorySurface screen(64, 64, CPixelFormat(PIXEL_R5G6B5));
  int box[4] = {0, 0, 64, 64};
  set.ComputeTextRect(box, &screen, "a", 0, 0, 0, false);  // builds both width tables once
  set.ComputeTextRect(box, &screen, "a", 1, 0, 0, false);
  unsigned char font = 0;
  for (auto _ : state) {
    box[0] = box[1] = 0;
    box[2] = box[3] = 64;
    set.ComputeTextRect(box, &screen, "a", font, 0, 0, false);
    font ^= 1;
  }
  plat::SetProcessCodePage(1252);
}
BENCHMARK(BM_SwitchFonts)->Arg(0)->Arg(1);

}  // namespace
