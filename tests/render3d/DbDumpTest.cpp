/*
 * Checks the text dump of a scene, by comparing whole strings or by searching for single lines.
 * Scenes are either read back from a written sample or filled in directly, then dumped into a
 * string stream. The tests fix the order of the sections, the omission of empty ones, the way
 * totals and key counts are formed, and which nodes the hierarchy walk reaches.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "render3d/DbDump.h"
#include "render3d/DbScene.h"
#include "tests/render3d/DbTestFiles.h"

namespace {

const std::string kSeparator = "\n" + std::string(80, '-') + "\n";

std::string Dump(const CDbScene& scene) {
  std::ostringstream out;
  DumpDbScene(out, scene);
  return out.str();
}

TEST(DbDump, AKnownFileDumpsToItsExpectedText) {
  CDbScene scene;
  ASSERT_TRUE(scene.Read(AsBytes(SampleScene().Write())));
  // Sections come out in the dump's own order: materials stand ahead of meshes, though the file
  // stores them after the hierarchy.
  const std::string expected = kSeparator + "Environnement :\n\n.db version : 11\n\n"
                               "Author : tests\nUnits : metres\n" +
                               kSeparator + "Materials :\n\nStone : stone.tga tile mipmap 0.5\n" +
                               kSeparator + "Meshes :\n\nBox : 3 vertices, 1 faces\n\n3 vertices, 1 faces\n" +
                               kSeparator + "Hierarchy :\n\nRoot :  (s)  : helper \n  Child : Box :  \n" +
                               kSeparator + "Animations :\n\nWalk : 40 frames, 1 r, 1 p, 2 s, 1 m\n" +
                               kSeparator + "Cameras :\n\nCam01\n" +
                               kSeparator + "Lights :\n\nLamp - a : 255 64 32 128 - d : 128 128 128 255 - s : 2 3 4 1\n";
  EXPECT_EQ(Dump(scene), expected);
}

TEST(DbDump, AnEmptySceneShowsOnlyItsVersion) {
  EXPECT_EQ(Dump(CDbScene{}), kSeparator + "Environnement :\n\n.db version : 0\n\n");
}

TEST(DbDump, MeshTotalsAreSignedSums) {
  CDbScene scene;
  // 0x80000000 + 1 = 0x80000001, which as a signed 32-bit number is -2147483648 + 1 = -2147483647.
  scene.meshes["a"].vertexCount = 0x80000000u;
  scene.meshes["a"].faceCount = 1;
  scene.meshes["b"].vertexCount = 1;
  scene.meshes["b"].faceCount = 2;
  EXPECT_NE(Dump(scene).find("\n-2147483647 vertices, 3 faces\n"), std::string::npos);
}

TEST(DbDump, AnimationsCountPlainKeysOnlyWithoutTcbKeys) {
  CDbScene scene;
  scene.animations["plain"].rotationKeys.resize(2);
  scene.animations["plain"].scaleKeys.resize(3);
  scene.animations["mixed"].rotationKeys.resize(2);
  // This single TCB key makes the counts come from the TCB lists alone, so the two plain rotation
  // keys show as 0 r.
  scene.animations["mixed"].tcbPositionKeys.resize(1);
  const std::string text = Dump(scene);
  EXPECT_NE(text.find("plain : 0 frames, 2 r, 0 p, 3 s, 0 m\n"), std::string::npos);
  EXPECT_NE(text.find("mixed : 0 frames, 0 r, 1 p, 0 s, 0 m\n"), std::string::npos);
}

TEST(DbDump, HierarchyListsOnlyNodesReachedFromTheRoot) {
  struct Node {
    const char* key;
    const char* name;
    const char* parent;
  };
  struct Case {
    std::vector<Node> nodes;
    std::string lines;
    const char* why;
  };
  // Each level indents by two spaces. In the last case the node's name equals its own parentName,
  // so a walk that did not guard against visiting it again would never end.
  const Case cases[] = {
      {{{"1", "A", ""}, {"2", "B", "A"}, {"3", "C", "B"}, {"4", "D", "A"}},
       "1 :  :  \n  2 :  :  \n    3 :  :  \n  4 :  :  \n",
       "children are found by the parent's name field, shown by their keys"},
      {{{"1", "A", ""}, {"2", "B", "Nobody"}, {"3", "C", "D"}, {"4", "D", "C"}},
       "1 :  :  \n",
       "an unknown parent and a cycle away from the root are not listed"},
      {{{"X", "", ""}}, "X :  :  \n", "a node that is its own parent is listed once"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CDbScene scene;
    for (const Node& node : c.nodes) {
      scene.hierarchy[node.key].name = node.name;
      scene.hierarchy[node.key].parentName = node.parent;
    }
    std::ostringstream out;
    DumpDbHierarchy(out, scene, "", 0);
    EXPECT_EQ(out.str(), c.lines);
  }
}

}  // namespace
