/*
 * Builds binary trees of bounding boxes over the faces of a mesh or an array of boxes, and refits
 * box trees after their boxes move. Both kinds go through one recursive template, which splits a
 * list of 16-bit item indices about the mean of the centroids until a list fits in a leaf. A small
 * adapter supplies each item's centroid and extent, so the splitting code does not depend on the
 * kind of item. Leaves keep indices rather than geometry, so a refit needs the boxes in the same
 * array order as the build; it updates node boxes but moves no item between leaves.
 */
#include "render3d/PartitionTree.h"

#include <climits>
#include <cstdlib>

#include "render3d/DbMesh.h"

namespace {

constexpr float kOneThird = 0.33333334f;

// Tried in this order; the first of equally balanced directions wins.
constexpr C3DVector kDirections[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1},  {1, 1, 0}, {1, -1, 0},
                                     {1, 0, 1}, {1, 0, -1}, {0, 1, 1}, {0, 1, -1}};

// The faces of a mesh as items: centroids and the box of their corners.
struct FaceItems {
  const CDbMesh& mesh;
  C3DVector Corner(uint16_t f, int k) const { return mesh.positions[mesh.cornerIndices[3 * size_t{f} + k]]; }
  C3DVector Centroid(uint16_t f) const { return (Corner(f, 0) + Corner(f, 1) + Corner(f, 2)) * kOneThird; }
  void AddTo(CBoundingBox& box, uint16_t f) const {
    for (int k = 0; k < 3; ++k) box.Add(Corner(f, k));
  }
};

struct BoxItems {
  const CBoundingBox* boxes;
  C3DVector Centroid(uint16_t i) const { return (boxes[i].min + boxes[i].max) * 0.5f; }
  void AddTo(CBoundingBox& box, uint16_t i) const { box = Union(box, boxes[i]); }
};

// Each split of two or more items leaves at least one on either side, so the recursion ends as
// long as leafSize is at least 1; with 0, a single item would be split for ever. The box is stored
// as passed in, not computed from the items.
template <typename Items>
CPartitionNode* BuildNode(const Items& source, const CBoundingBox& box, const std::vector<uint16_t>& items,
                          unsigned leafSize) {
  if (items.size() <= leafSize) return new CPartitionLeaf(box, items);
  std::vector<C3DVector> centroids;
  centroids.reserve(items.size());
  C3DVector sum;
  for (uint16_t item : items) {
    centroids.push_back(source.Centroid(item));
    sum += centroids.back();
  }
  const C3DVector mean = sum * (1.0f / float(items.size()));
  C3DVector best;
  long bestImbalance = LONG_MAX;
  long bestFront = 0;
  for (const C3DVector& direction : kDirections) {
    long front = 0;
    for (const C3DVector& c : centroids) front += DotProduct(c - mean, direction) >= 0.0f;
    // The difference between the two side counts: 10 items with 7 in front give |14 - 10| = 4, an
    // even split gives 0. Only the sign of the dot product counts, so the diagonal directions need
    // not have unit length.
    const long imbalance = std::labs(2 * front - long(items.size()));
    if (imbalance < bestImbalance) {
      bestImbalance = imbalance;
      best = direction;
      bestFront = front;
    }
  }
  // False when no direction parts the items, as when all centroids coincide; the items are then
  // dealt out alternately by their place in the list.
  const bool separates = bestFront > 0 && bestFront < long(items.size());
  std::vector<uint16_t> sides[2];
  CBoundingBox sideBoxes[2];
  for (size_t i = 0; i < items.size(); ++i) {
    const int side = separates ? DotProduct(centroids[i] - mean, best) >= 0.0f : int(i % 2);
    sides[side].push_back(items[i]);
    source.AddTo(sideBoxes[side], items[i]);
  }
  CPartitionNode* left = BuildNode(source, sideBoxes[0], sides[0], leafSize);
  CPartitionNode* right = BuildNode(source, sideBoxes[1], sides[1], leafSize);
  return new CPartitionNode(box, left, right);
}

std::vector<uint16_t> FirstItems(size_t count) {
  std::vector<uint16_t> items(count);
  for (size_t i = 0; i < count; ++i) items[i] = uint16_t(i);
  return items;
}

bool SameBox(const CBoundingBox& a, const CBoundingBox& b) { return a.min == b.min && a.max == b.max; }

}  // namespace

CPartitionNode::~CPartitionNode() {
  delete left;
  delete right;
}

C3DVector ComponentMin(const C3DVector& a, const C3DVector& b) {
  return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
}

C3DVector ComponentMax(const C3DVector& a, const C3DVector& b) {
  return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
}

CBoundingBox Union(const CBoundingBox& a, const CBoundingBox& b) {
  return {ComponentMin(a.min, b.min), ComponentMax(a.max, b.max)};
}

CBoundingBox ComputeBoundingBox(const std::vector<C3DVector>& points) {
  CBoundingBox box;
  for (const C3DVector& p : points) box.Add(p);
  return box;
}

void BuildFacePartitionTree(const CDbMesh& mesh, CPartitionNode*& root, unsigned leafSize) {
  delete root;
  // Cleared before the build so that root does not point at freed nodes if an allocation throws.
  root = nullptr;
  // The root's box covers all positions, even those no face uses, while boxes further down cover
  // only the corners of their own faces.
  root = BuildFacePartitionNode(mesh, ComputeBoundingBox(mesh.positions), FirstItems(mesh.faceCount), leafSize);
}

CPartitionNode* BuildFacePartitionNode(const CDbMesh& mesh, const CBoundingBox& box,
                                       const std::vector<uint16_t>& items, unsigned leafSize) {
  return BuildNode(FaceItems{mesh}, box, items, leafSize);
}

void BuildBoxPartitionTree(const CBoundingBox* boxes, unsigned count, CPartitionNode*& root, unsigned leafSize) {
  delete root;
  root = nullptr;
  CBoundingBox box{C3DVector(), C3DVector()};
  if (count > 0) {
    box = boxes[0];
    for (unsigned i = 1; i < count; ++i) box = Union(box, boxes[i]);
  }
  root = BuildBoxPartitionNode(boxes, box, FirstItems(count), leafSize);
}

CPartitionNode* BuildBoxPartitionNode(const CBoundingBox* boxes, const CBoundingBox& box,
                                      const std::vector<uint16_t>& items, unsigned leafSize) {
  return BuildNode(BoxItems{boxes}, box, items, leafSize);
}

bool RefitBoxPartitionTree(const CBoundingBox* boxes, CPartitionNode* root) {
  return RefitBoxPartitionNode(boxes, root);
}

bool RefitBoxPartitionNode(const CBoundingBox* boxes, CPartitionNode* node) {
  if (!node->IsLeaf()) {
    // Both subtrees are refitted before either result is looked at; joining the calls with ||
    // would skip the right one whenever the left had changed.
    const bool leftChanged = RefitBoxPartitionNode(boxes, node->left);
    const bool rightChanged = RefitBoxPartitionNode(boxes, node->right);
    if (!leftChanged && !rightChanged) return false;
    node->box = Union(node->left->box, node->right->box);
    return true;
  }
  const auto& items = static_cast<const CPartitionLeaf*>(node)->items;
  // An empty leaf holds nothing that could have moved.
  if (items.empty()) return false;
  CBoundingBox box = boxes[items[0]];
  for (uint16_t item : items) box = Union(box, boxes[item]);
  if (SameBox(box, node->box)) return false;
  node->box = box;
  return true;
}
