#pragma once

#include "scene/Transition.h"

// A dissolve from the screen as it was at the start to the first frame drawn
// after it; the new picture stays frozen for the length of the effect.
class CDissolveTransition : public CTransition {
 public:
  CDissolveTransition();

  void Start() override;
  bool Step() override;
  void ReleaseSurfaces() override;
  void RestoreSurfaces() override;

 private:
  int m_drawnSteps = 0;
  // The old picture as it was captured: every step blends from it.
  CDirectDrawSurface m_savedSource;
};
