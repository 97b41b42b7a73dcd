#pragma once

#include "math3d/3DVector.h"
#include "math3d/Quaternion.h"

// Wherever scales are multiplied or divided, an exact 0 result (or operand,
// where stated) stands for the neutral scale 1.0.
inline float NonZeroScale(float s) { return s == 0.0f ? 1.0f : s; }

// A transform node: rotation, position and uniform scale relative to a parent,
// in a tree under one process-wide root. World values are cached and
// recomputed lazily. Every placement operation names a reference node whose
// space the value is expressed in (the root for world space).
// Nodes never own each other; links are plain pointers.
class CFrame3D {
 public:
  // Linked as first child of the root.
  CFrame3D();
  // parent must not be null.
  CFrame3D(CFrame3D* parent, const C3DVector& position, const CQuaternion& rotation, float scale);
  // Becomes a sibling of the source with its local values.
  CFrame3D(const CFrame3D& source);
  CFrame3D& operator=(const CFrame3D& source);
  // Children move to this node's parent keeping their world placement.
  ~CFrame3D();

  static CFrame3D* Root();

  void SetPosition(const CFrame3D* ref, const C3DVector& p);
  C3DVector GetPosition(const CFrame3D* ref) const;
  void Translate(const CFrame3D* ref, const C3DVector& d);
  void SetRotation(const CFrame3D* ref, const CQuaternion& q);
  CQuaternion GetRotation(const CFrame3D* ref) const;
  void Rotate(const CFrame3D* ref, const CQuaternion& q);
  void SetScale(const CFrame3D* ref, float s);
  float GetScale(float& out, const CFrame3D* ref) const;
  // With the node itself as reference the scale stays as it is.
  void Scale(const CFrame3D* ref, float s);

  // Does nothing for the root, for the node itself and for the current
  // parent. The caller must not pass a descendant (see IsInSubtree).
  void SetParent(CFrame3D* newParent, bool keepWorld);
  void ReattachChildren(CFrame3D* newParent);
  void DetachToRoot(bool keepWorld);
  bool IsInSubtree(const CFrame3D* node, bool withSiblings) const;

  void UpdateWorldTransform() const;
  static void InvalidateSubtree(CFrame3D* first);

  // Local values as stored.
  const CQuaternion& LocalRotation() const { return m_localRotation; }
  const C3DVector& LocalPosition() const { return m_localPosition; }
  float LocalScale() const { return m_localScale; }
  // World values, brought up to date first.
  const CQuaternion& WorldRotation() const;
  const C3DVector& WorldPosition() const;
  float WorldScale() const;
  bool IsWorldValid() const { return m_worldValid; }
  // Stores world values computed elsewhere (the pipeline's iterative
  // updaters) and marks them valid.
  void SetWorldTransform(const CQuaternion& rotation, const C3DVector& position, float scale) const {
    m_worldRotation = rotation;
    m_worldPosition = position;
    m_worldScale = scale;
    m_worldValid = true;
  }

  CFrame3D* Parent() const { return m_parent; }
  CFrame3D* FirstChild() const { return m_firstChild; }
  CFrame3D* NextSibling() const { return m_next; }

  // world(p) = world position + RotateVector(world rotation, world scale p).
  C3DVector LocalToWorld(const C3DVector& p) const;
  // local(w) = InverseRotateVector(world rotation, w - world position) / world scale.
  C3DVector WorldToLocal(const C3DVector& w) const;

 private:
  struct RootTag {};
  explicit CFrame3D(RootTag);

  void LinkUnder(CFrame3D* parent);
  void Unlink();
  void Invalidate();
  // The node's scale in ref's space: the last column of GetScale.
  float ScaleSeenFrom(const CFrame3D* ref) const;

  CQuaternion m_localRotation;
  C3DVector m_localPosition;
  float m_localScale = 1.0f;
  mutable CQuaternion m_worldRotation;
  mutable C3DVector m_worldPosition;
  mutable float m_worldScale = 1.0f;
  CFrame3D* m_parent = nullptr;
  mutable bool m_worldValid = false;
  CFrame3D* m_previous = nullptr;
  CFrame3D* m_next = nullptr;
  CFrame3D* m_firstChild = nullptr;
};
