// What the display library does the way Windows does it with GDI and
// Direct3D: palettes, text devices and text, bitmap files, stretching and
// textures, each over the engine's own display and text layers.
#include <algorithm>
#include <cstring>
#include <exception>

#include "base/Rect.h"
#include "display/Blit.h"
#include "display/Exception.h"
#include "video/BitmapFile.h"
#include "video/DirectDrawManager.h"

// CreatePalette, SetPaletteEntries and GetPaletteEntries move entries to and from the palette's
// pixels with memcpy, so a DDPaletteEntry of another size has to stop the build.
static_assert(sizeof(DDPaletteEntry) == 4, "palette entries are stored as x8b8g8r8 pixels");

namespace {

// The bits are tested from the largest size down, so the largest wins when several are set: 0x104
// holds both the 1-bit and the 8-bit flag and gives 256. 0 means that no size bit is set, which
// CreatePalette turns into an error.
int PaletteSize(uint32_t flags) {
  if ((flags & DirectDrawManager::kPalette8Bit) != 0) return 256;
  if ((flags & DirectDrawManager::kPalette4Bit) != 0) return 16;
  if ((flags & DirectDrawManager::kPalette2Bit) != 0) return 4;
  if ((flags & DirectDrawManager::kPalette1Bit) != 0) return 2;
  return 0;
}

// The sum is taken in 64 bits, so a large start plus a large count can't wrap round to a small
// number and pass. In a palette of 256, start 250 with count 6 fits exactly and count 7 doesn't; a
// count of 0 is accepted.
bool EntriesFit(const CDirectDrawPalette& palette, int start, int count) {
  return start >= 0 && count >= 0 && int64_t{start} + count <= int64_t{palette.width};
}

// The right and bottom edges belong to the rectangle, hence the - 1: a 640 x 480 surface gives (0,
// 0, 639, 479). The blit's rectangles are built this way, unlike the clip list, whose right and
// bottom are excluded.
CRect WholeOf(const CSurface& surface) { return CRect(0, 0, int(surface.width) - 1, int(surface.height) - 1); }

}  // namespace

// ---------------------------------------------------------------- palettes

CDirectDrawPalette* DirectDrawManager::KeepPalette(std::unique_ptr<CDirectDrawPalette> palette) {
  // The manager owns the palette from here on. Each one has its own allocation, so the plain
  // pointer handed out stays good when the vector grows.
  m_palettes.push_back(std::move(palette));
  return m_palettes.back().get();
}

// The flags alone decide how many entries are read: with kPalette8Bit the caller must supply 256
// of them, with kPalette1Bit only 2.
CDirectDrawPalette* DirectDrawManager::CreatePalette(uint32_t flags, const DDPaletteEntry* entries) {
  if (!m_open) return FailNull<CDirectDrawPalette>(kErrorNotOpen, 0);
  // The detail that goes with kErrorBadParameter here is the position of the refused argument,
  // counted from 1.
  if (entries == nullptr) return FailNull<CDirectDrawPalette>(kErrorBadParameter, 2);
  const int count = PaletteSize(flags);
  if (count == 0) return FailNull<CDirectDrawPalette>(kErrorCreatePalette, DDERR_INVALIDPARAMS);
  auto palette = std::make_unique<CDirectDrawPalette>();
  palette->Initialize(unsigned(count));
  std::memcpy(palette->pixels, entries, size_t(count) * sizeof(DDPaletteEntry));
  return KeepPalette(std::move(palette));
}

// Only the pointer is stored, in the surface's state, so surfaces can share a palette and later
// changes to its entries show through each of them. A null palette detaches the current one, after
// which GetPalette fails with DDERR_NOPALETTEATTACHED.
int DirectDrawManager::SetPalette(CMemorySurface* surface, CDirectDrawPalette* palette) {
  DDSurfaceState* state = m_surfaces.Find(surface);
  if (state == nullptr) return Fail(kErrorBadParameter, 1);
  if (surface->format.bitsPerPixel > 8) return Fail(kErrorSetPalette, DDERR_INVALIDPIXELFORMAT);
  state->palette = palette;
  return 1;
}

CDirectDrawPalette* DirectDrawManager::GetPalette(const CMemorySurface* surface) {
  const DDSurfaceState* state = m_surfaces.Find(surface);
  if (state == nullptr) return FailNull<CDirectDrawPalette>(kErrorBadParameter, 1);
  if (state->palette == nullptr) return FailNull<CDirectDrawPalette>(kErrorGetPalette, DDERR_NOPALETTEATTACHED);
  return state->palette;
}

// A range that runs past the palette's end is refused whole, not shortened, so a failed call
// leaves the palette as it was.
int DirectDrawManager::SetPaletteEntries(CDirectDrawPalette* palette, int start, int count,
                                         const DDPaletteEntry* entries) {
  if (palette == nullptr) return Fail(kErrorBadParameter, 1);
  if (entries == nullptr) return Fail(kErrorBadParameter, 4);
  if (!EntriesFit(*palette, start, count)) {
    return Fail(kErrorSetPaletteEntries, DDERR_INVALIDPARAMS);
  }
  // The cast makes `start` count entries and not bytes: start 16 writes from byte 64 on.
  std::memcpy(static_cast<DDPaletteEntry*>(palette->pixels) + start, entries, size_t(count) * sizeof(DDPaletteEntry));
  return 1;
}

int DirectDrawManager::GetPaletteEntries(const CDirectDrawPalette* palette, int start, int count,
                                         DDPaletteEntry* entries) {
  if (palette == nullptr) return Fail(kErrorBadParameter, 1);
  if (entries == nullptr) return Fail(kErrorBadParameter, 4);
  if (!EntriesFit(*palette, start, count)) {
    return Fail(kErrorGetPaletteEntries, DDERR_INVALIDPARAMS);
  }
  std::memcpy(entries, static_cast<const DDPaletteEntry*>(palette->pixels) + start,
              size_t(count) * sizeof(DDPaletteEntry));
  return 1;
}

// Bitmap resources do not exist here: the colours come from the file.
CDirectDrawPalette* DirectDrawManager::CreatePaletteFromBitmap(const char* name, uint32_t caps) {
  if (name == nullptr) return FailNull<CDirectDrawPalette>(kErrorBadParameter, 1);
  CBitmapFile bitmap;
  if (!bitmap.Load(name)) return FailNull<CDirectDrawPalette>(kErrorBadParameter, 1);
  DDPaletteEntry entries[256];
  // The ramp goes in first and the file's colours are laid over it. With 16 colours in the file,
  // entries 16 to 255 stay grey, entry 16 being (16, 16, 16).
  for (int i = 0; i < 256; ++i) entries[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
  std::copy(bitmap.Colours().begin(), bitmap.Colours().end(), entries);
  // PaletteSize tests the 8-bit flag first, so adding it makes the palette take all 256 entries
  // whatever other size bits `caps` holds.
  return CreatePalette(caps | kPalette8Bit, entries);
}

// ---------------------------------------------------------------- text devices and text

plat::CTextContext* DirectDrawManager::GetDC(CMemorySurface* surface) {
  DDSurfaceState* state = m_surfaces.Find(surface);
  if (state == nullptr) return FailNull<plat::CTextContext>(kErrorGetDC, DDERR_INVALIDOBJECT);
  if (state->dc) return FailNull<plat::CTextContext>(kErrorGetDC, DDERR_DCALREADYCREATED);
  // The surface's state owns the device and the caller only borrows the pointer, which is dead
  // after ReleaseDC.
  state->dc = std::make_unique<CSurfaceTextContext>(*surface);
  return state->dc->Get();
}

// `dc` has to be the one GetDC gave for this very surface. With another pointer the call fails and
// the surface's device stays open, so the next GetDC on it fails too.
int DirectDrawManager::ReleaseDC(CMemorySurface* surface, plat::CTextContext* dc) {
  DDSurfaceState* state = m_surfaces.Find(surface);
  if (state == nullptr || !state->dc || state->dc->Get() != dc) return Fail(kErrorReleaseDC, DDERR_NODC);
  state->dc.reset();
  return 1;
}

int DirectDrawManager::SetFont(const DDFontRecord* font) {
  // A record whose size field isn't 60 is refused before its other fields are used.
  if (font == nullptr || font->size != 60) return Fail(kErrorBadParameter, 1);
  return m_font.Select(*font) ? 1 : Fail(kErrorCreateFont, 0);
}

// Measuring borrows the back surface's single text device, so it fails while a caller still holds
// that device from GetDC.
int DirectDrawManager::GetTextExtent(const char* text, int* width, int* height, const DDFontRecord* font) {
  if (!m_open) return Fail(kErrorNotOpen, 0);
  if (text == nullptr) return Fail(kErrorBadParameter, 1);
  if (width == nullptr || height == nullptr) return Fail(kErrorBadParameter, width == nullptr ? 2 : 3);
  // The font stays selected after the call. CreateTextSurface relies on this, because
  // TextOutSurface takes no font and draws with the current one.
  if (font != nullptr && !SetFont(font)) return 0;
  if (m_font.Get() == nullptr) return Fail(kErrorCreateFont, 0);
  plat::CTextContext* dc = GetDC(m_back);
  if (dc == nullptr) return 0;
  dc->SelectFont(m_font.Get());
  // The result is kept until the device is released, so a failed measurement doesn't leave the
  // back surface's device open and block the next GetDC.
  const bool measured = dc->GetTextExtent(text, int(std::strlen(text)), width, height);
  ReleaseDC(m_back, dc);
  return measured ? 1 : Fail(kErrorGetDC, 0);
}

int DirectDrawManager::TextOutSurface(CMemorySurface* surface, const char* text, int width, int height,
                                      uint32_t background, uint32_t textColor) {
  if (text == nullptr) return Fail(kErrorBadParameter, 2);
  if (m_font.Get() == nullptr) return Fail(kErrorCreateFont, 0);
  plat::CTextContext* dc = GetDC(surface);
  if (dc == nullptr) return 0;
  // Drawing goes through a second context over a narrowed copy of the target's description, so the
  // box's own size keeps the text inside width x height. On a surface 200 wide, a width of 300
  // becomes 200 and a negative one becomes 0.
  plat::PixelBuffer box = dc->Target();
  box.width = std::clamp(width, 0, box.width);
  box.height = std::clamp(height, 0, box.height);
  plat::CTextContext boxed(box);
  boxed.SelectFont(m_font.Get());
  boxed.SetBackMode(plat::BackMode::Opaque);
  boxed.SetBackColor(background);
  boxed.SetTextColor(textColor);
  boxed.ExtTextOut(0, 0, 0, text, int(std::strlen(text)), nullptr);
  return ReleaseDC(surface, dc);
}

// The text is measured first and the surface made to that size, so the whole text fits. The caller
// gets the surface and should hand it to ReleaseSurface, as DrawText does; otherwise it stays
// until Close.
CMemorySurface* DirectDrawManager::CreateTextSurface(const DDFontRecord* font, const char* text, uint32_t background,
                                                     uint32_t textColor, bool colorKey, uint32_t caps) {
  int width = 0, height = 0;
  if (!GetTextExtent(text, &width, &height, font)) return nullptr;
  CMemorySurface* surface = CreateOffscreenSurface(width, height, caps);
  if (surface == nullptr) return nullptr;
  ClearSurface(surface);
  // The colour is 0x00BBGGRR, so red is the low byte: 0x00FF8000 splits into red 0, green 128 and
  // blue 255. Using the background as the key makes later blits draw only the letters. If setting
  // the key or drawing the text fails, the surface is released.
  if ((colorKey && !SetColorKeyRGB(surface, kColorKeySourceBlit, int(background & 0xFF), int(background >> 8 & 0xFF),
                                   int(background >> 16 & 0xFF), 0)) ||
      !TextOutSurface(surface, text, width, height, background, textColor)) {
    ReleaseSurface(surface);
    return nullptr;
  }
  return surface;
}

// Each call builds a surface for the text and drops it again, whether or not the blit succeeded. A
// caller that draws the same text often can keep one from CreateTextSurface instead.
int DirectDrawManager::DrawText(const DDFontRecord* font, int x, int y, const char* text, uint32_t background,
                                uint32_t textColor, bool colorKey, int scaleXPercent, int scaleYPercent,
                                uint32_t caps) {
  CMemorySurface* surface = CreateTextSurface(font, text, background, textColor, colorKey, caps);
  if (surface == nullptr) return 0;
  const int drawn = BlitScaled(x, y, surface, scaleXPercent, scaleYPercent, false);
  ReleaseSurface(surface);
  return drawn;
}

// ---------------------------------------------------------------- bitmaps and stretching

CMemorySurface* DirectDrawManager::LoadBitmapPixels(const char* file, uint32_t caps) {
  CBitmapFile bitmap;
  // A file that doesn't load gives null without setting an error here; LoadTexture sets its own.
  if (!bitmap.Load(file)) return nullptr;
  CMemorySurface* surface = CreateOffscreenSurface(bitmap.Width(), bitmap.Height(), caps);
  if (surface != nullptr && !CopyBitmapToSurface(surface, &bitmap, 0, 0, 0, 0)) {
    ReleaseSurface(surface);
    return nullptr;
  }
  return surface;
}

// With a null record CreateSurfaceFromBitmap makes a new one; otherwise the picture is loaded into
// the surface the record already has.
CDDSURFACE* DirectDrawManager::LoadBitmapSurface(CDDSURFACE* record, const char* file, uint32_t caps) {
  if (record != nullptr && record->size != 40) return FailNull<CDDSURFACE>(kErrorBadParameter, 1);
  if (file == nullptr) return FailNull<CDDSURFACE>(kErrorBadParameter, 2);
  CBitmapFile bitmap;
  if (!bitmap.Load(file)) return FailNull<CDDSURFACE>(kErrorBadParameter, 2);
  return CreateSurfaceFromBitmap(record, file, nullptr, &bitmap, caps);
}

CDDSURFACE* DirectDrawManager::CreateSurfaceFromBitmap(CDDSURFACE* record, const char* name,
                                                       CDDSURFACE::RestoreCallback restore, CBitmapFile* bitmap,
                                                       uint32_t caps) {
  if (record != nullptr && record->size != 40) return FailNull<CDDSURFACE>(kErrorBadParameter, 1);
  if (bitmap == nullptr) return FailNull<CDDSURFACE>(kErrorBadParameter, 4);
  // Only a record made here takes the file name; one passed in keeps its own. The restore callback
  // is replaced in both cases, and LoadBitmapSurface passes null for it.
  if (record == nullptr) {
    record = CreateSurfaceObject(bitmap->Width(), bitmap->Height(), caps);
    if (record == nullptr) return nullptr;
    record->fileName = name != nullptr ? name : "";
  }
  record->restore = restore;
  // A failed copy deletes the record even when the caller passed it in, so that pointer must not
  // be used after this failure.
  if (!CopyBitmapToSurface(record->surface, bitmap, 0, 0, 0, 0)) {
    DeleteSurfaceObject(record);
    return nullptr;
  }
  return record;
}

int DirectDrawManager::CopyBitmapToSurface(CMemorySurface* surface, CBitmapFile* bitmap, int x, int y, int width,
                                           int height) {
  if (surface == nullptr) return Fail(kErrorBadParameter, 1);
  if (bitmap == nullptr) return Fail(kErrorBadParameter, 2);
  RestoreSurface(surface);
  if (width == 0 || height == 0) {
    width = bitmap->Width();
    height = bitmap->Height();
  }
  // The edges are inclusive, as in WholeOf: x 10 with width 32 covers columns 10 to 41.
  const CRect part(x, y, x + width - 1, y + height - 1);
  return ::StretchSurface(*surface, WholeOf(*surface), bitmap->Pixels(), part) ? 1
                                                                               : Fail(kErrorBlit, DDERR_INVALIDRECT);
}

int DirectDrawManager::StretchSurface(CMemorySurface* source, CMemorySurface* destination) {
  if (source == nullptr) return Fail(kErrorBadParameter, 1);
  if (destination == nullptr) return Fail(kErrorBadParameter, 2);
  // The leading :: picks the blit layer's function; without it the name would find this method.
  // That function takes the destination first, the reverse of this method's order.
  return ::StretchSurface(*destination, WholeOf(*destination), *source, WholeOf(*source)) ? 1 : Fail(kErrorBlit, 0);
}

// ---------------------------------------------------------------- textures

CDirectDrawSurface* DirectDrawManager::CreateTextureFromSurface(CMemorySurface* surface, uint32_t flags) {
  if (surface == nullptr || surface->IsEmpty()) return FailNull<CDirectDrawSurface>(kErrorBadParameter, 1);
  auto texture = std::make_unique<CDirectDrawSurface>();
  try {
    // The texture takes the surface's own size and format. An exception is turned into an error
    // code because callers test for null, and the unique_ptr frees the unfinished texture on
    // either failure.
    texture->Initialize(surface->width, surface->height, surface->format, DDSURFACE_TEXTURE | flags);
  } catch (const std::exception&) {
    return FailNull<CDirectDrawSurface>(kErrorLoadTexture, DDERR_OUTOFMEMORY);
  }
  if (!texture->IsCreated()) return FailNull<CDirectDrawSurface>(kErrorLoadTexture, 0);
  CopySurface(*texture, *surface);
  // The manager keeps the texture, and the source surface can be released straight away, as
  // LoadTexture does.
  m_textures.push_back(std::move(texture));
  return m_textures.back().get();
}

// The texture is loaded from a system-memory copy of the bitmap, which goes
// once the texture holds the picture.
CDirectDrawSurface* DirectDrawManager::LoadTexture(const char* file, uint32_t flags) {
  if (file == nullptr) return FailNull<CDirectDrawSurface>(kErrorBadParameter, 1);
  CMemorySurface* copy = LoadBitmapPixels(file, kCapsSystemMemory);
  if (copy == nullptr) return FailNull<CDirectDrawSurface>(kErrorLoadTexture, 0);
  CDirectDrawSurface* texture = CreateTextureFromSurface(copy, flags);
  ReleaseSurface(copy);
  return texture;
}
