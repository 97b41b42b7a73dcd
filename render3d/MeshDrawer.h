#pragma once

#include <cstdint>

class CCamera;
class CFrame3D;
class CLight3D;
class CMesh3D;

// What the scenes and the frame ask of a mesh pipeline: lights, mesh draws
// and the deferred polygons that live from frame begin to frame end. The
// renderer holds one for Direct3D drawing and one for software drawing.
class IMeshDrawer {
 public:
  virtual ~IMeshDrawer() = default;
  // Adds to the light list; the caller empties it for a fresh set.
  virtual void AddLight(const CLight3D* light) = 0;
  virtual void ClearLights() = 0;
  // Draws the mesh placed by frame as camera sees it, or defers its polygons.
  virtual void DrawMesh(const CCamera& camera, CFrame3D& frame, CMesh3D& mesh, uint32_t flags) = 0;
  // Empties the deferred polygons and the frame's material copies.
  virtual void BeginFrame() = 0;
  // Draws the deferred polygons, nearest last.
  virtual void EndFrame() = 0;
};

// Draws nothing: the renderer's pipelines until real ones are installed.
class CNullMeshDrawer : public IMeshDrawer {
 public:
  void AddLight(const CLight3D*) override {}
  void ClearLights() override {}
  void DrawMesh(const CCamera&, CFrame3D&, CMesh3D&, uint32_t) override {}
  void BeginFrame() override {}
  void EndFrame() override {}
};
