// Text from outside laid out and drawn: the line breakers of every
// character set, the alignments and box widths. The first three bytes choose
// the character set, the alignment and the width; the rest is the text.
#include <cstring>
#include <memory>
#include <string>

#include "display/PixelFormat.h"
#include "display/Surface.h"
#include "display/ZoneList.h"
#include "platform/text/CodePage.h"
#include "text/FontSet.h"

namespace {

constexpr int kCharSets[] = {0, 238, 204, 128};
constexpr int kSurfaceSize = 160;

CFontSet* FontSetFor(int charSet) {
  static std::unique_ptr<CFontSet> sets[std::size(kCharSets)];
  static const FontDescription fonts[] = {{"Arial", 16, 400, 0}};
  for (size_t i = 0; i < std::size(kCharSets); ++i) {
    if (kCharSets[i] != charSet) continue;
    if (!sets[i]) {
      sets[i] = std::make_unique<CFontSet>();
      if (!sets[i]->Create(1, fonts, charSet)) return nullptr;
    }
    return sets[i].get();
  }
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int charSet = kCharSets[data[0] % std::size(kCharSets)];
  const int hAlign = data[1] % 4;
  const int width = 1 + data[2] % (kSurfaceSize - 1);
  const std::string text(reinterpret_cast<const char*>(data) + 3, size - 3);  // a zero byte ends it early
  plat::SetProcessCodePage(plat::CCodePage::ForCharSet(charSet));
  CFontSet* set = FontSetFor(charSet);
  if (!set) return 0;
  static CMemorySurface surface(kSurfaceSize, kSurfaceSize, CPixelFormat(PIXEL_X8R8G8B8));
  std::memset(surface.pixels, 0, size_t(kSurfaceSize) * kSurfaceSize * 4);
  CZoneList zones;
  set->GetTextHeight(width, &surface, text.c_str(), 0, hAlign, VA_TOP, false, &zones);
  const uint32_t colour = 0xFFFFFFFF;
  set->DrawText(&surface, text.c_str(), 0, &colour, 4, 4, width, kSurfaceSize - 8, hAlign, data[1] / 4 % 4, false);
  plat::SetProcessCodePage(1252);
  return 0;
}
