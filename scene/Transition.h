#pragma once

#include <span>

#include "display/DirectDrawSurface.h"

// A short full-screen effect between two pictures, drawn over each finished
// frame before the flip. The engine core starts it, updates it with the game
// time, lets it draw (Step) and ends it when Step answers that it is done;
// the game core's factory makes and deletes the objects.
class CScreenTransition {
 public:
  virtual ~CScreenTransition() = default;
  virtual void Start() = 0;
  virtual void End() = 0;
  // Answers whether the effect runs.
  virtual bool Update(int gameTimeMs) = 0;
  // Draws over the back buffer; true once the effect is done.
  virtual bool Step() = 0;
  // Holds (false) or lets go (true) a running effect.
  virtual void SetState(bool running) = 0;
  // The duration in ms; the fader also takes the script it notifies. A
  // value left out keeps its setting.
  virtual void SetParameters(std::span<const int> values) = 0;
  // Around a change of display mode.
  virtual void ReleaseSurfaces() = 0;
  virtual void RestoreSurfaces() = 0;
};

// The common state, and a live cross-fade from the screen at the start to
// the frames drawn since. Surfaces have the back buffer's size and format
// and are made once per object.
class CTransition : public CScreenTransition {
 public:
  CTransition();

  void Start() override;
  void End() override;
  bool Update(int gameTimeMs) override;
  bool Step() override;
  void SetState(bool running) override { m_running = running; }
  void SetParameters(std::span<const int> values) override;
  void ReleaseSurfaces() override;
  void RestoreSurfaces() override;
  // The frame to blend with: a copy of the back buffer.
  virtual void PrepareTarget();

  int GetDuration() const { return m_duration; }
  float GetProgress() const { return m_progress; }
  bool IsRunning() const { return m_running; }
  bool IsFinished() const { return m_finished; }

 protected:
  // Held at progress 0 until the next update, not finished.
  void Restart();
  // The done test that begins every step: done when the progress left 0 to
  // 1; a done effect is ended (progress 1).
  bool IsDone();
  // The blend weight of the new picture, 0 to 256: on a scale of 256 the
  // start shows the old picture and the end the new one exactly (a scale
  // of 255 would leave 1/256 of the old picture in the last frame).
  int NewPictureAlpha() const { return static_cast<int>(256.0f * m_progress); }
  // Each channel of `into` moves alpha / 256 of the way to `from`; nothing
  // on a layout other than 5-5-5, 5-6-5 or 32-bit.
  static void Blend(CDirectDrawSurface& from, CDirectDrawSurface& into, int alpha);
  // Shows `over` moved alpha / 256 of the way to `from` without changing
  // either: what Blend into a copy of `over` and ShowOnScreen of it would
  // show. False, with nothing drawn, unless both and the screen share one
  // size and a layout Blend takes.
  static bool BlendOnScreen(CDirectDrawSurface& from, CDirectDrawSurface& over, int alpha);
  // Whole-surface copies; nothing while either surface is missing.
  static void Copy(CDirectDrawSurface& to, CDirectDrawSurface& from);
  static void CopyScreen(CDirectDrawSurface& to);
  static void ShowOnScreen(CDirectDrawSurface& from);
  static void MakeScreenSurface(CDirectDrawSurface& surface);

  int m_duration = 1000;
  float m_progress = 0.0f;
  int m_startTime = -1;
  bool m_finished = true;
  bool m_running = true;
  CDirectDrawSurface m_source;
  CDirectDrawSurface m_target;
};
