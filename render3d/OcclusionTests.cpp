// The per-face occlusion tests: after projection, faces that the occlusion
// buffer proves hidden become skipped. No stage of a draw runs them; the
// caller decides whether they pay.
#include "render3d/OcclusionTests.h"

#include <algorithm>

#include "render3d/OcclusionBuffer.h"

// Takes the bounding rectangle of a face's three corners together with the largest of their 1/z,
// so the buffer is asked about a shape at least as large and as near as the face itself. A face
// that is not proved hidden keeps its flag byte as it was.
void CullOccludedFaces(const FaceOcclusionRules& rules, const uint16_t* faces, uint32_t count, uint8_t* flags,
                       const ScreenVertex* screen, const CRect& viewport, const COcclusionBuffer& buffer) {
  for (uint32_t f = 0; f < count; ++f) {
    uint8_t& flag = flags[f];
    if (flag & rules.passedOver) continue;
    const uint16_t* corners = faces + 3 * f;
    float x0 = kFloatMax, y0 = kFloatMax, x1 = -kFloatMax, y1 = -kFloatMax, w = -kFloatMax;
    for (int k = 0; k < 3; ++k) {
      const ScreenVertex& s = screen[corners[k]];
      x0 = std::min(x0, s.x);
      x1 = std::max(x1, s.x);
      y0 = std::min(y0, s.y);
      y1 = std::max(y1, s.y);
      w = std::max(w, s.rhw);
    }
    // With edgeIsOff and a right edge of 640, a face whose smallest x is 640 counts as off;
    // without it that x must exceed 640. A face found off never reaches TestRect.
    if (rules.judgeViewport && RectOffViewport(viewport, x0, y0, x1, y1, rules.edgeIsOff)) {
      if (rules.cullOffViewport) flag = FACE_SKIPPED;
    } else if (buffer.TestRect(x0, y0, x1, y1, w) == 0) {
      // Replaces the whole byte, so the other bits the flag held are dropped.
      flag = FACE_SKIPPED;
    }
  }
}

namespace {

// Without kOutFar here, a face carrying that bit is still tested.
constexpr uint8_t kCulledOrNear = FACE_SKIPPED | kOutNear;

}  // namespace

void OcclusionCullFacesX87(const uint16_t* faces, uint32_t count, uint8_t* flags, const ScreenVertex* screen,
                           const CRect& viewport, const COcclusionBuffer& buffer) {
  CullOccludedFaces({kCulledOrNear, true, true, false}, faces, count, flags, screen, viewport, buffer);
}

void OcclusionCullFacesNoClipX87(const uint16_t* faces, uint32_t count, uint8_t* flags, const ScreenVertex* screen,
                                 const CRect& viewport, const COcclusionBuffer& buffer) {
  // As judgeViewport is false, the viewport is never read and the two rules after it have no
  // effect.
  CullOccludedFaces({kCulledOrNear, false, true, false}, faces, count, flags, screen, viewport, buffer);
}

void OcclusionCullFacesSseAos(const uint16_t* faces, uint32_t count, uint8_t* flags, const ScreenVertex* screen,
                              const CRect& viewport, const COcclusionBuffer& buffer) {
  CullOccludedFaces({kCulledNearOrFar, true, false, true}, faces, count, flags, screen, viewport, buffer);
}

void OcclusionCullFacesNoClipSseAos(const uint16_t* faces, uint32_t count, uint8_t* flags,
                                    const ScreenVertex* screen, const CRect& viewport,
                                    const COcclusionBuffer& buffer) {
  CullOccludedFaces({kCulledNearOrFar, false, false, true}, faces, count, flags, screen, viewport, buffer);
}
