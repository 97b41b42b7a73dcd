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
