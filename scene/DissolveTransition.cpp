#include "scene/DissolveTransition.h"

CDissolveTransition::CDissolveTransition() { MakeScreenSurface(m_savedSource); }

// The old picture is captured once, into the saved copy: the blend on the
// screen reads only that, and the slower blend fills m_source from it first,
// so a second copy of the screen at every start would only be thrown away.
void CDissolveTransition::Start() {
  Restart();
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
    Copy(m_source, m_savedSource);
    Blend(m_target, m_source, NewPictureAlpha());
    ShowOnScreen(m_source);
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
