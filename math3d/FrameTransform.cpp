/*
 * Composes two world transforms into one matrix and offset, so each point costs a single step
 * instead of a trip through world space.
 */
#include "math3d/FrameTransform.h"

#include "math3d/Frame3D.h"

CFrameTransform::CFrameTransform(const CFrame3D* to, const CFrame3D* from, int parts) {
  to->UpdateWorldTransform();
  from->UpdateWorldTransform();
  if (parts != kRotationOnly && parts != kFull) return;
  rotation = CMatrix3x3(to->WorldRotation().Conjugate() * from->WorldRotation());
  if (parts == kRotationOnly) return;
  const float toScale = to->WorldScale();
  translation = InverseRotateVector(
      to->WorldRotation(), (from->WorldPosition() - to->WorldPosition()) * (1.0f / toScale));
  scale = NonZeroScale(from->WorldScale() / toScale);
  // Done last, so Apply needs no separate scale step.
  for (float& element : rotation.m) element *= scale;
}
