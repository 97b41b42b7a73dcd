#pragma once

#include <cstdint>
#include <vector>

#include "math3d/BoundingBox.h"

struct CDbMesh;

// An inner node of a partition tree: a box that holds everything below it
// and two children. Each node owns its children.
class CPartitionNode {
 public:
  CPartitionNode() = default;
  CPartitionNode(const CBoundingBox& b, CPartitionNode* l, CPartitionNode* r) : box(b), left(l), right(r) {}
  virtual ~CPartitionNode();
  CPartitionNode(const CPartitionNode&) = delete;
  CPartitionNode& operator=(const CPartitionNode&) = delete;

  bool IsLeaf() const { return left == nullptr; }

  CBoundingBox box;
  CPartitionNode* left = nullptr;
  CPartitionNode* right = nullptr;
};

// A leaf: the items (faces or boxes) it holds, in the order they were given.
class CPartitionLeaf : public CPartitionNode {
 public:
  CPartitionLeaf(const CBoundingBox& b, std::vector<uint16_t> list) : items(std::move(list)) { box = b; }

  std::vector<uint16_t> items;
};

C3DVector ComponentMin(const C3DVector& a, const C3DVector& b);
C3DVector ComponentMax(const C3DVector& a, const C3DVector& b);
CBoundingBox Union(const CBoundingBox& a, const CBoundingBox& b);
CBoundingBox ComputeBoundingBox(const std::vector<C3DVector>& points);

// Builds a tree over the faces of a mesh that CheckDbMesh accepts; the tree
// root points to is deleted first. leafSize is at least 1.
void BuildFacePartitionTree(const CDbMesh& mesh, CPartitionNode*& root, unsigned leafSize);
CPartitionNode* BuildFacePartitionNode(const CDbMesh& mesh, const CBoundingBox& box,
                                       const std::vector<uint16_t>& items, unsigned leafSize);
// The same over an array of at most 65,536 boxes.
void BuildBoxPartitionTree(const CBoundingBox* boxes, unsigned count, CPartitionNode*& root, unsigned leafSize);
CPartitionNode* BuildBoxPartitionNode(const CBoundingBox* boxes, const CBoundingBox& box,
                                      const std::vector<uint16_t>& items, unsigned leafSize);
// Brings the boxes of a box tree up to date; true when the root's box changed.
bool RefitBoxPartitionTree(const CBoundingBox* boxes, CPartitionNode* root);
bool RefitBoxPartitionNode(const CBoundingBox* boxes, CPartitionNode* node);
