#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Rect.h"
#include "display/Exception.h"
#include "display/Surface.h"
#include "video/YvmPlayer.h"

namespace Talmor {

struct CMovieException : CException {
  explicit CMovieException(const std::string& text) : CException(text) {}
};

struct CYvmMovieException : CMovieException {
  explicit CYvmMovieException(const std::string& text) : CMovieException(text) {}
};

}  // namespace Talmor

enum MovieState { kMoviePaused = 0, kMovieStopped = 1, kMoviePlaying = 2 };

// The part of the frame surface the movie covers when the surface is a texture.
struct MovieTexRect {
  float left = 0, top = 0, right = 0, bottom = 0;
};

// A movie as the engine sees it: open, play, pause, stop, its time and size,
// and the newest frame presented into a surface. Each game frame calls
// WaitFrame (which paces the main thread by the movie) and then Present.
class CMovie {
 public:
  CMovie() = default;
  virtual ~CMovie() = default;
  CMovie(const CMovie&) = delete;
  CMovie& operator=(const CMovie&) = delete;

  uint32_t GetFlags() const { return m_flags; }
  void SetFlags(uint32_t bits) { m_flags |= bits; }
  virtual void SoundTrack(uint32_t track) = 0;
  uint32_t GetSoundTrack() const { return m_soundTrack; }
  float GetVolume() const { return m_volume; }
  virtual void SetVolume(float volume) { m_volume = volume; }
  int GetFrameCount() const { return m_frameCount; }
  int GetCurrentFrame() const { return m_currentFrame; }
  float GetTime() const { return m_frameRate > 0 ? float(m_currentFrame) / m_frameRate : 0.0f; }
  float GetDuration() const { return m_frameRate > 0 ? float(m_frameCount) / m_frameRate : 0.0f; }
  float GetFps() const { return m_frameRate; }
  int GetHeight() const { return m_height; }
  int GetWidth() const { return m_width; }
  virtual CSurface* GetFrameSurface() = 0;
  MovieTexRect GetTexRect() const { return m_texRect; }

  // Throws Talmor::CMovieException (or a subclass) when the movie cannot be opened.
  virtual void Open(const std::string& path) = 0;
  virtual void Close() = 0;
  // The player's start result (0 when it plays).
  virtual int Play() = 0;
  virtual void Pause(bool pause) = 0;
  int GetState() const { return m_state; }
  // The movie must be opened again to play again.
  virtual void Stop() = 0;
  // Draws the newest frame with its top-left corner at the rectangle's,
  // clipped to the target; with `clearBorders` the target outside the
  // rectangle is filled with black. For frame surfaces of 32-bit pixels.
  virtual void Present(CSurface& target, const CRect& rect, bool clearBorders);
  virtual void WaitFrame() = 0;
  virtual void NoOp(uint32_t) {}

 protected:
  // The picture in `frame` (`width` x `height`, packed rows) into the target.
  void PresentPicture(CSurface& target, const CRect& rect, bool clearBorders, const void* frame,
                      YvmPictureKind kind);

  uint32_t m_flags = 0;
  uint32_t m_soundTrack = 0;
  int m_height = 0, m_width = 0;
  float m_frameRate = 0;
  float m_volume = 1.0f;
  bool m_opened = false;
  int m_frameCount = 0, m_currentFrame = 0;
  int m_state = kMovieStopped;
  MovieTexRect m_texRect;
  bool m_newFrameReady = false;

 private:
  std::vector<uint8_t> m_clipped;  // the visible part of a clipped frame
};

// A movie of the engine's own format, played by a CYvmPlayer into the memory
// of a frame surface and converted into the screen's format by Present.
class CYvmMovie : public CMovie {
 public:
  CYvmMovie() = default;
  ~CYvmMovie() override;

  void SoundTrack(uint32_t track) override;
  void SetVolume(float volume) override;
  CSurface* GetFrameSurface() override { return m_frameSurface.get(); }
  void Open(const std::string& path) override;
  void Close() override;
  int Play() override;
  void Pause(bool pause) override;
  void Stop() override;
  void Present(CSurface& target, const CRect& rect, bool clearBorders) override;
  void WaitFrame() override;

 private:
  std::unique_ptr<CYvmPlayer> m_player;
  std::unique_ptr<CMipmapSurface> m_frameSurface;
  plat::CEvent* m_frameEvent = nullptr;
  uint32_t m_framesSeen = 0;  // the player's decoded frames at the last wait
  YvmPictureKind m_frameKind = kYvmPictureNone;
};
