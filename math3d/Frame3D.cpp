/*
 * Keeps a tree of frames under one shared root, each with a local transform relative to its parent
 * and a cached world transform. Setters convert a value from a reference frame into the parent's
 * space, store it and invalidate the node and its descendants. World values are recomputed on
 * demand, parents first, so a valid node has only valid ancestors and invalidation can stop early.
 * The root is known by its null parent, and the setters leave it unchanged.
 */
#include "math3d/Frame3D.h"

namespace {

bool SearchList(const CFrame3D* first, const CFrame3D* node) {
  for (const CFrame3D* n = first; n; n = n->NextSibling()) {
    if (n == node || SearchList(n->FirstChild(), node)) return true;
  }
  return false;
}

bool IsRoot(const CFrame3D* node) { return node->Parent() == nullptr; }

}  // namespace

CFrame3D::CFrame3D(RootTag) : m_worldValid(true) {}

CFrame3D::CFrame3D() { LinkUnder(Root()); }

// parent must not be null, since LinkUnder writes through it.
CFrame3D::CFrame3D(CFrame3D* parent, const C3DVector& position, const CQuaternion& rotation,
                   float scale)
    : m_localRotation(rotation), m_localPosition(position), m_localScale(scale) {
  LinkUnder(parent);
}

// The copy becomes a sibling of the source with the same local transform but none of its children.
// Copying the root gives an ordinary child of the root instead.
CFrame3D::CFrame3D(const CFrame3D& source) {
  if (IsRoot(&source)) {
    LinkUnder(Root());
    return;
  }
  m_localRotation = source.m_localRotation;
  m_localPosition = source.m_localPosition;
  m_localScale = source.m_localScale;
  LinkUnder(source.m_parent);
}

// The node's own children stay attached and follow it to its new place.
CFrame3D& CFrame3D::operator=(const CFrame3D& source) {
  if (this == &source || IsRoot(this)) return *this;
  Unlink();
  if (IsRoot(&source)) {
    m_localRotation = CQuaternion();
    m_localPosition = C3DVector();
    m_localScale = 1.0f;
    LinkUnder(Root());
  } else {
    m_localRotation = source.m_localRotation;
    m_localPosition = source.m_localPosition;
    m_localScale = source.m_localScale;
    LinkUnder(source.m_parent);
  }
  Invalidate();
  return *this;
}

CFrame3D::~CFrame3D() {
  if (IsRoot(this)) return;
  // Done while this node is still in the tree, as SetParent reads its world transform to keep each
  // child in place.
  ReattachChildren(m_parent);
  Unlink();
}

CFrame3D* CFrame3D::Root() {
  // Created on first use and never destroyed, so it outlives every node,
  // static ones included.
  static CFrame3D* const root = new CFrame3D(RootTag{});
  return root;
}

// Inserts at the front, so the newest child comes first. The node must already be out of its old
// list, because its sibling links are overwritten.
void CFrame3D::LinkUnder(CFrame3D* parent) {
  m_parent = parent;
  m_previous = nullptr;
  m_next = parent->m_firstChild;
  if (m_next) m_next->m_previous = this;
  parent->m_firstChild = this;
}

// The parent link keeps its value until the next insertion.
void CFrame3D::Unlink() {
  if (m_previous) {
    m_previous->m_next = m_next;
  } else if (m_parent && m_parent->m_firstChild == this) {
    m_parent->m_firstChild = m_next;
  }
  if (m_next) m_next->m_previous = m_previous;
  m_previous = nullptr;
  m_next = nullptr;
}

// A node whose flag is clear has a clear subtree already.
void CFrame3D::Invalidate() {
  if (!m_worldValid) return;
  InvalidateSubtree(m_firstChild);
  m_worldValid = false;
}

void CFrame3D::InvalidateSubtree(CFrame3D* first) {
  for (CFrame3D* n = first; n; n = n->m_next) {
    if (!n->m_worldValid) continue;
    InvalidateSubtree(n->m_firstChild);
    n->m_worldValid = false;
  }
}

void CFrame3D::UpdateWorldTransform() const {
  if (m_worldValid) return;
  if (IsRoot(m_parent)) {
    // A child of the root copies its local values, a scale of 0 included.
    m_worldRotation = m_localRotation;
    m_worldPosition = m_localPosition;
    m_worldScale = m_localScale;
  } else {
    m_parent->UpdateWorldTransform();
    m_worldRotation = m_parent->m_worldRotation * m_localRotation;
    // With the parent unrotated at (10, 0, 0) and scale 2, a local (1, 0, 0) lands at (12, 0, 0).
    // The node's own scale plays no part.
    m_worldPosition = m_parent->m_worldPosition +
                      RotateVector(m_parent->m_worldRotation, m_localPosition * m_parent->m_worldScale);
    m_worldScale = NonZeroScale(m_localScale * m_parent->m_worldScale);
  }
  m_worldValid = true;
}

const CQuaternion& CFrame3D::WorldRotation() const {
  UpdateWorldTransform();
  return m_worldRotation;
}

const C3DVector& CFrame3D::WorldPosition() const {
  UpdateWorldTransform();
  return m_worldPosition;
}

float CFrame3D::WorldScale() const {
  UpdateWorldTransform();
  return m_worldScale;
}

C3DVector CFrame3D::LocalToWorld(const C3DVector& p) const {
  UpdateWorldTransform();
  return m_worldPosition + RotateVector(m_worldRotation, p * m_worldScale);
}

C3DVector CFrame3D::WorldToLocal(const C3DVector& w) const {
  UpdateWorldTransform();
  return InverseRotateVector(m_worldRotation, w - m_worldPosition) * (1.0f / m_worldScale);
}

void CFrame3D::SetPosition(const CFrame3D* ref, const C3DVector& p) {
  if (IsRoot(this)) return;
  if (ref == m_parent) {
    m_localPosition = p;
  } else {
    m_localPosition = m_parent->WorldToLocal(IsRoot(ref) ? p : ref->LocalToWorld(p));
  }
  Invalidate();
}

C3DVector CFrame3D::GetPosition(const CFrame3D* ref) const {
  if (ref == m_parent) return m_localPosition;
  if (ref == this) return {};
  if (IsRoot(ref)) return WorldPosition();
  return ref->WorldToLocal(WorldPosition());
}

void CFrame3D::Translate(const CFrame3D* ref, const C3DVector& d) {
  if (IsRoot(this)) return;
  if (ref == m_parent) {
    m_localPosition += d;
  } else if (ref == this) {
    // The node's origin is the zero point of its own space, so LocalToWorld(d) is the new world
    // position. At world scale 2 a step of 1 covers 2 world units.
    m_localPosition = m_parent->WorldToLocal(LocalToWorld(d));
  } else if (IsRoot(ref)) {
    m_localPosition = m_parent->WorldToLocal(WorldPosition() + d);
  } else {
    const C3DVector moved = ref->WorldToLocal(WorldPosition()) + d;
    m_localPosition = m_parent->WorldToLocal(ref->LocalToWorld(moved));
  }
  Invalidate();
}

void CFrame3D::SetRotation(const CFrame3D* ref, const CQuaternion& q) {
  if (IsRoot(this)) return;
  if (ref == m_parent) {
    m_localRotation = q;
  } else {
    // World rotation is parent * local, so the wanted world rotation, ref * q, is multiplied in
    // front by the parent's conjugate, the inverse of a unit quaternion.
    m_localRotation = m_parent->WorldRotation().Conjugate() * (ref->WorldRotation() * q);
  }
  Invalidate();
}

CQuaternion CFrame3D::GetRotation(const CFrame3D* ref) const {
  if (ref == m_parent) return m_localRotation;
  if (ref == this) return {};
  if (IsRoot(ref)) return WorldRotation();
  return ref->WorldRotation().Conjugate() * WorldRotation();
}

void CFrame3D::Rotate(const CFrame3D* ref, const CQuaternion& q) {
  if (IsRoot(this)) return;
  if (ref == m_parent) {
    m_localRotation = q * m_localRotation;
  } else if (ref == this) {
    m_localRotation = m_localRotation * q;
  } else {
    const CQuaternion parentWorld = m_parent->WorldRotation();
    const CQuaternion refWorld = ref->WorldRotation();
    // Read from the inside out: to world, into ref's axes, apply q, back to world, then into the
    // parent's space.
    m_localRotation = parentWorld.Conjugate() *
                      (refWorld * (q * (refWorld.Conjugate() * (parentWorld * m_localRotation))));
  }
  Invalidate();
}

void CFrame3D::SetScale(const CFrame3D* ref, float s) {
  if (IsRoot(this)) return;
  const float parentScale = m_parent->WorldScale();
  if (ref == m_parent) {
    m_localScale = s;
  } else if (IsRoot(ref)) {
    m_localScale = NonZeroScale(s / parentScale);
  } else {
    // With ref at world scale 2, s = 3 and the parent at 4, the local scale becomes 6 / 4 = 1.5.
    m_localScale = NonZeroScale(NonZeroScale(ref->WorldScale() * s) / parentScale);
  }
  Invalidate();
}

float CFrame3D::ScaleSeenFrom(const CFrame3D* ref) const {
  const float parentScale = m_parent ? m_parent->WorldScale() : 1.0f;
  return NonZeroScale(NonZeroScale(parentScale * m_localScale) / ref->WorldScale());
}

float CFrame3D::GetScale(float& out, const CFrame3D* ref) const {
  if (ref == m_parent) {
    out = m_localScale;
  } else if (ref == this) {
    out = 1.0f;
  } else if (IsRoot(ref)) {
    out = WorldScale();
  } else {
    out = ScaleSeenFrom(ref);
  }
  return out;
}

void CFrame3D::Scale(const CFrame3D* ref, float s) {
  if (IsRoot(this)) return;
  if (ref == m_parent) {
    m_localScale = NonZeroScale(m_localScale * s);
  } else if (ref != this) {
    float inRef = 0.0f;
    const float scaled = NonZeroScale(GetScale(inRef, ref) * s);
    const float world = IsRoot(ref) ? scaled : NonZeroScale(ref->WorldScale() * scaled);
    m_localScale = NonZeroScale(world / m_parent->WorldScale());
  }
  Invalidate();
}

// With keepWorld the local values are recomputed so the node stays where it is; without it they
// are kept and the node moves with the new parent. newParent must not lie in this node's subtree,
// or the links would form a loop.
void CFrame3D::SetParent(CFrame3D* newParent, bool keepWorld) {
  if (IsRoot(this) || newParent == this || newParent == m_parent) return;
  if (keepWorld) {
    const CFrame3D* oldParent = m_parent;
    m_localScale =
        NonZeroScale(NonZeroScale(oldParent->WorldScale() * m_localScale) / newParent->WorldScale());
    // Must come before the relinking, because WorldPosition still goes through the old parent.
    m_localPosition = newParent->WorldToLocal(WorldPosition());
    m_localRotation =
        newParent->WorldRotation().Conjugate() * (oldParent->WorldRotation() * m_localRotation);
  }
  Unlink();
  LinkUnder(newParent);
  // The calls above may have filled the cache through the old parent, so it is cleared last.
  Invalidate();
}

void CFrame3D::ReattachChildren(CFrame3D* newParent) {
  CFrame3D* child = m_firstChild;
  while (child) {
    // SetParent overwrites m_next, so the successor is fetched first. Front insertion leaves the
    // children in reverse order.
    CFrame3D* next = child->m_next;
    child->SetParent(newParent, true);
    child = next;
  }
}

void CFrame3D::DetachToRoot(bool keepWorld) {
  if (IsRoot(this) || IsRoot(m_parent)) return;
  // The children go to the old parent, so this node moves to the root alone.
  ReattachChildren(m_parent);
  SetParent(Root(), keepWorld);
}

// The node itself is not counted. withSiblings adds only the siblings after it in the list, with
// their descendants, not those before it.
bool CFrame3D::IsInSubtree(const CFrame3D* node, bool withSiblings) const {
  if (SearchList(m_firstChild, node)) return true;
  return withSiblings && SearchList(m_next, node);
}
