/*
 * Builds partition trees over small meshes and box lists, then checks their shape, the items in
 * their leaves and their bounding boxes. The face tests turn each centroid into a tiny triangle,
 * so face i of a mesh stands for centroid i in the expected leaf lists. The box tests keep the
 * boxes in an array of their own, move some and refit; the leaves hold indices, so the same array
 * has to be passed to build and refit. TreeDeleter holds the root that a builder writes through
 * its reference.
 */
#include <gtest/gtest.h>

#include <memory>

#include "render3d/PartitionTree.h"
#include "tests/render3d/MeshFixtures.h"

namespace {

// The cast is unchecked, so node must be a leaf; the returned reference is good while the node
// lives.
const std::vector<uint16_t>& Items(const CPartitionNode* node) {
  return static_cast<const CPartitionLeaf*>(node)->items;
}

// A small triangle whose centroid is c.
void AddFaceAround(CDbMesh& mesh, const C3DVector& c) {
  // The three offsets sum to zero, which puts the centroid on c, and the corners reach at most 0.2
  // beyond it.
  for (const C3DVector& d : {C3DVector(-0.1f, -0.1f, 0), C3DVector(0.2f, -0.1f, 0), C3DVector(-0.1f, 0.2f, 0)}) {
    mesh.positions.push_back(c + d);
    // Corners are not shared between faces. The 16-bit index limits a mesh made here to 65,536
    // positions, or 21,845 faces.
    mesh.cornerIndices.push_back(uint16_t(mesh.positions.size() - 1));
  }
  mesh.vertexCount = uint32_t(mesh.positions.size());
  mesh.faceCount = uint32_t(mesh.cornerIndices.size() / 3);
  mesh.cornerCount = uint32_t(mesh.cornerIndices.size());
}

CDbMesh FacesAround(const std::vector<C3DVector>& centroids) {
  CDbMesh mesh;
  for (const C3DVector& c : centroids) AddFaceAround(mesh, c);
  return mesh;
}

struct TreeDeleter {
  CPartitionNode* root = nullptr;
  ~TreeDeleter() { delete root; }
};

TEST(PartitionTree, AMeshWithoutFacesIsOneEmptyLeafAroundItsVertices) {
  const CDbMesh mesh = MakeDbMesh({{1, 2, 3}, {-1, 5, 0}}, {});
  TreeDeleter tree;
  BuildFacePartitionTree(mesh, tree.root, 1);
  ASSERT_TRUE(tree.root->IsLeaf());
  EXPECT_TRUE(Items(tree.root).empty());
  EXPECT_EQ(tree.root->box.min, C3DVector(-1, 2, 0));
  EXPECT_EQ(tree.root->box.max, C3DVector(1, 5, 3));
}

TEST(PartitionTree, OneFaceIsALeaf) {
  TreeDeleter tree;
  BuildFacePartitionTree(FacesAround({{0, 0, 0}}), tree.root, 1);
  ASSERT_TRUE(tree.root->IsLeaf());
  EXPECT_EQ(Items(tree.root), (std::vector<uint16_t>{0}));
}

TEST(PartitionTree, FacesWithOneCentroidAlternateLeftAndRight) {
  TreeDeleter tree;
  // Two faces exceed the leaf size of 1, yet no plane can part equal centroids, so they are dealt
  // out in turn.
  BuildFacePartitionTree(FacesAround({{0, 0, 0}, {0, 0, 0}}), tree.root, 1);
  ASSERT_FALSE(tree.root->IsLeaf());
  EXPECT_EQ(Items(tree.root->left), (std::vector<uint16_t>{0}));
  EXPECT_EQ(Items(tree.root->right), (std::vector<uint16_t>{1}));
}

TEST(PartitionTree, TheFirstBalancedDirectionSplits) {
  // Around the mean, (1, 0, 0) and (0, 1, 0) split 3 to 1; (1, 1, 0) 2 to 2.
  TreeDeleter tree;
  // The mean is the origin. Along (1, 1, 0) the faces measure 1, -1, 1 and -1, so 0 and 2 go
  // right, 1 and 3 left.
  BuildFacePartitionTree(FacesAround({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}}), tree.root, 2);
  ASSERT_FALSE(tree.root->IsLeaf());
  EXPECT_EQ(Items(tree.root->left), (std::vector<uint16_t>{1, 3}));
  EXPECT_EQ(Items(tree.root->right), (std::vector<uint16_t>{0, 2}));
  EXPECT_FLOAT_EQ(tree.root->right->box.max.x, 1.2f) << "the tight box of the side's corners";
}

TEST(PartitionTree, BuildingAgainDeletesTheOldTree) {
  TreeDeleter tree;
  BuildFacePartitionTree(FacesAround({{0, 0, 0}, {5, 0, 0}, {9, 0, 0}}), tree.root, 1);
  // The root still points to the three-face tree here, so the builder has to free that tree before
  // it overwrites the pointer.
  BuildFacePartitionTree(FacesAround({{0, 0, 0}}), tree.root, 1);
  EXPECT_TRUE(tree.root->IsLeaf());
}

CBoundingBox Cube(float x) { return {C3DVector(x, 0, 0), C3DVector(x + 1, 1, 1)}; }

TEST(PartitionTree, ABoxTreeOfNoBoxesIsAnEmptyLeafWithAZeroBox) {
  TreeDeleter tree;
  BuildBoxPartitionTree(nullptr, 0, tree.root, 1);
  ASSERT_TRUE(tree.root->IsLeaf());
  EXPECT_EQ(tree.root->box.min, C3DVector());
  EXPECT_EQ(tree.root->box.max, C3DVector());
}

TEST(PartitionTree, RefitRewritesThePathOfAMovedBoxOnly) {
  std::vector<CBoundingBox> boxes = {Cube(0), Cube(10), Cube(20), Cube(30)};
  TreeDeleter tree;
  BuildBoxPartitionTree(boxes.data(), 4, tree.root, 1);
  EXPECT_EQ(tree.root->box.max.x, 31.0f);
  EXPECT_FALSE(RefitBoxPartitionTree(boxes.data(), tree.root)) << "nothing moved";

  boxes[3] = Cube(40);
  EXPECT_TRUE(RefitBoxPartitionTree(boxes.data(), tree.root));
  // The new maximum of the leaf, 40 + 1, has to travel up to the root.
  EXPECT_EQ(tree.root->box.max.x, 41.0f);

  // Moving inside the union of its leaf changes nothing.
  boxes[3] = {C3DVector(40.5f, 0, 0), C3DVector(41, 1, 1)};
  TreeDeleter leafOfTwo;
  // Four boxes fit one leaf of size 4. Its box spans x from 0 to 41, and box 1 stays inside it.
  BuildBoxPartitionTree(boxes.data(), 4, leafOfTwo.root, 4);
  boxes[1] = {C3DVector(10.5f, 0.5f, 0.5f), C3DVector(11, 1, 1)};
  EXPECT_FALSE(RefitBoxPartitionTree(boxes.data(), leafOfTwo.root));
}

TEST(PartitionTree, RefitOfALeafTakesTheUnionOfItsItems) {
  const std::vector<CBoundingBox> boxes = {Cube(0), Cube(10), Cube(20)};
  CPartitionLeaf leaf(CBoundingBox{}, {2, 0});
  EXPECT_TRUE(RefitBoxPartitionNode(boxes.data(), &leaf));
  EXPECT_EQ(leaf.box.min.x, 0.0f);
  EXPECT_EQ(leaf.box.max.x, 21.0f);
}

TEST(PartitionTree, EveryLeafHoldsAtMostTheLeafSize) {
  std::vector<C3DVector> centroids;
  // 13, 5 and 3 share no factor, so the 50 centroids are all different.
  for (int i = 0; i < 50; ++i) centroids.emplace_back(float(i * 7 % 13), float(i % 5), float(i % 3));
  TreeDeleter tree;
  BuildFacePartitionTree(FacesAround(centroids), tree.root, 3);
  size_t faces = 0;
  std::vector<const CPartitionNode*> open = {tree.root};
  while (!open.empty()) {
    const CPartitionNode* node = open.back();
    open.pop_back();
    if (node->IsLeaf()) {
      EXPECT_LE(Items(node).size(), 3u);
      EXPECT_FALSE(Items(node).empty());
      faces += Items(node).size();
    } else {
      open.push_back(node->left);
      open.push_back(node->right);
    }
  }
  EXPECT_EQ(faces, 50u);
}

}  // namespace
