#include "video/Movie.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "display/Draw.h"
#include "video/MoviePixels.h"

namespace {

using RowConverter = void (*)(const void* source, void* destination, int width, int rows, int pitch);

// By the frame's pixels (24 or 32-bit) and the target's green bits (5, 6, 8).
RowConverter ConverterFor(YvmPictureKind kind, int greenBits) {
  const bool packed24 = kind == kYvmPictureRgb24;
  switch (greenBits) {
    case 5:
      return packed24 ? ConvertRGB24ToRGB555Dither : ConvertARGB32ToRGB555Dither;
    case 6:
      return packed24 ? ConvertRGB24ToRGB565Dither : ConvertARGB32ToRGB565Dither;
    case 8:
      if (packed24) return [](const void* s, void* d, int w, int r, int p) { ConvertRGB24ToARGB32(s, d, w, r, p); };
      return [](const void* s, void* d, int w, int r, int p) { CopyRows32(s, d, w, r, p); };
    default:
      return nullptr;
  }
}

// A power of two not below n.
int CeilPowerOfTwo(int n) {
  int power = 1;
  while (power < n) power <<= 1;
  return power;
}

}  // namespace

void CMovie::Present(CSurface& target, const CRect& rect, bool clearBorders) {
  CSurface* frame = GetFrameSurface();
  if (!frame) return;
  PresentPicture(target, rect, clearBorders, frame->pixels, kYvmPictureArgb32);
}

void CMovie::PresentPicture(CSurface& target, const CRect& rect, bool clearBorders, const void* frame,
                            YvmPictureKind kind) {
  if (!frame || m_currentFrame <= 0 || !m_newFrameReady) return;
  const int screenWidth = int(target.width), screenHeight = int(target.height);
  if (clearBorders) {
    const unsigned black = 0xFF000000;
    if (rect.top > 0) FillRect(target, CRect(0, 0, screenWidth - 1, rect.top), &black);
    if (rect.bottom < screenHeight - 1) FillRect(target, CRect(0, rect.bottom, screenWidth - 1, screenHeight - 1), &black);
    if (rect.left > 0) FillRect(target, CRect(0, rect.top, rect.left, rect.bottom), &black);
    if (rect.right < screenWidth - 1) FillRect(target, CRect(rect.right, rect.top, screenWidth - 1, rect.bottom), &black);
  }
  const RowConverter convert = ConverterFor(kind, MaskBitCount(target.format.greenMask));
  if (convert && kind != kYvmPictureNone && kind != kYvmPictureOwnFormat) {
    CSurfaceLock lock(target, SURFACE_LOCK_WRITE);
    // The movie goes to the rectangle's corner, cut to what lies inside the
    // target: a movie larger than the screen, or placed near its edge,
    // never writes outside the back buffer.
    const int left = std::max(0, rect.left), top = std::max(0, rect.top);
    const int right = std::min(screenWidth, rect.left + m_width), bottom = std::min(screenHeight, rect.top + m_height);
    if (target.pixels && right > left && bottom > top) {
      const int sourceBytes = kind == kYvmPictureRgb24 ? 3 : 4;
      const size_t sourcePitch = size_t(m_width) * size_t(sourceBytes);
      const auto* source = static_cast<const uint8_t*>(frame) + size_t(top - rect.top) * sourcePitch +
                           size_t(left - rect.left) * size_t(sourceBytes);
      uint8_t* destination = target.Row(top) + ptrdiff_t(left) * target.BytesPerPixel();
      const int width = right - left, rows = bottom - top;
      if (width != m_width) {
        // The converters take packed rows: gather the visible part first, so
        // the dither pattern stays the one of the whole picture.
        const size_t rowBytes = size_t(width) * size_t(sourceBytes);
        m_clipped.resize(rowBytes * size_t(rows));
        for (int y = 0; y < rows; ++y) std::memcpy(&m_clipped[size_t(y) * rowBytes], source + size_t(y) * sourcePitch, rowBytes);
        source = m_clipped.data();
      }
      convert(source, destination, width, rows, target.pitch);
    }
  }
  m_newFrameReady = false;
}

CYvmMovie::~CYvmMovie() {
  if (m_opened) Close();
}

void CYvmMovie::SoundTrack(uint32_t track) {
  m_soundTrack = track;
  m_flags &= 4;
  throw Talmor::CYvmMovieException("CYvmMovie::SoundTrack : not supported");
}

void CYvmMovie::SetVolume(float volume) {
  CMovie::SetVolume(volume);
  // The player refuses 100 and above, so 1.0 leaves the sound's level alone.
  if (m_player) m_player->SetVolume(int(volume * 100.0f));
}

void CYvmMovie::Open(const std::string& path) {
  if (m_opened) Close();
  m_player = std::make_unique<CYvmPlayer>();
  m_player->Attach(10000);
  if (m_player->Open(path.c_str(), 0) != kYvmOk) {
    throw Talmor::CYvmMovieException("CYvmMovie::Open : error opening Yvm file");
  }
  // The frame surface is sized from the header: a damaged one that names no
  // picture, or one too large to hold, is an unreadable movie.
  const size_t frameBytes = size_t(m_player->Width()) * size_t(m_player->Height()) * 4;
  if (frameBytes == 0 || frameBytes > kYvmMaxPictureBytes) {
    throw Talmor::CYvmMovieException("CYvmMovie::Open : error opening Yvm file");
  }
  m_height = m_player->Height();
  m_width = m_player->Width();
  m_frameCount = m_player->FrameCount();
  m_frameRate = m_player->FrameRate();
  m_frameSurface = std::make_unique<CMipmapSurface>(uint32_t(m_width), uint32_t(m_height), CPixelFormat(PIXEL_A8R8G8B8), 0, 1);
  m_frameSurface->LockWithFlags(SURFACE_LOCK_WRITE, 0);  // the player writes into it until Close
  m_frameKind = kYvmPictureNone;
  m_newFrameReady = false;
  m_opened = true;
}

void CYvmMovie::Close() {
  if (!m_opened) return;
  if (m_player) m_player->Close();
  m_player.reset();
  if (m_frameSurface) m_frameSurface->Unlock();
  m_frameSurface.reset();
  m_frameEvent = nullptr;
  m_flags = 0;
  m_frameRate = 0;
  m_volume = 1.0f;
  m_opened = false;
  m_frameCount = m_currentFrame = 0;
  m_state = kMovieStopped;
}

int CYvmMovie::Play() {
  if (!m_opened || !m_player || !m_frameSurface || !m_frameSurface->pixels) return kYvmWrongState;
  m_texRect = {0.0f, 0.0f, float(m_width) / float(CeilPowerOfTwo(m_width)),
               float(m_height) / float(CeilPowerOfTwo(m_height))};
  m_frameEvent = m_player->CreateFrameEvent();
  m_framesSeen = 0;
  const int result = m_player->Start(m_frameSurface->pixels, kYvmOutputMemory, 16);
  m_state = kMoviePlaying;
  return result;
}

void CYvmMovie::Pause(bool pause) {
  if (!m_opened || !m_player) return;
  if (pause) {
    m_player->Pause();
    m_state = kMoviePaused;
  } else {
    m_player->Resume();
    m_state = kMoviePlaying;
  }
}

void CYvmMovie::Stop() {
  if (m_state == kMovieStopped || !m_player) return;
  m_state = kMovieStopped;
  m_player->Close();
}

void CYvmMovie::WaitFrame() {
  if (m_state == kMoviePlaying && m_player) {
    bool arrived = false;
    // Read before the frames: a player seen ended has counted all of them.
    bool running = m_player->IsRunning();
    if (m_frameEvent) {
      // Bounded: should the player's pacing die, the game goes on without
      // new frames instead of hanging here.
      const float rate = m_frameRate > 0 ? m_frameRate : 15.0f;
      const auto limit = std::chrono::milliseconds(int(std::max(100.0f, 4000.0f / rate)));
      // A frame is new when one was decoded since the last wait; the event
      // only wakes this thread. The player counts a frame before it signals
      // it, so a frame taken on its count leaves its signal set for the next
      // wait: a wake-up that brings no frame and no end waits on, or that
      // wait would give up at once and the game would pump the next sound
      // period before the player caught up, and skip pictures from then on.
      const auto deadline = std::chrono::steady_clock::now() + limit;
      while (m_player->FramesDecoded() == m_framesSeen && running) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        m_frameEvent->WaitFor(uint32_t(left.count()));
        running = m_player->IsRunning();
      }
      const uint32_t decoded = m_player->FramesDecoded();
      arrived = decoded != m_framesSeen;
      if (arrived) {
        m_framesSeen = decoded;
        m_newFrameReady = true;
        m_frameKind = m_player->PictureKind();
      }
      m_currentFrame = m_player->CurrentFrame();
    }
    // The movie stops at the first wait after its end that brings no frame,
    // so its last picture is shown whichever thread saw the end first.
    if (!arrived && !running) {
      m_currentFrame = m_player->CurrentFrame();
      Stop();
    }
  }
  std::this_thread::yield();
}

void CYvmMovie::Present(CSurface& target, const CRect& rect, bool clearBorders) {
  if (!m_frameSurface) return;
  PresentPicture(target, rect, clearBorders, m_frameSurface->pixels, m_frameKind);
}
