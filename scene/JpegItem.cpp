#include "scene/JpegItem.h"

#include <vector>

#include "base/Log.h"
#include "core/Core.h"
#include "display/InputDispatch.h"
#include "files/FileManager.h"
#include "scene/PictureItem.h"

namespace {

// The largest picture a JPEG may ask for: its header is outside input, and
// a surface this size in the widest screen format stays allocatable.
bool IsAcceptableSize(int width, int height) {
  return width > 0 && height > 0 && uint64_t(width) * uint64_t(height) * 4 <= SURFACE_MAX_BYTES;
}

// The whole file from its current position.
bool ReadWholeFile(CFileManager& files, int handle, std::vector<uint8_t>& bytes) {
  const int size = files.GetFileSize(handle);
  if (size <= 0) return false;
  bytes.resize(size_t(size));
  return files.Read(handle, bytes.data(), size) == size;
}

}  // namespace

bool CJpegItem::Create(const std::string& name, const std::string& file, CDirectDrawWindow* display, float x,
                       float y, float /*width*/, float /*height*/) {
  return Create(name, file, display, x, y);
}

bool CJpegItem::Create(const std::string& name, const std::string& file, CDirectDrawWindow* /*display*/, float x,
                       float y) {
  m_file = file;
  m_loaded = false;
  if (!LoadPicture(file)) {
    LogMessage("Erreur( CJpegItem \\ Create ) : Erreur lecture image de fond !\n");
    return false;
  }
  return Place(name, x, y);
}

bool CJpegItem::Place(const std::string& name, float x, float y) {
  m_loaded = false;
  CCore* core = GetCore();
  const int screenWidth = core->GetScreenWidth();
  const int screenHeight = core->GetScreenHeight();
  const float width = float(m_pictureWidth) / float(screenWidth);
  const float height = float(m_pictureHeight) / float(screenHeight);
  m_fullScreen = x == 0.0f && y == 0.0f && m_pictureWidth == screenWidth && m_pictureHeight == screenHeight;
  if (!CItem::Init(name, x, y, width, height)) {
    LogMessage("Erreur( CJpegItem \\ Create ) : Erreur appel createur class de base !\n");
    return false;
  }
  m_loaded = true;
  return true;
}

void CJpegItem::UseCheckerboard() {
  m_picture.Release();
  m_picture.Initialize(kCheckerboardSize, kCheckerboardSize, CPixelFormat(GetCore()->GetScreenFormatId()), 0);
  m_pictureWidth = m_pictureHeight = kCheckerboardSize;
  if (m_picture.IsCreated()) FillCheckerboard(m_picture);
}

uint32_t CJpegItem::PicturePlacement() {
  return GetCore()->UseHardware() ? DDSURFACE_VIDEO_MEMORY : DDSURFACE_SYSTEM_MEMORY;
}

bool CJpegItem::PictureFitsScreen() const {
  return m_picture.IsCreated() && m_picture.format == CPixelFormat(GetCore()->GetScreenFormatId()) &&
         (m_picture.flags & DDSURFACE_VIDEO_MEMORY) == (PicturePlacement() & DDSURFACE_VIDEO_MEMORY);
}

bool CJpegItem::LoadPicture(const std::string& file) {
  CCore* core = GetCore();
  CFileManager& files = core->GetFileManager();
  int handle = -1;
  if (file.empty() || !files.Open(handle, file.c_str(), "rb")) {
    UseCheckerboard();
    return false;
  }
  std::vector<uint8_t> bytes;
  const bool read = ReadWholeFile(files, handle, bytes);
  files.Close(handle);
  plat::CJpegDecoder decoder;
  plat::JpegInfo info;
  const int code = read ? decoder.ReadInfo(bytes.data(), bytes.size(), info) : plat::kJpegNoData;
  if (code != 0 || !IsAcceptableSize(info.width, info.height)) {
    LogMessage("Jpg %d\n", code != 0 ? code : plat::kJpegSizeMismatch);
    UseCheckerboard();
    return false;
  }
  m_picture.Release();
  m_pictureWidth = info.width;
  m_pictureHeight = info.height;
  m_picture.Initialize(unsigned(info.width), unsigned(info.height), CPixelFormat(core->GetScreenFormatId()),
                       PicturePlacement());
  // A damaged picture keeps what decoded: the surface holds the picture's
  // size, so nothing lands outside it.
  const int decoded = DecodeJpegInto(decoder, bytes.data(), bytes.size(), m_picture);
  if (decoded != 0 || decoder.LastWarning() != 0) {
    LogMessage("Jpg %d\n", decoded != 0 ? decoded : decoder.LastWarning());
  }
  return true;
}

void CJpegItem::Release() {
  m_picture.Release();
  CItem::Release();
}

void CJpegItem::OnPaint() {
  if (!m_visible || !m_loaded || m_drawSurface == nullptr || !m_picture.IsCreated()) return;
  if (m_fullScreen) {
    PaintClipped(*m_drawSurface, m_picture, CRect(0, 0, m_pictureWidth - 1, m_pictureHeight - 1));
    return;
  }
  CCore* core = GetCore();
  PaintFromDesignSize(*m_drawSurface, m_picture, float(core->GetScreenWidth()) * m_x,
                      float(core->GetScreenHeight()) * m_y);
}

int CJpegItem::Update(int gameTimeMs) {
  CCore* core = GetCore();
  if (m_notifyData == nullptr || m_scriptHandle == -1 || !m_enabled || !core->GetCursorState().IsVisible()) {
    return gameTimeMs;
  }
  const float screenWidth = core->GetScreenWidth();
  const float screenHeight = core->GetScreenHeight();
  SetSize(float(m_pictureWidth) / screenWidth, float(m_pictureHeight) / screenHeight);
  if (!HitTest(float(MousePosition.x) / screenWidth, float(MousePosition.y) / screenHeight)) return gameTimeMs;
  if (!m_focused) {
    m_focused = true;
    NotifyEvent("Focus", m_notifyData, 1);
  }
  // A click in the frame its press begins, and once: a press held over the
  // picture is not a new click in every frame (a page's Print button would
  // print again and again). The click is not used up.
  if (core->m_leftButton && !core->m_previousLeftButton) NotifyEvent("Clic", m_notifyData, 0);
  return gameTimeMs;
}

// The decoded picture outlives the reset: a screen of the same format gets
// it back as it was, without reading and decoding the file again (the game
// resets the display twice before its first frame).
void CJpegItem::PreRefresh() {
  m_savedX = GetX();
  m_savedY = GetY();
  CItem::Release();
}

void CJpegItem::Refresh() {
  const std::string name = m_name;
  if (m_loaded && PictureFitsScreen()) {
    Place(name, m_savedX, m_savedY);
  } else {
    Create(name, m_file, nullptr, m_savedX, m_savedY);
  }
}
