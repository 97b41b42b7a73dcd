/*
 * Projects points, lines, boxes, polygons, tree leaves and camera volumes through a camera and
 * draws them with 2D primitives. Points and text pass through ToScreen, which refuses what it
 * cannot project; box, polygon and face edges go through Segment, so a refused end drops that one
 * line while the others are still drawn. Mesh outlines take another path: a shared pipeline is
 * given an outline context, processes the mesh, then emits the outlines. Pipeline and context are
 * static, so one outline draw must finish before the next begins.
 */
#include "render3d/DebugDraw3D.h"

#include <cmath>
#include <string>

#include "display/Draw.h"
#include "math3d/Frame3D.h"
#include "render3d/OrientedBoxTree.h"
#include "render3d/PartitionTree.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kGrey = 0xFF808080;
// Pi / 180, the factor from degrees to radians.
constexpr float kDegree = 0.017453292f;

// The right and bottom sides name the last column and row: a 640 by 480 surface gives (0, 0, 639,
// 479).
CRect WholeSurface(const CSurface& surface) {
  return CRect(0, 0, static_cast<int>(surface.width) - 1, static_cast<int>(surface.height) - 1);
}

// The pixel of a node-space point, or false when it lies nearer than the near plane.
bool ToScreen(const CCamera& camera, const CFrame3D& node, const C3DVector& p, CPoint& pixel) {
  CPointHit hit;
  ProjectThroughCamera(hit, camera, node, p);
  if (!hit.hit) return false;
  // 2^30 either way: a point just past the near plane can project very far off screen, and its
  // coordinates must still fit an int. On failure the caller's pixel is left untouched.
  constexpr float kLimit = 1073741824.0f;
  pixel = CPoint(TruncateClamped(hit.point.x, -kLimit, kLimit), TruncateClamped(hit.point.y, -kLimit, kLimit));
  return true;
}

// Each end is projected from its own node's space, so a line can join two separately placed nodes.
// Both ends must project before anything is drawn.
void Segment(const DebugDrawTarget& t, const CFrame3D& nodeA, const C3DVector& a, const CFrame3D& nodeB,
             const C3DVector& b, uint32_t colour) {
  CPoint from, to;
  if (!ToScreen(t.camera, nodeA, a, from) || !ToScreen(t.camera, nodeB, b, to)) return;
  DrawLine(t.surface, from, to, t.clip, &colour);
}

// The twelve edges of a box from its eight corners: corner k has bit 0, 1, 2
// for the sign along each axis.
void BoxEdges(const DebugDrawTarget& t, const CFrame3D& node, const C3DVector corners[8]) {
  for (int k = 0; k < 8; ++k) {
    // axis takes the values 1, 2 and 4. Drawing only from the corner whose bit is clear gives each
    // edge once: corner 5 (binary 101) joins just corner 7, and corner 7 starts no edge.
    for (int axis = 1; axis < 8; axis <<= 1) {
      if (!(k & axis)) Segment(t, node, corners[k], node, corners[k | axis], t.colour);
    }
  }
}

}  // namespace

// Surface and camera are held by reference and must outlive the target; the clip rectangle and
// colour are copies.
DebugDrawTarget::DebugDrawTarget(CSurface& target, const CCamera& view, const CRect& clipRect, uint32_t argb)
    : surface(target), camera(view), clip(clipRect), colour(argb) {}

DebugDrawTarget::DebugDrawTarget(CSurface& target, const CCamera& view, uint32_t argb)
    : DebugDrawTarget(target, view, WholeSurface(target), argb) {}

void DrawNodeAxes(const DebugDrawTarget& t, const CFrame3D& node, const char* label) {
  const C3DVector ends[4] = {C3DVector(), C3DVector(10, 0, 0), C3DVector(0, 10, 0), C3DVector(0, 0, 10)};
  CPoint pixels[4];
  for (int k = 0; k < 4; ++k) {
    // All four points are projected before the first line is drawn, so one refused point leaves
    // out the axes and the label together.
    if (!ToScreen(t.camera, node, ends[k], pixels[k])) return;
  }
  const uint32_t colours[3] = {kRed, kGreen, kBlue};
  for (int k = 0; k < 3; ++k) DrawLine(t.surface, pixels[0], pixels[k + 1], t.clip, &colours[k]);
  DrawString(t.surface, pixels[0], label, t.clip, &kWhite);
}

void DrawPoint3D(const DebugDrawTarget& t, const CFrame3D& node, const C3DVector& point) {
  CPoint pixel;
  if (ToScreen(t.camera, node, point, pixel)) PutPixel(t.surface, pixel, t.clip, &t.colour);
}

void DrawLine3D(const DebugDrawTarget& t, const CFrame3D& node, const C3DVector& a, const C3DVector& b) {
  Segment(t, node, a, node, b, t.colour);
}

void DrawLineBetweenNodes(const DebugDrawTarget& t, const CFrame3D& nodeA, const C3DVector& a,
                          const CFrame3D& nodeB, const C3DVector& b) {
  Segment(t, nodeA, a, nodeB, b, t.colour);
}

void DrawText3D(const DebugDrawTarget& t, const CFrame3D& node, const C3DVector& point, const char* text) {
  CPoint pixel;
  if (ToScreen(t.camera, node, point, pixel)) DrawString(t.surface, pixel, text, t.clip, &t.colour);
}

void DrawOrientedBox3D(const DebugDrawTarget& t, const CFrame3D& node, const COrientedBox& box) {
  C3DVector corners[8];
  for (int k = 0; k < 8; ++k) {
    corners[k] = box.centre;
    for (int axis = 0; axis < 3; ++axis) {
      // Bit number axis of k picks the side: k = 5 takes the positive extent on axes 0 and 2 and
      // the negative one on axis 1. BoxEdges relies on this numbering.
      corners[k] += box.axis[axis] * (((k >> axis) & 1) ? box.extent[axis] : -box.extent[axis]);
    }
  }
  BoxEdges(t, node, corners);
}

void DrawAxisBox3D(const DebugDrawTarget& t, const CFrame3D& node, float x0, float y0, float z0, float x1, float y1,
                   float z1) {
  C3DVector corners[8];
  for (int k = 0; k < 8; ++k) corners[k] = C3DVector((k & 1) ? x1 : x0, (k & 2) ? y1 : y0, (k & 4) ? z1 : z0);
  BoxEdges(t, node, corners);
}

// The indices are not checked against positions, so the caller must pass valid ones.
void DrawPolygons3D(const DebugDrawTarget& t, const CFrame3D& node, const C3DVector* positions,
                    const std::vector<std::vector<uint16_t>>& polygons) {
  for (const std::vector<uint16_t>& polygon : polygons) {
    for (size_t k = 0; k < polygon.size(); ++k) {
      // The modulo closes the outline: with four corners, k = 3 joins the last corner to corner 0.
      DrawLine3D(t, node, positions[polygon[k]], positions[polygon[(k + 1) % polygon.size()]]);
    }
  }
}

void DrawSphere3D(const DebugDrawTarget& t, const CFrame3D& node, const C3DVector& centre, float radius) {
  // The sphere ignores the caller's clip rectangle and is clipped to the whole surface.
  const DebugDrawTarget whole(t.surface, t.camera, t.colour);
  CPoint pixel;
  if (ToScreen(t.camera, node, centre, pixel)) PutPixel(t.surface, pixel, whole.clip, &kWhite);
  // 18 steps of longitude by 9 of latitude make 162 points. Each is projected on its own, so a
  // sphere crossing the near plane loses just the points that fail.
  for (int lon = 0; lon < 360; lon += 20) {
    for (int lat = 0; lat < 180; lat += 20) {
      const float a = static_cast<float>(lon) * kDegree, b = static_cast<float>(lat) * kDegree;
      DrawPoint3D(whole, node,
                  centre + C3DVector(radius * std::cos(a) * std::cos(b), radius * std::sin(a) * std::cos(b),
                                     radius * std::sin(b)));
    }
  }
}

// Draws a line of 15 times the vector part from the position, and a cross through the position at
// right angles to it. Nothing is normalised, so the marker shrinks with the vector part and
// collapses to a point when that is zero.
void DrawQuaternionAt(const DebugDrawTarget& t, const CFrame3D& node, const CQuaternion& q,
                      const C3DVector& position) {
  const C3DVector a(q.x, q.y, q.z);
  DrawLine3D(t, node, position, position + a * 15.0f);
  // Perpendicular to a, since q.x * q.z - q.z * q.x = 0. It vanishes when a lies along the y axis,
  // so the next line then takes another perpendicular, built from y and z.
  C3DVector u(q.z, 0.0f, -q.x);
  if (u.Length() < 0.00001f) u = C3DVector(0.0f, -q.z, q.y);
  const C3DVector v = Cross(u, a);
  DrawLine3D(t, node, position - u * 5.0f, position + u * 5.0f);
  DrawLine3D(t, node, position - v * 5.0f, position + v * 5.0f);
}

void DrawQuaternion(const DebugDrawTarget& t, const CFrame3D& node, const CQuaternion& q) {
  DrawQuaternionAt(t, node, q, C3DVector(q.x, q.y, q.z) * q.w);
}

void DrawQuaternionList(const DebugDrawTarget& t, const CFrame3D& node, const std::vector<CQuaternion>& list) {
  for (const CQuaternion& q : list) DrawQuaternion(t, node, q);
}

// A face number out of range draws nothing. The planes array is read without a null check and must
// be present, while the normals are optional.
void DrawMeshFace(const DebugDrawTarget& t, const CFrame3D& node, const MeshView& mesh, uint32_t face) {
  if (face >= mesh.faceCount) return;
  const uint16_t* c = mesh.faceIndices + 3 * face;
  const MeshPlane& plane = mesh.planes[face];
  const CFrame3D& eye = t.camera.Frame();
  // The viewing direction in the node's space, where the face's plane is given. With bit 0 of the
  // projection mode set it runs from the camera position to a corner of the face; otherwise it is
  // the camera's z axis, the same for the whole mesh.
  const C3DVector view =
      (t.camera.ProjectionMode() & 1)
          ? mesh.positions[c[0]] - node.WorldToLocal(eye.WorldPosition())
          : InverseRotateVector(node.WorldRotation(), RotateVector(eye.WorldRotation(), C3DVector(0, 0, 1)));
  // A face looks at the camera when its normal points against the viewing direction: normal (0, 0,
  // -1) with view (0, 0, 1) gives -1 and is drawn. A face seen edge-on gives 0 and is left out.
  if (DotProduct(C3DVector(plane.a, plane.b, plane.c), view) >= 0.0f) return;
  DrawLine3D(t, node, mesh.positions[c[0]], mesh.positions[c[2]]);
  DrawLine3D(t, node, mesh.positions[c[0]], mesh.positions[c[1]]);
  DrawLine3D(t, node, mesh.positions[c[1]], mesh.positions[c[2]]);
  if (mesh.groupNormals == nullptr || mesh.cornerGroupVertices == nullptr) return;
  for (int k = 0; k < 3; ++k) {
    const C3DVector& corner = mesh.positions[c[k]];
    // Normals are stored per group vertex, so each corner first looks up its group vertex and then
    // the normal.
    const C3DVector& normal = mesh.groupNormals[mesh.cornerGroupVertices[3 * face + k]].normal;
    Segment(t, node, corner, node, corner + normal * 50.0f, kGrey);
  }
}

namespace {

// These overloads give both node types the same access to their children, so one traversal serves
// raw and owning pointers.
const CPartitionNode* FirstChild(const CPartitionNode& node) { return node.left; }
const CPartitionNode* SecondChild(const CPartitionNode& node) { return node.right; }
const COrientedBoxNode* FirstChild(const COrientedBoxNode& node) { return node.firstChild.get(); }
const COrientedBoxNode* SecondChild(const COrientedBoxNode& node) { return node.secondChild.get(); }

// Hands every leaf of a box tree to `drawLeaf` with the targets of its box
// (red, clipped) and its label (white, whole surface): depth-first, first
// children before second ones, without recursion, as a tree over very
// unevenly spread items may be as deep as it has items.
template <class Node, class DrawLeaf>
void DrawTreeLeaves(const DebugDrawTarget& t, const Node* root, DrawLeaf drawLeaf) {
  const DebugDrawTarget boxes(t.surface, t.camera, t.clip, kRed);
  const DebugDrawTarget labels(t.surface, t.camera, kWhite);
  std::vector<const Node*> pending;
  if (root != nullptr) pending.push_back(root);
  while (!pending.empty()) {
    const Node* at = pending.back();
    pending.pop_back();
    if (at->IsLeaf()) {
      drawLeaf(boxes, labels, *at);
      continue;
    }
    // The second child is pushed first so that the first one is popped first: a root with leaves A
    // and B draws A, then B. An inner node may lack a second child but must have a first.
    if (SecondChild(*at) != nullptr) pending.push_back(SecondChild(*at));
    pending.push_back(FirstChild(*at));
  }
}

}  // namespace

void DrawBoxTree(const DebugDrawTarget& t, const CFrame3D& node, const CPartitionNode* root) {
  DrawTreeLeaves(t, root, [&](const DebugDrawTarget& boxes, const DebugDrawTarget& labels, const CPartitionNode& leaf) {
    const CBoundingBox& box = leaf.box;
    DrawAxisBox3D(boxes, node, box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z);
    // A leaf that is not a CPartitionLeaf carries no item list and is labelled 0.
    const auto* items = dynamic_cast<const CPartitionLeaf*>(&leaf);
    const std::string count = std::to_string(items != nullptr ? items->items.size() : 0);
    DrawText3D(labels, node, (box.min + box.max) * 0.5f, count.c_str());
  });
}

void DrawOrientedBoxTree(const DebugDrawTarget& t, const CFrame3D& node, const COrientedBoxNode* root) {
  DrawTreeLeaves(t, root,
                 [&](const DebugDrawTarget& boxes, const DebugDrawTarget& labels, const COrientedBoxNode& leaf) {
                   DrawOrientedBox3D(boxes, node, leaf.box);
                   DrawText3D(labels, node, leaf.box.centre, std::to_string(leaf.faces.size()).c_str());
                 });
}

void DrawCameraFrustum(const DebugDrawTarget& t, const CCamera& other) {
  const CFrame3D& frame = other.Frame();
  // The axes and name are clipped to the whole surface, while the volume's lines below keep the
  // caller's clip rectangle.
  DrawNodeAxes(DebugDrawTarget(t.surface, t.camera, t.colour), frame, other.Name().c_str());
  const CRect& v = other.Viewport();
  const float xs[4] = {static_cast<float>(v.left), static_cast<float>(v.right), static_cast<float>(v.right),
                       static_cast<float>(v.left)};
  const float ys[4] = {static_cast<float>(v.top), static_cast<float>(v.top), static_cast<float>(v.bottom),
                       static_cast<float>(v.bottom)};
  C3DVector far[4], near[4];
  const int mode = other.ProjectionMode();
  for (int k = 0; k < 4; ++k) {
    // The third component is the reciprocal of the depth, so 1 / Far puts the corner on the far
    // plane.
    far[k] = other.Unproject(C3DVector(xs[k], ys[k], 1.0f / other.Far()));
    // Near corners lie in the camera's z = 0 plane. A parallel view keeps the far corner's x and
    // y; otherwise the screen offset from the centre is divided by the scale: x 0 with Cx 320 and
    // Fx 320 gives -1. The perspective branch does not use them, as its lines start at the
    // camera's origin.
    near[k] = mode == CCamera::kParallel
                  ? C3DVector(far[k].x, far[k].y, 0.0f)
                  : C3DVector((xs[k] - other.Cx()) / other.Fx(), (ys[k] - other.Cy()) / other.Fy(), 0.0f);
  }
  for (int k = 0; k < 4; ++k) {
    const int next = (k + 1) % 4;
    if (mode == CCamera::kPerspective) {
      DrawLineBetweenNodes(t, frame, C3DVector(), frame, far[k]);
      DrawLineBetweenNodes(t, frame, far[k], frame, far[next]);
    } else if (mode == CCamera::kParallel) {
      DrawLineBetweenNodes(t, frame, far[k], frame, far[next]);
      DrawLineBetweenNodes(t, frame, near[k], frame, near[next]);
      DrawLineBetweenNodes(t, frame, near[k], frame, far[k]);
    } else if (mode == CCamera::kEyePoint || mode == CCamera::kEyePointKeepFar) {
      // The rectangle in the z = 0 plane is the window, and lines run to its corners from the
      // separate eye point.
      DrawLineBetweenNodes(t, frame, near[k], frame, near[next]);
      DrawLineBetweenNodes(t, frame, other.Eye(), frame, near[k]);
    }
  }
}

CMeshPipeline& DebugMeshPipeline() {
  // Built on the first call and shared by every later one, so its state carries over between
  // draws.
  static CMeshPipeline pipeline(2048, 2048);
  return pipeline;
}

namespace {

OutlineContext& PrepareOutlines(const DebugDrawTarget& t) {
  // Static because the pipeline is handed its address and uses it after this function returns.
  // Each call overwrites the fields and resets the count.
  static OutlineContext context;
  context.surface = &t.surface;
  context.clip = t.clip;
  context.colour = t.colour;
  context.count = 0;
  DebugMeshPipeline().SetOutlineContext(&context);
  return context;
}

// The camera kind of the draw flags: perspective 0, parallel 0x200, eye point 0x400.
uint32_t CameraKind(const CCamera& camera) { return static_cast<uint32_t>((camera.ProjectionMode() & 6) << 8); }

// A kind matching none of the three branches draws no outlines.
void DrawOutlinesOfKind(const CCamera& camera, const MeshView& mesh, uint32_t kind) {
  CMeshPipeline& pipeline = DebugMeshPipeline();
  if (kind == 0) {
    pipeline.DrawOutlinesPerspective(camera, mesh);
  } else if (kind == PIPE_CAMERA_PARALLEL) {
    pipeline.DrawOutlinesParallel(camera, mesh);
  } else if (kind == PIPE_CAMERA_EYE_POINT) {
    pipeline.DrawOutlinesEyePoint(camera, mesh);
  }
}

}  // namespace

void DrawMeshOutlines(const DebugDrawTarget& t, const CFrame3D& node, const MeshView& mesh) {
  // The context must be set before the pipeline runs, and the mesh must be drawn before its
  // outlines, which work from the results of that draw.
  PrepareOutlines(t);
  CMeshPipeline& pipeline = DebugMeshPipeline();
  const uint32_t kind = CameraKind(t.camera);
  // The camera kind occupies bits of its own, so adding it acts like an OR. Meshes marked as
  // having no planes get two more flags.
  const uint32_t flags = kind + 0x6300000 + ((mesh.flags & MESH_NO_PLANES) ? PIPE_NO_PLANES | PIPE_TWO_FRAMES : 0);
  pipeline.DrawMesh(t.camera, &node, mesh, flags);
  // A bit that survives the AND is set for all vertices, which puts the mesh wholly outside one
  // boundary, so there is nothing to outline.
  if (pipeline.OutcodeAnd() & FLAG_OUTCODES) return;
  // The lambda captures locals by reference, so it must run before this function returns.
  pipeline.TimeAfterDraw([&] { DrawOutlinesOfKind(t.camera, mesh, kind); });
}

// The same sequence for a mesh placed by a group of frames, with no flags added for missing planes
// and the outlines drawn directly.
void DrawMeshOutlinesWithTransform(const DebugDrawTarget& t, const MeshFrameGroup& group, const MeshView& mesh) {
  PrepareOutlines(t);
  CMeshPipeline& pipeline = DebugMeshPipeline();
  const uint32_t kind = CameraKind(t.camera);
  pipeline.DrawMeshWithTransform(t.camera, group, mesh, kind + 0x7300000);
  if (pipeline.OutcodeAnd() & FLAG_OUTCODES) return;
  DrawOutlinesOfKind(t.camera, mesh, kind);
}
