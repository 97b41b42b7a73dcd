#pragma once

#include <cstdint>
#include <vector>

#include "base/Rect.h"
#include "math3d/Camera.h"
#include "math3d/OrientedBox.h"
#include "math3d/Quaternion.h"
#include "render3d/MeshPipeline.h"

class COrientedBoxNode;
class CPartitionNode;
class CSurface;

// A toolbox for looking at 3D scenes on a software surface the caller holds
// locked: shapes given in the space of any node are projected through a
// camera and drawn with the 2D primitives. A shape with a point nearer than
// the camera's near plane is left out whole, never cut.

// Where and how the shapes go: the clip rectangle defaults to the whole surface.
struct DebugDrawTarget {
  DebugDrawTarget(CSurface& target, const CCamera& view, const CRect& clipRect, uint32_t argb);
  DebugDrawTarget(CSurface& target, const CCamera& view, uint32_t argb);

  CSurface& surface;
  const CCamera& camera;
  CRect clip;
  uint32_t colour;
};

// Axes of 10 units in red, green and blue with the label in white at the origin.
void DrawNodeAxes(const DebugDrawTarget& target, const CFrame3D& node, const char* label);
void DrawPoint3D(const DebugDrawTarget& target, const CFrame3D& node, const C3DVector& point);
void DrawLine3D(const DebugDrawTarget& target, const CFrame3D& node, const C3DVector& a, const C3DVector& b);
void DrawLineBetweenNodes(const DebugDrawTarget& target, const CFrame3D& nodeA, const C3DVector& a,
                          const CFrame3D& nodeB, const C3DVector& b);
void DrawText3D(const DebugDrawTarget& target, const CFrame3D& node, const C3DVector& point, const char* text);
void DrawOrientedBox3D(const DebugDrawTarget& target, const CFrame3D& node, const COrientedBox& box);
void DrawAxisBox3D(const DebugDrawTarget& target, const CFrame3D& node, float x0, float y0, float z0, float x1,
                   float y1, float z1);
// Each polygon a list of indices into positions; an empty one is skipped.
void DrawPolygons3D(const DebugDrawTarget& target, const CFrame3D& node, const C3DVector* positions,
                    const std::vector<std::vector<uint16_t>>& polygons);
// The centre in white, then points every 20 degrees of longitude and latitude.
void DrawSphere3D(const DebugDrawTarget& target, const CFrame3D& node, const C3DVector& centre, float radius);
void DrawQuaternionAt(const DebugDrawTarget& target, const CFrame3D& node, const CQuaternion& q,
                      const C3DVector& position);
// The marker at w times the vector part.
void DrawQuaternion(const DebugDrawTarget& target, const CFrame3D& node, const CQuaternion& q);
void DrawQuaternionList(const DebugDrawTarget& target, const CFrame3D& node, const std::vector<CQuaternion>& list);
// The face's edges when it faces the camera, and its corner normals in grey.
void DrawMeshFace(const DebugDrawTarget& target, const CFrame3D& node, const MeshView& mesh, uint32_t face);
// Every leaf box of the tree in red, with the number of its items in white at
// its centre (the labels clipped to the whole surface); inner boxes are not drawn.
void DrawBoxTree(const DebugDrawTarget& target, const CFrame3D& node, const CPartitionNode* root);
// The same for a tree of oriented boxes, each leaf labelled with its face count.
void DrawOrientedBoxTree(const DebugDrawTarget& target, const CFrame3D& node, const COrientedBoxNode* root);
// The other camera's axes and name, then its viewing volume.
void DrawCameraFrustum(const DebugDrawTarget& target, const CCamera& other);
// The mesh's visible faces as outlines, through the debug pipeline.
void DrawMeshOutlines(const DebugDrawTarget& target, const CFrame3D& node, const MeshView& mesh);
void DrawMeshOutlinesWithTransform(const DebugDrawTarget& target, const MeshFrameGroup& group, const MeshView& mesh);

// The pipeline of the outline drawing: 2048 vertices and faces, no lights.
CMeshPipeline& DebugMeshPipeline();
