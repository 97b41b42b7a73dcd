// The movie player's outputs besides plain memory: a surface of the caller,
// a picture of its own shown on a display by the player's display thread,
// and the pictures stretched to 800 x 600 or 1024 x 768. In these outputs
// every picture is first made in the player's own pixel format (own-format
// pictures as decoded, JPEG and MPEG-4 pictures converted with the pixel
// routines), then copied or stretched to the output.

#include <algorithm>
#include <cstring>
#include <system_error>

#include "display/Surface.h"
#include "platform/display/Display.h"
#include "video/DirectDrawManager.h"
#include "video/MoviePixels.h"
#include "video/YvmJpegDecoder.h"
#include "video/YvmPlayer.h"
#include "video/YvmXvidDecoder.h"

namespace {

constexpr uint32_t kDisplayPollMs = 20;

// The player's pixel format of a surface: 16 bits with the green mask of
// 5-5-5 is 15, other 16-bit formats 16, 32 bits 32; others have none.
int PixelFormatOf(const CSurface& surface) {
  if (surface.format.bitsPerPixel == 16) return surface.format.greenMask == 0x3E0 ? 15 : 16;
  return surface.format.bitsPerPixel == 32 ? 32 : 0;
}

}  // namespace

bool CYvmPlayer::SetScaleTarget(int target) {
  if (m_running) return false;
  if (target != 0 && target != 800 && target != 1024) {
    Fail(kYvmInvalidArgument);
    return false;
  }
  m_scaleTarget = target;
  return true;
}

bool CYvmPlayer::SetWindowPlacement(bool keepDisplayMode) {
  if (m_running) return false;
  m_keepDisplayMode = keepDisplayMode;
  return true;
}

bool CYvmPlayer::SetUseLibraries(int use) {
  if (m_running) return false;
  m_useLibraries = use;
  return true;
}

int CYvmPlayer::PrepareOutput(void* target, int mode) {
  if (target == nullptr) return kYvmInvalidArgument;
  m_outputMode = mode;
  switch (mode) {
    case kYvmOutputMemory:
      m_output = static_cast<uint8_t*>(target);
      break;
    case kYvmOutputSurface: {
      m_surface = static_cast<CSurface*>(target);
      const int format = PixelFormatOf(*m_surface);
      if (format == 0) return kYvmInvalidArgument;
      if (const int error = SetPixelFormat(format)) return error;
      break;
    }
    case kYvmOutputWindow: {
      m_display = static_cast<plat::IDisplay*>(target);
      // A 16-bit picture of its own is 5-5-5, as a 16-bit bitmap is.
      if (m_pixelFormat != 32) {
        if (const int error = SetPixelFormat(15)) return error;
      }
      try {
        m_windowPicture.assign(size_t(m_outputWidth) * size_t(m_outputHeight) * size_t(m_bytesPerPixel), 0);
      } catch (const std::bad_alloc&) {
        return kYvmOutOfMemory;
      }
      break;
    }
    default:
      return kYvmInvalidArgument;
  }
  if (UsesOwnPictures() && m_pictureA.empty()) return kYvmInvalidArgument;  // no pixel format chosen
  // The scalers stretch 640-pixel rows and nothing else.
  if (m_scaleTarget != 0 && m_width != kScaleSourceWidth) return kYvmInvalidArgument;
  return kYvmOk;
}

bool CYvmPlayer::DecodeOwnPicture(CYvmFrame& frame) {
  std::vector<uint8_t>& target = m_targetIsA ? m_pictureA : m_pictureB;
  const std::vector<uint8_t>& reference = m_targetIsA ? m_pictureB : m_pictureA;
  const int width = m_width, height = m_height;
  int maskLength = 0;
  const uint8_t* mask = m_maskCallback ? frame.FindChunk("AL", maskLength) : nullptr;
  int length = 0;
  if (const uint8_t* payload = frame.FindChunk("IX", length)) {
    m_ix.DecodeFrame(payload, size_t(length), reference.data(), target.data());
  } else if (const uint8_t* payload = frame.FindChunk("JP", length)) {
    m_scratch.resize(size_t(width) * size_t(height) * 3);
    // A picture that does not decode at the movie's size leaves the output as it was.
    if (!m_jpeg->Decode(payload, size_t(length), m_scratch.data(), width, height, false)) return true;
    if (m_pixelFormat == 15) ConvertRGB24ToRGB555Dither(m_scratch.data(), target.data(), width, height, width);
    if (m_pixelFormat == 16) ConvertRGB24ToRGB565Dither(m_scratch.data(), target.data(), width, height, width);
    if (m_pixelFormat == 32) ConvertRGB24ToARGB32(m_scratch.data(), target.data(), width, height, width);
  } else if (const uint8_t* payload = frame.FindChunk("XV", length)) {
    m_scratch.resize(size_t(width) * size_t(height) * 4);
    if (!m_xvid->Decode(payload, size_t(length), m_scratch.data(), width, height)) return true;
    if (m_pixelFormat == 15) ConvertARGB32ToRGB555Dither(m_scratch.data(), target.data(), width, height, width);
    if (m_pixelFormat == 16) ConvertARGB32ToRGB565Dither(m_scratch.data(), target.data(), width, height, width);
    if (m_pixelFormat == 32) std::memcpy(target.data(), m_scratch.data(), target.size());
  } else {
    return false;
  }
  OutputPicture(target.data(), mask, maskLength, length);
  m_targetIsA = !m_targetIsA;
  m_pictureKind = kYvmPictureOwnFormat;
  return true;
}

// Stretches the picture into `destination` (`pitch` pixels a row), never
// past `rows` rows of it: a movie taller than 480 rows is cut, not written
// beyond the output.
void CYvmPlayer::ScalePicture(const uint8_t* picture, void* destination, int pitch, int rows) const {
  const bool toEight = m_scaleTarget == 1024;
  const int sourceRows = std::min(m_height, toEight ? rows / 8 * 5 : rows / 5 * 4);
  using Scaler = void (*)(const void*, void*, int, int);
  const Scaler scaler = m_pixelFormat == 15   ? (toEight ? Scale555x5to8 : Scale555x4to5)
                        : m_pixelFormat == 16 ? (toEight ? Scale565x5to8 : Scale565x4to5)
                                              : (toEight ? ScaleARGB32x5to8 : ScaleARGB32x4to5);
  if (sourceRows > 0) scaler(picture, destination, sourceRows, pitch);
}

// The background rows first, then the picture over them through the mask;
// false when the owner gave no background.
bool CYvmPlayer::ComposeOverBackground(const uint8_t* picture, const uint8_t* mask, int maskLength,
                                       int pictureLength, uint8_t* output) {
  YvmMaskInfo info;
  m_maskCallback(uintptr_t(pictureLength), 0, info);
  if (info.background == nullptr || info.pitch < m_width) return false;
  const size_t rowBytes = size_t(m_width) * size_t(m_bytesPerPixel);
  const auto* background = static_cast<const uint8_t*>(info.background);
  for (int y = 0; y < m_height; ++y) {
    std::memcpy(output + size_t(y) * rowBytes, background + size_t(y) * size_t(info.pitch) * size_t(m_bytesPerPixel),
                rowBytes);
  }
  if (m_bytesPerPixel == 4) {
    ComposeMask32(mask, size_t(maskLength), picture, output, m_width, m_height, m_width);
  } else {
    ComposeMask16(mask, size_t(maskLength), picture, output, m_width, m_height, m_width, m_pixelFormat == 16);
  }
  info.pitch = m_width;
  m_maskCallback(uintptr_t(output), 1, info);
  return true;
}

void CYvmPlayer::OutputPicture(const uint8_t* picture, const uint8_t* mask, int maskLength, int pictureLength) {
  std::lock_guard<std::mutex> guard(m_outputLock);
  const size_t bytes = size_t(m_width) * size_t(m_height) * size_t(m_bytesPerPixel);
  if (m_outputMode == kYvmOutputMemory || m_outputMode == kYvmOutputWindow) {
    uint8_t* output = m_outputMode == kYvmOutputMemory ? m_output : m_windowPicture.data();
    if (m_scaleTarget == 0 && mask != nullptr && ComposeOverBackground(picture, mask, maskLength, pictureLength, output)) {
      return;
    }
    if (m_scaleTarget != 0) {
      ScalePicture(picture, output, m_outputWidth, m_outputHeight);
    } else {
      std::memcpy(output, picture, bytes);
    }
    return;
  }
  CSurfaceLock lock(*m_surface, SURFACE_LOCK_WRITE);
  if (m_surface->IsEmpty()) return;
  const int surfaceWidth = int(m_surface->width), surfaceHeight = int(m_surface->height);
  if (m_scaleTarget != 0) {
    // Stretched pictures fill the surface from its corner: one narrower than
    // the stretched rows takes none.
    if (surfaceWidth >= m_outputWidth) ScalePicture(picture, m_surface->pixels, m_surface->pitch, surfaceHeight);
    return;
  }
  const YvmBlit blit{picture, m_width, m_height, m_surface->pitch, 0, 0, m_width, m_height,
                     m_blitX, m_blitY, surfaceWidth, surfaceHeight};
  if (m_bytesPerPixel == 4) {
    CopyRectClipped32(blit, m_surface->pixels);
  } else {
    CopyRectClipped16(blit, m_surface->pixels);
  }
}

int CYvmPlayer::OpenInWindow(const char* path, plat::IDisplay* display, int frameLimit) {
  if (Open(path, 16) != kYvmOk) return Fail(kYvmWrongState);
  CreateFrameEvent();
  if (m_useLibraries == 255) m_useLibraries = m_directDraw != nullptr ? 1 : 0;
  if (frameLimit != 0) SetFrameLimit(frameLimit);
  // The movie's window is the display's: a display without one gets one of
  // the movie's size.
  if (display == nullptr || (!display->IsOpen() && !display->Open({m_outputWidth, m_outputHeight, false, ""}))) {
    Close();
    return Fail(kYvmWindowFailure);
  }
  m_display = display;
  int result = kYvmOk;
  if (m_useLibraries != 0 && m_directDraw != nullptr) {
    const int mode = m_keepDisplayMode ? DirectDrawManager::kWindowed : DirectDrawManager::kFullScreen;
    if ((!m_directDraw->IsOpen() && !m_directDraw->OpenDevice(display, m_directDraw->GetDevice(0), mode, 0)) ||
        !m_directDraw->SetDisplayMode(m_outputWidth, m_outputHeight, 16, 0)) {
      Close();
      return Fail(kYvmDirectDrawFailure);
    }
    CSurface* target = m_directDraw->GetBackSurface();
    if (m_scaleTarget == 0) {
      m_librarySurface = m_directDraw->CreateOffscreenSurface(m_outputWidth, m_outputHeight,
                                                              DirectDrawManager::kCapsSystemMemory);
      if (m_librarySurface == nullptr) {
        Close();
        return Fail(kYvmDirectDrawFailure);
      }
      target = m_librarySurface;
    }
    result = Start(target, kYvmOutputSurface, 16);
  } else {
    m_useLibraries = 0;
    result = Start(display, kYvmOutputWindow, 16);
  }
  if (result != kYvmOk) return Fail(result);
  try {
    m_displayThread = std::thread(&CYvmPlayer::DisplayThread, this);
  } catch (const std::system_error&) {
    Close();
    return Fail(kYvmThreadFailure);
  }
  return m_error;
}

void CYvmPlayer::DisplayThread() {
  while (m_running) {
    if (m_frameEvent == nullptr || !m_frameEvent->WaitFor(kDisplayPollMs) || !m_running) continue;
    PresentOwnPicture();
  }
}

void CYvmPlayer::PresentOwnPicture() {
  std::lock_guard<std::mutex> guard(m_outputLock);
  if (m_outputMode == kYvmOutputSurface && m_directDraw != nullptr) {
    if (m_librarySurface == nullptr || m_directDraw->DrawSurface(m_librarySurface, true, 0, 0)) m_directDraw->Present();
  } else if (m_outputMode == kYvmOutputWindow && m_display != nullptr) {
    const plat::Frame frame{m_windowPicture.data(), m_outputWidth, m_outputHeight,
                            m_outputWidth * m_bytesPerPixel,
                            m_bytesPerPixel == 4 ? plat::FrameLayout::X8R8G8B8 : plat::FrameLayout::R5G5B5};
    m_display->Present(frame);
  }
}

void CYvmPlayer::StopDisplay() {
  if (m_displayThread.joinable()) m_displayThread.join();
  if (m_librarySurface != nullptr && m_directDraw != nullptr) m_directDraw->ReleaseSurface(m_librarySurface);
  m_librarySurface = nullptr;
  if (m_ownDirectDraw) m_ownDirectDraw->Close();
  m_surface = nullptr;
  m_display = nullptr;
  std::vector<uint8_t>().swap(m_windowPicture);
  std::vector<uint8_t>().swap(m_scratch);
}
