#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "render3d/DbDump.h"
#include "render3d/DbScene.h"
#include "render3d/Tga.h"
#include "tests/files/RunTool.h"
#include "tests/render3d/DbTestFiles.h"
#include "tests/TestFolder.h"

namespace {

class DbTool : public ::testing::Test {
 protected:

  std::string Path(const char* name) const { return (m_folder / name).string(); }
  void WriteFile(const char* name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }
  CDbScene LoadFile(const char* name) const {
    std::ifstream in(Path(name), std::ios::binary);
    CDbScene scene;
    EXPECT_TRUE(scene.Load(in)) << scene.Error();
    return scene;
  }

 private:
  TestFolder m_temp{"dbtool"};
  const std::filesystem::path m_folder = m_temp.Path();
};

// A version-5 file: one old mesh, a node without flags, a legacy list.
std::string OldFile() {
  DbFileBuilder file(5);
  file.out.U32(0);
  file.out.U32(1);
  file.out.String("Tri");
  file.out.U32(5);
  file.out.String("Tri");
  file.out.String("");
  file.out.OrientedBox({});
  for (uint32_t count : {4u, 1u, 3u}) file.out.U32(count);
  file.out.Strings({"Mat"});
  file.out.Array(std::vector<C3DVector>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {9, 9, 9}});
  file.out.Array(std::vector<uint32_t>{});
  file.out.Array(std::vector<uint16_t>{});                   // dropped
  file.out.Array(std::vector<uint8_t>{0});                   // face materials
  file.out.Array(std::vector<C3DVector>{{0, 0, 1}});         // face normals
  file.out.Array(std::vector<uint32_t>{});
  file.out.Array(std::vector<uint16_t>{0, 1, 2});            // corners
  file.out.Array(std::vector<CColor>{});
  file.out.Array(std::vector<C3DVector>(3, {0, 0, 1}));      // corner normals
  for (int i = 0; i < 4; ++i) file.out.U32(0);               // texture coordinates, third words
  file.out.Array(std::vector<C3DVector>{});                  // dropped
  for (int i = 0; i < 11; ++i) file.out.U32(0);              // version-4 tables and both dropped arrays
  file.out.U32(1);
  file.out.String("Node");
  file.out.U32(6);
  for (const char* text : {"Node", "", "Tri", ""}) file.out.String(text);
  file.out.Quaternion({});
  file.out.Vector({1, 2, 3});
  file.out.Float(1);
  file.EmptySections(4);
  file.out.U32(1);
  file.out.String("old");
  file.out.Array(std::vector<uint32_t>{1, 2});
  return file.bytes;
}

TEST_F(DbTool, UpgradeWritesTheCurrentVersion) {
  WriteFile("old.db", OldFile());
  ASSERT_EQ(RunTool("dbtool upgrade " + Path("old.db") + " " + Path("new.db")), 0);
  const CDbScene upgraded = LoadFile("new.db");
  EXPECT_EQ(upgraded.version, 11u);
  const CDbMesh& mesh = upgraded.meshes.at("Tri");
  EXPECT_EQ(mesh.vertexCount, 3u);
  EXPECT_EQ(mesh.renderVertexPositions, (std::vector<uint16_t>{0, 1, 2}));
  EXPECT_TRUE(mesh.facePlanes.empty() && mesh.cornerNormals.empty());
  EXPECT_EQ(upgraded.hierarchy.at("Node").meshName, "Tri");

  CDbScene expected = LoadFile("old.db");
  expected.Upgrade(0);
  EXPECT_EQ(upgraded.Write(), expected.Write());
}

TEST_F(DbTool, DumpPrintsTheSceneSummary) {
  WriteFile("old.db", OldFile());
  std::string text;
  ASSERT_EQ(RunTool("dbtool dump " + Path("old.db"), &text), 0);
  std::ostringstream expected;
  DumpDbScene(expected, LoadFile("old.db"));
  EXPECT_EQ(text, expected.str());
  EXPECT_NE(text.find(".db version : 5\n"), std::string::npos);
  EXPECT_NE(text.find("Node : Tri :  \n"), std::string::npos);
}

struct Node {
  std::string key, name, parent;
};

CDbScene SceneOf(const std::vector<Node>& nodes) {
  CDbScene scene;
  for (const Node& node : nodes) {
    scene.hierarchy[node.key].name = node.name;
    scene.hierarchy[node.key].parentName = node.parent;
  }
  return scene;
}

// What the dump prints from its hierarchy section on.
std::string HierarchyPart(const std::string& dump) {
  const size_t at = dump.find("Hierarchy :\n\n");
  return at == std::string::npos ? dump : dump.substr(at);
}

const std::string kUnreachedHeading = "\n" + std::string(80, '-') + "\nNodes no root reaches :\n\n";

// Each node is listed once, however its names repeat or loop; the processor
// limit catches a walk that tries every order of the nodes sharing a name.
TEST_F(DbTool, DumpListsEveryNodeOnceWhateverTheirNames) {
  std::vector<Node> sameName = {{"r", "A", ""}};
  std::string sameNameLines = "r :  :  \n";
  for (int i = 10; i < 22; ++i) {
    sameName.push_back({"n" + std::to_string(i), "A", "A"});
    sameNameLines += "  n" + std::to_string(i) + " :  :  \n";
  }
  struct Case {
    std::vector<Node> nodes;
    std::string hierarchy;
    const char* why;
  };
  const Case cases[] = {
      {sameName, "Hierarchy :\n\n" + sameNameLines, "twelve children of a name that twelve nodes share"},
      {{{"a", "a", ""}, {"b", "b", "c"}, {"c", "c", "Nobody"}, {"s", "s", "s"}, {"x", "x", "y"}, {"y", "y", "x"}},
       "Hierarchy :\n\na :  :  \n" + kUnreachedHeading + "c :  :  \n  b :  :  \ns :  :  \nx :  :  \n  y :  :  \n",
       "an unknown parent first, then a node that is its own parent and a cycle of two"},
      {{{"", "", ""}, {"k", "", ""}}, "Hierarchy :\n\n :  :  \nk :  :  \n", "roots named as the root's parent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    WriteFile("nodes.db", SceneOf(c.nodes).Write());
    std::string text;
    ASSERT_EQ(RunTool("dbtool dump " + Path("nodes.db"), &text, false, 20), 0);
    EXPECT_EQ(HierarchyPart(text), c.hierarchy);
  }
}

// A chain 20,000 nodes deep: each node found once from its parent, and the
// indentation stops growing, so that the text grows with the nodes only.
TEST_F(DbTool, DumpOfALongChainListsEachNodeOnce) {
  constexpr int kNodes = 20000;
  std::vector<Node> chain;
  for (int i = 0; i < kNodes; ++i) {
    chain.push_back({"c" + std::to_string(100000 + i), "c" + std::to_string(100000 + i),
                     i == 0 ? "" : "c" + std::to_string(100000 + i - 1)});
  }
  WriteFile("chain.db", SceneOf(chain).Write());
  std::string text;
  ASSERT_EQ(RunTool("dbtool dump " + Path("chain.db"), &text, false, 20), 0);
  const std::string part = HierarchyPart(text);
  EXPECT_LT(part.size(), size_t(kNodes) * 200);
  EXPECT_EQ(part.find(kUnreachedHeading), std::string::npos);
  size_t at = 0;
  for (const Node& node : chain) {
    at = part.find(node.key + " :  :  \n", at);
    ASSERT_NE(at, std::string::npos) << node.key << " in its place";
  }
  EXPECT_EQ(std::count(part.begin(), part.end(), '\n'), kNodes + 2);
  EXPECT_NE(part.find("\n" + std::string(128, ' ') + "[19999] c119999 :  :  \n"), std::string::npos)
      << "the deepest line, indented 64 levels, with its depth";
}

TEST_F(DbTool, PlainKeysOptionConvertsTcbKeys) {
  CDbScene scene;
  scene.animations["A"].tcbPositionKeys = {{0, {1, 2, 3}, {}, {}, {}}};
  WriteFile("tcb.db", scene.Write());
  ASSERT_EQ(RunTool("dbtool upgrade " + Path("tcb.db") + " " + Path("plain.db") + " --plain-keys"), 0);
  const CDbAnimation animation = LoadFile("plain.db").animations.at("A");
  EXPECT_FALSE(animation.HasTcbKeys());
  EXPECT_EQ(animation.positionKeys.size(), 1u);
}

// A unit cube of six quads, each with its own normal, in one red material
// whose picture is a PNG; the first quad has texture coordinates.
const char kCubeObj[] =
    "mtllib cube.mtl\n"
    "o Cube\n"
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
    "vn 0 0 -1\nvn 0 0 1\nvn 0 -1 0\nvn 0 1 0\nvn -1 0 0\nvn 1 0 0\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "usemtl Red\n"
    "f 1/1/1 4/2/1 3/3/1 2/4/1\nf 5//2 6//2 7//2 8//2\nf 1//3 2//3 6//3 5//3\n"
    "f 4//4 8//4 7//4 3//4\nf 1//5 5//5 8//5 4//5\nf 2//6 3//6 7//6 6//6\n";
const char kCubeMtl[] = "newmtl Red\nKd 1 0 0\nKa 0.2 0.2 0.2\nd 0.75\nmap_Kd red.png\n";
// 2 x 1 pixels: opaque red, then half-transparent green.
const char kRedPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x01\x08\x06\x00"
    "\x00\x00\xf4\x22\x7f\x8a\x00\x00\x00\x0f\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x08\x1b\x00\x10\x79"
    "\x03\x7e\x7d\x63\xce\xd7\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

TEST_F(DbTool, AnObjCubeBuildsIntoASceneThatDumpShows) {
  WriteFile("cube.obj", kCubeObj);
  WriteFile("cube.mtl", kCubeMtl);
  WriteFile("red.png", std::string(kRedPng, sizeof kRedPng - 1));
  ASSERT_EQ(RunTool("dbtool build " + Path("cube.obj") + " " + Path("cube.db")), 0);
  std::string text;
  ASSERT_EQ(RunTool("dbtool dump " + Path("cube.db") + " --meshes", &text), 0);
  EXPECT_NE(text.find("Cube : 8 vertices, 12 faces\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Red : red.tga tile 0.25\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Cube : Red (12 faces) - 36 corner normals, 36 texture coordinates\n"), std::string::npos);
  EXPECT_NE(text.find("Cube : Cube"), std::string::npos) << "a root node places the mesh";

  const CDbScene scene = LoadFile("cube.db");
  const CDbMesh& cube = scene.meshes.at("Cube");
  ASSERT_EQ(cube.cornerNormals.size(), 36u);
  for (size_t face = 0; face < 12; ++face) {
    const C3DVector& n = cube.cornerNormals[3 * face];
    const C3DVector& p0 = cube.positions[cube.cornerIndices[3 * face]];
    const C3DVector centre(0.5f, 0.5f, 0.5f);
    EXPECT_GT(DotProduct(n, p0 - centre), 0.0f) << "normals point out of the cube, face " << face;
  }
  // The first triangle's corners take the pairs (0, 0), (1, 0) and (1, 1),
  // v counted from the picture's top.
  EXPECT_EQ(cube.texCoords1[1].u, 1.0f);
  EXPECT_EQ(cube.texCoords1[1].v, 1.0f);
  EXPECT_EQ(cube.texCoords1[2].v, 0.0f);
  EXPECT_EQ(cube.texCoords1[7].u + cube.texCoords1[7].v, 0.0f) << "untextured corners take (0, 0)";
  const CDbMaterial& red = scene.materials.at("Red");
  EXPECT_EQ(red.colours[1], CColor(0xFFFF0000));
  EXPECT_EQ(red.colours[0], CColor(0xFF333333));
  EXPECT_EQ(red.flags & kDbMaterialBlended, kDbMaterialBlended) << "a see-through texture is blended";

  std::ifstream picture(Path("red.tga"), std::ios::binary);
  CMemorySurface texels(2, 1, CPixelFormat(PIXEL_A8R8G8B8));
  ASSERT_TRUE(ReadTga(picture, texels));
  EXPECT_EQ(static_cast<const uint32_t*>(texels.pixels)[0], 0xFFFF0000u);
  EXPECT_EQ(static_cast<const uint32_t*>(texels.pixels)[1], 0x8000FF00u);
}

// OBJ files carry no lights; without one the scene would be drawn unlit.
TEST_F(DbTool, AnObjSceneIsLitFromInFrontAndBlendsByItsOpacity) {
  WriteFile("cube.obj", kCubeObj);
  WriteFile("cube.mtl", kCubeMtl);
  WriteFile("red.png", std::string(kRedPng, sizeof kRedPng - 1));
  ASSERT_EQ(RunTool("dbtool build " + Path("cube.obj") + " " + Path("cube.db")), 0);
  const CDbScene scene = LoadFile("cube.db");
  ASSERT_EQ(scene.lights.size(), 2u);
  const CDbLight& omni = scene.lights.at("Omni");
  EXPECT_EQ(omni.flags, 0x8u) << "a point light";
  EXPECT_EQ(omni.position, C3DVector(0.5f, 0.5f, 2.0f)) << "in front of the cube by its depth";
  EXPECT_EQ(omni.diffuse, CColor(0xFFFFFFFF));
  EXPECT_EQ(omni.intensity, 1.0f);
  const CDbLight& ambient = scene.lights.at("Ambient");
  EXPECT_EQ(ambient.flags, 0x1u);
  EXPECT_EQ(ambient.ambient, CColor(0xFF646464));
  // d 0.75: the transparency colour's alpha is the opacity.
  EXPECT_EQ(scene.materials.at("Red").colours[3].value >> 24, 191u);
}

TEST_F(DbTool, BuildRefusesObjFilesWithIndicesOutOfRange) {
  const std::string bad[] = {"v 0 0 0\nf 1 2 3\n", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 -4\n",
                             "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\n", "v 0 0 0\nf x y z\n"};
  for (const std::string& obj : bad) {
    WriteFile("bad.obj", obj);
    std::string text;
    EXPECT_EQ(RunTool("dbtool build " + Path("bad.obj") + " " + Path("bad.db"), &text, true), 1) << obj;
    EXPECT_NE(text.find("dbtool: "), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(Path("bad.db")));
}

TEST_F(DbTool, BadFilesAndUsageFail) {
  WriteFile("bad.db", DbFileBuilder(12).bytes);
  WriteFile("short.db", OldFile().substr(0, 40));
  struct Case {
    std::string arguments;
    int code;
  };
  const Case cases[] = {
      {"dump " + Path("bad.db"), 1},
      {"dump " + Path("short.db"), 1},
      {"dump " + Path("missing.db"), 1},
      {"upgrade " + Path("bad.db") + " " + Path("out.db"), 1},
      {"upgrade " + Path("short.db"), 2},
      {"frobnicate", 2},
      {"--help", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(RunTool("dbtool " + c.arguments), c.code) << c.arguments;
  EXPECT_FALSE(std::filesystem::exists(Path("out.db")));
}

}  // namespace
