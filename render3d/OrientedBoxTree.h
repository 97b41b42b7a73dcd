#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "math3d/OrientedBox.h"

// A node of a mesh's oriented box tree: a box that holds everything below
// it and two children, or, without a first child, a leaf with the indices
// of the faces it holds.
class COrientedBoxNode {
 public:
  COrientedBoxNode(const COrientedBox& b, std::unique_ptr<COrientedBoxNode> first,
                   std::unique_ptr<COrientedBoxNode> second)
      : box(b), firstChild(std::move(first)), secondChild(std::move(second)) {}
  COrientedBoxNode(const COrientedBox& b, std::vector<uint16_t> faceList) : box(b), faces(std::move(faceList)) {}

  bool IsLeaf() const { return firstChild == nullptr; }

  COrientedBox box;
  std::unique_ptr<COrientedBoxNode> firstChild;
  std::unique_ptr<COrientedBoxNode> secondChild;
  std::vector<uint16_t> faces;
};
