/*
 * Draws the panorama cube by rotating its eight shared corners into view space once per draw, then
 * clipping and projecting each face from them. The base class does this geometry and keeps the
 * corners, their near flags and the texture coordinates; the view must be prepared before a face
 * is projected. One subclass hands the polygons to the software rasterizer, the other to a
 * Direct3D vertex batch.
 */
#include "panorama/CubeMesh.h"

#include "display/DirectDrawSurface.h"
#include "display/Surface.h"
#include "math3d/Camera.h"
#include "math3d/Frame3D.h"
#include "math3d/Quaternion.h"
#include "panorama/WarpRasterizer.h"
#include "raster/RasterState.h"
#include "render3d/Renderer3D.h"

namespace {

constexpr C3DVector kCorners[8] = {{-10, 10, 10},  {10, 10, 10},  {10, -10, 10},  {-10, -10, 10},
                                   {-10, 10, -10}, {10, 10, -10}, {10, -10, -10}, {-10, -10, -10}};
// Four corner indices per face, in order around its edge; face 0 uses corners 0 to 3, all at z =
// 10. The texture patterns below depend on this order.
constexpr uint16_t kFaceCorners[24] = {0, 1, 2, 3, 7, 6, 5, 4, 3, 2, 6, 7, 4, 5, 1, 0, 3, 7, 4, 0, 6, 2, 1, 5};
// Per face, whether its corners take the pattern (g,h),(h,h),(h,g),(g,g) or
// (h,g),(g,g),(g,h),(h,h).
constexpr bool kFlippedFace[6] = {false, true, false, false, true, true};

}  // namespace

void CCubeMeshBase::SetFaceSize(int faceSize) {
  // For 512 texels the coordinates run from 1/512 to 511/512.
  SetTexCoords(1.0f / float(faceSize), 1.0f - 1.0f / float(faceSize));
}

void CCubeMeshBase::SetTexCoords(float g, float h) {
  const TexCoord plain[4] = {{g, h}, {h, h}, {h, g}, {g, g}};
  const TexCoord flipped[4] = {{h, g}, {g, g}, {g, h}, {h, h}};
  for (int face = 0; face < kFaceCount; ++face)
    for (int j = 0; j < 4; ++j) m_texCoords[size_t(face * 4 + j)] = kFlippedFace[face] ? flipped[j] : plain[j];
}

void CCubeMeshBase::PrepareView(const CCamera& view) {
  // Only the rotation is used, so the cube stays centred on the viewer wherever the view camera
  // stands.
  const CQuaternion rotation = view.Frame().GetRotation(CFrame3D::Root());
  for (size_t k = 0; k < 8; ++k) {
    m_viewCorners[k] = InverseRotateVector(rotation, kCorners[k]);
    // A corner at depth exactly 2 counts as in front.
    m_cornerFlags[k] = m_viewCorners[k].z < kNearZ ? kNearFlag : 0;
  }
}

bool CCubeMeshBase::ProjectFace(const CCamera& view, int face, FacePolygon& polygon) const {
  const uint16_t* corners = &kFaceCorners[face * 4];
  const TexCoord* coords = &m_texCoords[size_t(face * 4)];
  uint32_t all = ~0u, any = 0;
  for (int j = 0; j < 4; ++j) {
    all &= m_cornerFlags[corners[j]];
    any |= m_cornerFlags[corners[j]];
  }
  polygon.count = 0;
  // A flag shared by all four corners means that nothing of the face is visible; the polygon is
  // left with a count of 0.
  if ((all & 0x3F) != 0) return false;
  const float fx = view.Fx(), fy = view.Fy(), cx = view.Cx(), cy = view.Cy();
  auto emit = [&](const C3DVector& p, float inverseZ, const TexCoord& uv) {
    polygon.vertices[size_t(polygon.count++)] = {fx * p.x * inverseZ + cx, fy * p.y * inverseZ + cy, inverseZ, uv.u,
                                                 uv.v};
  };
  if ((any & kNearFlag) == 0) {
    for (int j = 0; j < 4; ++j) {
      const C3DVector& p = m_viewCorners[corners[j]];
      emit(p, 1.0f / p.z, coords[j]);
    }
    return true;
  }
  // One-plane Sutherland-Hodgman from the pair (fourth corner, first).
  for (int j = 0, previous = 3; j < 4; previous = j++) {
    const C3DVector& c = m_viewCorners[corners[j]];
    const C3DVector& p = m_viewCorners[corners[previous]];
    const bool cFront = (m_cornerFlags[corners[j]] & kNearFlag) == 0;
    const bool pFront = (m_cornerFlags[corners[previous]] & kNearFlag) == 0;
    if (cFront != pFront) {
      // a is the corner in front and b the one behind, whichever way the edge runs, so two faces
      // sharing an edge compute the same crossing point.
      const C3DVector& a = cFront ? c : p;
      const C3DVector& b = cFront ? p : c;
      const TexCoord& ta = cFront ? coords[j] : coords[previous];
      const TexCoord& tb = cFront ? coords[previous] : coords[j];
      // b.z < 2 <= a.z, so the divisor is never zero; a.z = 10 and b.z = -10 give t = -8 / -20 =
      // 0.4.
      const float t = (kNearZ - a.z) / (b.z - a.z);
      const C3DVector crossing(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, kNearZ);
      emit(crossing, 1.0f / kNearZ, {ta.u + (tb.u - ta.u) * t, ta.v + (tb.v - ta.v) * t});
    }
    // Emitting the crossing before the corner keeps the vertices in order around the polygon. One
    // corner behind the plane gives three corners and two crossings, the maximum of five.
    if (cFront) emit(c, 1.0f / c.z, coords[j]);
  }
  return true;
}

void CCubeMesh::Draw(const CCamera& view, CSurface* faces[kFaceCount]) {
  PrepareView(view);
  RasterStateRecord& s = RasterState;
  for (int face = 0; face < kFaceCount; ++face) {
    CSurface* surface = faces[face];
    if (surface != nullptr) surface->LockWithFlags(SURFACE_LOCK_WRITE, 0);
    m_renderer->SetTexture(surface);
    m_renderer->SetDepthTexture(nullptr);
    m_renderer->SelectRoutine(WARP_MODE_PANORAMA);
    FacePolygon polygon;
    if (ProjectFace(view, face, polygon)) {
      // Each face writes from the start of the shared vertex buffer, so its setup routine has to
      // run before the next face overwrites it.
      RasterVertex* out = s.vertexBuffer;
      for (int i = 0; i < polygon.count; ++i) {
        const ScreenVertex& v = polygon.vertices[size_t(i)];
        *out++ = RasterVertex{v.x, v.y, v.inverseZ, v.u, v.v, 0, 0, 0, 0};
      }
      s.vertexEnd = out;
      if (polygon.count > 2 && s.setupRoutine != nullptr) s.setupRoutine();
    }
    if (surface != nullptr) {
      surface->flags &= SURFACE_UNLOCK_KEEP;
      surface->Unlock();
    }
  }
}

void CCubeMeshD3D::SetTextureArea(int textureSize, int imageSize) {
  // The image covers only part of the texture: 768 in 1024 gives 1/768 to 0.75 - 1/768, about
  // 0.0013 to 0.7487.
  SetTexCoords(1.0f / float(imageSize), float(imageSize) / float(textureSize) - 1.0f / float(imageSize));
}

void CCubeMeshD3D::Draw(const CCamera& view, CSurface* faces[kFaceCount]) {
  PrepareView(view);
  plat::IDevice3D* device = m_batch->Device();
  if (device == nullptr) return;
  for (int face = 0; face < kFaceCount; ++face) {
    device->SetRenderState(plat::D3DRS_ALPHABLENDENABLE, 0);
    // Both depth states are read before they are changed, so that they can be put back after the
    // face.
    m_savedStates[0] = device->GetRenderState(plat::D3DRS_ZENABLE);
    m_savedStates[1] = device->GetRenderState(plat::D3DRS_ZWRITEENABLE);
    device->SetRenderState(plat::D3DRS_ZWRITEENABLE, 0);
    device->SetRenderState(plat::D3DRS_ZENABLE, 0);
    device->SetTextureStageState(0, plat::D3DTSS_COLOROP, plat::D3DTOP_SELECTARG1);
    // A null entry or another kind of surface gives a null pointer here, which unbinds the texture
    // instead of leaving the previous face's bound.
    const auto* directDraw = dynamic_cast<const CDirectDrawSurface*>(faces[face]);
    device->SetTexture(0, directDraw != nullptr ? directDraw->GetTexture() : nullptr);
    device->SetRenderState(plat::D3DRS_ALPHATESTENABLE, 1);
    device->SetRenderState(plat::D3DRS_ALPHAREF, 1);
    // With the reference at 1, only texels of alpha 0 are rejected; the rest are blended by their
    // alpha.
    device->SetRenderState(plat::D3DRS_ALPHAFUNC, plat::D3DCMP_GREATEREQUAL);
    device->SetRenderState(plat::D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(plat::D3DRS_SRCBLEND, plat::D3DBLEND_SRCALPHA);
    device->SetRenderState(plat::D3DRS_DESTBLEND, plat::D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, plat::D3DTSS_COLOROP, plat::D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, plat::D3DTSS_ALPHAOP, plat::D3DTOP_SELECTARG1);
    FacePolygon polygon;
    if (ProjectFace(view, face, polygon)) {
      m_batch->BeginPolygon(uint32_t(polygon.count));
      for (int i = 0; i < polygon.count; ++i) {
        const ScreenVertex& v = polygon.vertices[size_t(i)];
        const float uv[2] = {v.u, v.v};
        m_batch->SetTexCoord0(uv);
        // Already in screen space, with 1/z last for perspective-correct texturing. The depth
        // grows with distance: 0.5 at the near plane, 0.9 at z = 10.
        const float position[4] = {v.x, v.y, 1.0f - v.inverseZ, v.inverseZ};
        m_batch->EmitVertex(position);
      }
      // The vertices must go out while this face's texture and the disabled depth states are still
      // set.
      m_batch->Flush();
    }
    device->SetRenderState(plat::D3DRS_ZWRITEENABLE, m_savedStates[1]);
    device->SetRenderState(plat::D3DRS_ZENABLE, m_savedStates[0]);
  }
}
