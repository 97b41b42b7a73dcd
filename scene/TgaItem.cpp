/*
 * Loads a TGA file into a surface and paints it as a scene item. `Create` loads the picture before
 * it calls the base, because the item's size is the picture's size divided by the screen's.
 * `LoadPicture` tries the file through `ReadPicture` and falls back to a checkerboard, and
 * `OnPaint` stretches whatever `m_picture` then holds onto the draw surface.
 */
#include "scene/TgaItem.h"

#include <istream>
#include <memory>

#include "base/Log.h"
#include "core/Core.h"
#include "display/Blit.h"
#include "files/FileManager.h"
#include "render3d/Tga.h"
#include "scene/PictureItem.h"

namespace {

constexpr uint32_t kPictureFlags = DDSURFACE_TEXTURE | DDSURFACE_MANAGED;

// Reads a picture the TGA reader accepts into `picture`; false, with the
// picture released, for any other.
bool ReadPicture(std::istream& in, CDirectDrawSurface& picture) {
  CTgaHeader header;
  // The header decides every size below: only a picture the reader knows
  // gets a surface, so pixels are never read into a surface that failed.
  if (!ReadTgaHeader(in, header) || !IsReadableTga(header)) return false;
  CPixelFormat imageFormat;
  CMemorySurface image(header.width, header.height, TgaImageFormat(header, imageFormat));
  if (image.IsEmpty()) return false;
  if (imageFormat.flags & PF_PALETTED) {
    CPixelFormat paletteFormat;
    CMemorySurface palette(header.colorMapLength, 1, TgaPaletteFormat(header, paletteFormat));
    // A TGA file stores its colour map ahead of the pixels, so the palette must be read first to
    // leave the stream at the image.
    if (palette.IsEmpty() || !ReadTgaPalette(in, header, palette)) return false;
    ReadTgaPixels(in, header, image);
    picture.Initialize(header.width, header.height, CPixelFormat(PIXEL_A1R5G5B5), kPictureFlags);
    // A surface that could not be made still answers true: the file was readable, so no
    // checkerboard replaces it, and `OnPaint` skips the missing picture.
    if (picture.IsCreated()) CopySurfacePalette(picture, image, palette);
    return true;
  }
  ReadTgaPixels(in, header, image);
  // R5G6B5 has no alpha bits, so an alpha channel in the file is lost here.
  picture.Initialize(header.width, header.height, CPixelFormat(PIXEL_R5G6B5), 0);
  if (picture.IsCreated()) CopySurface(picture, image);
  return true;
}

}  // namespace

bool CTgaItem::Create(const std::string& name, const std::string& file, CDirectDrawWindow* /*display*/, float x,
                      float y, const uint32_t* colour) {
  m_colour = colour != nullptr ? *colour : 0;
  LoadPicture(file);
  CCore* core = GetCore();
  // A 320-pixel picture on a 640-pixel screen gets the width 0.5. A screen without a size gives 0
  // instead of a division by zero.
  const float width = core->GetScreenWidth() ? float(m_picture.width) / float(core->GetScreenWidth()) : 0.0f;
  const float height = core->GetScreenHeight() ? float(m_picture.height) / float(core->GetScreenHeight()) : 0.0f;
  if (!CItem::Init(name, x, y, width, height)) return false;
  // Set for the checkerboard too: it tells that the item was created, not that its file was read.
  m_loaded = true;
  return true;
}

void CTgaItem::LoadPicture(const std::string& file) {
  std::unique_ptr<std::istream> in;
  if (!file.empty()) in = GetCore()->GetFileManager().OpenStream(file.c_str(), std::ios::binary);
  if (in) {
    TraceStream << "Loading : " << file << std::endl;
    m_picture.Release();
    if (ReadPicture(*in, m_picture)) return;
  } else {
    TraceStream << "Missing : " << file << std::endl;
  }
  // Reached for a missing file and for one `ReadPicture` refused.
  m_picture.Release();
  m_picture.Initialize(kCheckerboardSize, kCheckerboardSize, CPixelFormat(PIXEL_R8G8B8), kPictureFlags);
  if (m_picture.IsCreated()) FillCheckerboard(m_picture);
}

void CTgaItem::Release() {
  m_picture.Release();
  m_loaded = false;
  CItem::Release();
}

void CTgaItem::OnPaint() {
  if (!m_visible || !m_loaded || m_drawSurface == nullptr || !m_picture.IsCreated()) return;
  CCore* core = GetCore();
  // The corner rounds to the nearest pixel, unlike a JPEG's.
  const int left = int(float(core->GetScreenWidth()) * m_x + 0.5f);
  // On a 768-pixel height, y = 0.2 is 153.6 and gives 154, where plain truncation would give 153.
  const int top = int(float(core->GetScreenHeight()) * m_y + 0.5f);
  PaintFromDesignSize(*m_drawSurface, m_picture, float(left), float(top));
}
