#pragma once

#include <array>
#include <cstdint>

#include "math3d/3DVector.h"

class CCamera;
class CSurface;
class CWarpRasterizer;
class CRenderer3D;

// The panorama as the inside of a cube of side 20 around the viewer, one
// face surface per side (faces numbered as the cube camera's), clipped at
// view depth 2 and projected with the view camera.
class CCubeMeshBase {
 public:
  static constexpr int kFaceCount = 6;
  static constexpr float kNearZ = 2.0f;
  static constexpr uint32_t kNearFlag = 0x10;

  struct TexCoord {
    float u = 0, v = 0;
  };
  // One vertex of a face polygon on the screen.
  struct ScreenVertex {
    float x, y;
    float inverseZ;
    float u, v;
  };
  // A face polygon after the near-plane clip: at most five corners.
  struct FacePolygon {
    std::array<ScreenVertex, 8> vertices;
    int count = 0;
  };

  CCubeMeshBase() { SetFaceSize(512); }

  // Texture coordinates inset one texel (1/n) on every side, so that the
  // edge texels of neighbouring faces are never sampled.
  void SetFaceSize(int faceSize);
  const TexCoord& GetTexCoord(int index) const { return m_texCoords[size_t(index)]; }
  const C3DVector& GetViewCorner(int corner) const { return m_viewCorners[size_t(corner)]; }

 protected:
  // Turns the corners into the view and marks those before the near plane.
  void PrepareView(const CCamera& view);
  // The face clipped at the near plane and projected; false when every
  // corner lies before the plane.
  bool ProjectFace(const CCamera& view, int face, FacePolygon& polygon) const;
  void SetTexCoords(float low, float high);

 private:
  std::array<C3DVector, 8> m_viewCorners{};
  std::array<uint32_t, 8> m_cornerFlags{};
  std::array<TexCoord, 24> m_texCoords{};
};

// Software drawing through the warp renderer into the bound destination.
class CCubeMesh : public CCubeMeshBase {
 public:
  void SetRenderer(CWarpRasterizer* renderer) { m_renderer = renderer; }
  // Draws the faces in order 0 to 5; a null face binds no texture and draws
  // nothing.
  void Draw(const CCamera& view, CSurface* faces[kFaceCount]);

 private:
  CWarpRasterizer* m_renderer = nullptr;
};

// Hardware drawing: transformed vertices into a vertex batch, one flush per
// face, depth testing off while the faces draw.
class CCubeMeshD3D : public CCubeMeshBase {
 public:
  void SetRenderer(CRenderer3D* batch) { m_batch = batch; }
  // A picture of imageSize texels in the top-left corner of a square
  // texture of textureSize.
  void SetTextureArea(int textureSize, int imageSize);
  void Draw(const CCamera& view, CSurface* faces[kFaceCount]);

 private:
  CRenderer3D* m_batch = nullptr;
  uint32_t m_savedStates[2] = {};
};
