#pragma once

#include <cstdint>

#include "base/Rect.h"
#include "math3d/Camera.h"
#include "render3d/MeshDrawState.h"

class COcclusionBuffer;

// Whether a screen rectangle lies off the inclusive viewport. With
// edgeIsOff, a rectangle that only touches its right or bottom edge counts
// as off as well.
inline bool RectOffViewport(const CRect& view, float x0, float y0, float x1, float y1, bool edgeIsOff = false) {
  const float right = static_cast<float>(view.right), bottom = static_cast<float>(view.bottom);
  return x1 < static_cast<float>(view.left) || y1 < static_cast<float>(view.top) ||
         (edgeIsOff ? x0 >= right || y0 >= bottom : x0 > right || y0 > bottom);
}

// How a per-face occlusion routine treats the faces of a projected mesh.
struct FaceOcclusionRules {
  uint8_t passedOver;    // face flag bits that leave a face as it is
  bool judgeViewport;    // a face off the viewport is settled without the buffer
  bool cullOffViewport;  // and then becomes skipped, or else keeps its flag
  bool edgeIsOff;        // touching the right or bottom edge counts as off
};

// The face flag bits the portable and the SSE record forms pass over.
constexpr uint8_t kCulledNearOrFar = FACE_SKIPPED | kOutNear | kOutFar;

// Each face not passed over whose screen rectangle (the bounding box of its
// three screen records, at their largest 1/z) the buffer proves hidden
// becomes skipped (0x40).
void CullOccludedFaces(const FaceOcclusionRules& rules, const uint16_t* faces, uint32_t count, uint8_t* flags,
                       const ScreenVertex* screen, const CRect& viewport, const COcclusionBuffer& buffer);

// The members of the processor stage sets. The x87 members pass over culled
// faces and faces crossing the near plane and cull a face off the viewport;
// the SSE record members also pass over faces crossing the far plane, leave a
// face off the viewport as it is, and count a face touching the right or
// bottom edge as off. The NoClip forms, for a mesh wholly inside the frustum,
// do not look at the viewport.
void OcclusionCullFacesX87(const uint16_t* faces, uint32_t count, uint8_t* flags, const ScreenVertex* screen,
                           const CRect& viewport, const COcclusionBuffer& buffer);
void OcclusionCullFacesNoClipX87(const uint16_t* faces, uint32_t count, uint8_t* flags, const ScreenVertex* screen,
                                 const CRect& viewport, const COcclusionBuffer& buffer);
void OcclusionCullFacesSseAos(const uint16_t* faces, uint32_t count, uint8_t* flags, const ScreenVertex* screen,
                              const CRect& viewport, const COcclusionBuffer& buffer);
void OcclusionCullFacesNoClipSseAos(const uint16_t* faces, uint32_t count, uint8_t* flags,
                                    const ScreenVertex* screen, const CRect& viewport,
                                    const COcclusionBuffer& buffer);
