#include "scene/DissolveTransition.h"

CDissolveTransition::CDissolveTransition() { MakeScreenSurface(m_savedSource); }

void CDissolveTransition::Start() {
  CTransition::Start();
  CopyScreen(m_savedSource);
  m_drawnSteps = 0;
  m_progress = 0.0f;
}

bool CDissolveTransition::Step() {
  const bool done = IsDone();
  if (!m_running) return done;
  if (m_drawnSteps == 0) {
    PrepareTarget();
    m_drawnSteps = 1;
  }
  if (!BlendOnScreen(m_target, m_savedSource, NewPictureAlpha())) {
    Blend(m_target, m_source, NewPictureAlpha());
    ShowOnScreen(m_source);
    Copy(m_source, m_savedSource);
  }
  return done;
}

void CDissolveTransition::ReleaseSurfaces() {
  CTransition::ReleaseSurfaces();
  m_savedSource.Release();
}

void CDissolveTransition::RestoreSurfaces() {
  CTransition::RestoreSurfaces();
  MakeScreenSurface(m_savedSource);
}
