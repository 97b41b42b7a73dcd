#include "scene/Transition.h"

#include "display/AlphaBlendRows.h"
#include "display/DirectDrawWindow.h"
#include "display/PixelFormat.h"

namespace {

// The blits of the effects wait for the display, as every item's blit does.
constexpr unsigned kBlitWait = 0x1000000;

CDirectDrawSurface& Screen() { return CDirectDrawWindow::BackSurface; }

}  // namespace

CTransition::CTransition() {
  MakeScreenSurface(m_source);
  MakeScreenSurface(m_target);
}

void CTransition::MakeScreenSurface(CDirectDrawSurface& surface) {
  surface.Release();
  if (!Screen().IsCreated()) return;
  surface.Initialize(Screen().width, Screen().height, Screen().format, DDSURFACE_SYSTEM_MEMORY);
}

void CTransition::Start() {
  m_startTime = -1;
  CopyScreen(m_source);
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
  m_progress = m_running ? static_cast<float>(gameTimeMs - m_startTime) / static_cast<float>(m_duration) : 0.0f;
  return m_running;
}

bool CTransition::IsDone() {
  const bool done = m_progress > 1.0f || m_progress < 0.0f;
  if (done && !m_finished) End();
  return done;
}

bool CTransition::Step() {
  const bool done = IsDone();
  if (!m_running) return done;
  PrepareTarget();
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
  MakeScreenSurface(m_source);
  MakeScreenSurface(m_target);
}

void CTransition::Copy(CDirectDrawSurface& to, CDirectDrawSurface& from) {
  if (to.IsCreated() && from.IsCreated()) Blit(to, from, kBlitWait);
}

void CTransition::CopyScreen(CDirectDrawSurface& to) { Copy(to, Screen()); }

void CTransition::ShowOnScreen(CDirectDrawSurface& from) { Copy(Screen(), from); }

void CTransition::Blend(CDirectDrawSurface& from, CDirectDrawSurface& into, int alpha) {
  if (!from.IsCreated() || !into.IsCreated() || from.width != into.width || from.height != into.height) return;
  using BlendRows = int (*)(const void*, void*, int, int, int, int);
  BlendRows blend = nullptr;
  switch (MaskBitCount(from.format.greenMask)) {
    case 5: blend = &AlphaBlendRows555; break;
    case 6: blend = &AlphaBlendRows565; break;
    case 8: blend = &AlphaBlendRows32; break;
    default: return;
  }
  if (from.format != into.format) return;
  CSurfaceLock fromLock(from, SURFACE_LOCK_READ | SURFACE_LOCK_WRITE);
  CSurfaceLock intoLock(into, SURFACE_LOCK_READ | SURFACE_LOCK_WRITE);
  blend(from.pixels, into.pixels, alpha, static_cast<int>(from.width), static_cast<int>(from.height), from.pitch);
}
