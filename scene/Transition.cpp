/*
 * Fades the screen from an old picture to the frames drawn since, by blending in memory. `Start`
 * copies the back buffer into `m_source`; on each frame `Update` turns the game time into a
 * progress, and `Step` copies the new frame into `m_target`, mixes the old picture into it and
 * shows the result. The clock starts at the first `Update` after `Start`, not at `Start` itself,
 * so the two must be called in that order.
 */
#include "scene/Transition.h"

#include <cstring>

#include "display/AlphaBlendRows.h"
#include "display/DirectDrawWindow.h"
#include "display/PixelFormat.h"

namespace {

// The blits of the effects wait for the display, as every item's blit does.
constexpr unsigned kBlitWait = 0x1000000;

CDirectDrawSurface& Screen() { return CDirectDrawWindow::BackSurface; }

using BlendRows = int (*)(const void*, void*, int, int, int, int);

// The constant-alpha rows of a layout; null for any but 5-5-5, 5-6-5 and
// 32-bit.
BlendRows BlendRowsOf(const CPixelFormat& format) {
  // Green sets the two 16-bit layouts apart: it has 5 bits in 5-5-5 and 6 in 5-6-5, while red and
  // blue have 5 in both.
  switch (MaskBitCount(format.greenMask)) {
    case 5: return &AlphaBlendRows555;
    case 6: return &AlphaBlendRows565;
    case 8: return &AlphaBlendRows32;
    default: return nullptr;
  }
}

bool SameLayout(const CDirectDrawSurface& a, const CDirectDrawSurface& b) {
  return a.IsCreated() && b.IsCreated() && a.width == b.width && a.height == b.height && a.format == b.format;
}

}  // namespace

CTransition::CTransition() {
  MakeScreenSurface(m_source);
  MakeScreenSurface(m_target);
}

void CTransition::MakeScreenSurface(CDirectDrawSurface& surface) {
  surface.Release();
  // Without a back buffer the surface stays released, and `Copy` and `Blend` then do nothing with
  // it.
  if (!Screen().IsCreated()) return;
  surface.Initialize(Screen().width, Screen().height, Screen().format, DDSURFACE_SYSTEM_MEMORY);
}

void CTransition::Start() {
  CopyScreen(m_source);
  Restart();
}

void CTransition::Restart() {
  // -1 marks a clock not yet started: time spent between here and the first `Update` does not
  // shorten the effect.
  m_startTime = -1;
  SetState(false);
  m_finished = false;
}

void CTransition::End() {
  if (m_finished) return;
  m_progress = 1.0f;
  m_finished = true;
}

bool CTransition::Update(int gameTimeMs) {
  if (m_startTime == -1) {
    SetState(true);
    m_startTime = gameTimeMs;
  }
  // Started at 5000 with a duration of 1000, a game time of 5250 gives 0.25. A held effect reads
  // 0, but its start time stays, so the time it was held counts once it runs again.
  m_progress = m_running ? static_cast<float>(gameTimeMs - m_startTime) / static_cast<float>(m_duration) : 0.0f;
  return m_running;
}

bool CTransition::IsDone() {
  // The answer is taken before `End`, which sets the progress to 1, a value this test counts as
  // not done. A game time earlier than the start also ends the effect.
  const bool done = m_progress > 1.0f || m_progress < 0.0f;
  // Bringing the progress back to 1 keeps the last blend in range: 1.03 would give a new-picture
  // weight of 263 and an old one of -7.
  if (done && !m_finished) End();
  return done;
}

bool CTransition::Step() {
  const bool done = IsDone();
  if (!m_running) return done;
  PrepareTarget();
  // `Blend` moves its second surface towards its first, so it takes the old picture's weight: at
  // progress 0.25 the new picture has 64 and the old one 192. `m_target` is changed in place,
  // which is why it is copied afresh before each blend.
  Blend(m_source, m_target, 256 - NewPictureAlpha());
  ShowOnScreen(m_target);
  return done;
}

void CTransition::SetParameters(std::span<const int> values) {
  if (!values.empty()) m_duration = values[0];
}

void CTransition::PrepareTarget() { CopyScreen(m_target); }

void CTransition::ReleaseSurfaces() {
  m_source.Release();
  m_target.Release();
}

void CTransition::RestoreSurfaces() {
  // Made again at the size and format of the new back buffer; the old picture `m_source` held is
  // not carried over.
  MakeScreenSurface(m_source);
  MakeScreenSurface(m_target);
}

void CTransition::Copy(CDirectDrawSurface& to, CDirectDrawSurface& from) {
  if (to.IsCreated() && from.IsCreated()) Blit(to, from, kBlitWait);
}

void CTransition::CopyScreen(CDirectDrawSurface& to) { Copy(to, Screen()); }

void CTransition::ShowOnScreen(CDirectDrawSurface& from) { Copy(Screen(), from); }

void CTransition::Blend(CDirectDrawSurface& from, CDirectDrawSurface& into, int alpha) {
  const BlendRows blend = BlendRowsOf(from.format);
  if (blend == nullptr || !SameLayout(from, into)) return;
  CSurfaceLock fromLock(from, SURFACE_LOCK_READ | SURFACE_LOCK_WRITE);
  CSurfaceLock intoLock(into, SURFACE_LOCK_READ | SURFACE_LOCK_WRITE);
  blend(from.pixels, into.pixels, alpha, static_cast<int>(from.width), static_cast<int>(from.height), from.pitch);
}

// Each row is copied to the screen and blended there while it is still in
// the cache: the frame is read twice and written once, where a blend into a
// copy and a copy to the screen would move it five times.
bool CTransition::BlendOnScreen(CDirectDrawSurface& from, CDirectDrawSurface& over, int alpha) {
  CDirectDrawSurface& screen = Screen();
  const BlendRows blend = BlendRowsOf(from.format);
  if (blend == nullptr || !SameLayout(from, over) || !SameLayout(over, screen) || screen.IsLocked()) return false;
  CSurfaceLock fromLock(from, SURFACE_LOCK_READ | SURFACE_LOCK_WRITE);
  CSurfaceLock overLock(over, SURFACE_LOCK_READ | SURFACE_LOCK_WRITE);
  CSurfaceLock screenLock(screen, SURFACE_LOCK_READ | SURFACE_LOCK_WRITE);
  // Rows laid end to end, as the whole-surface blend takes them.
  const auto packed = [](const CSurface& s) { return s.pixels != nullptr && s.pitch == static_cast<int32_t>(s.width); };
  // Pitch is counted in pixels here, so it equals the width when rows have no gap between them.
  // The test follows the locks because a DirectDraw surface gives its pixel address and pitch when
  // locked.
  if (!packed(from) || !packed(over) || !packed(screen)) return false;
  const size_t rowBytes = size_t{from.width} * from.BytesPerPixel();
  for (int row = 0; row < static_cast<int>(from.height); ++row) {
    // The row must hold the `over` picture before the blend, which moves what is already on the
    // screen towards `from`.
    std::memcpy(screen.Row(row), over.Row(row), rowBytes);
    blend(from.Row(row), screen.Row(row), alpha, static_cast<int>(from.width), 1, screen.pitch);
  }
  return true;
}
