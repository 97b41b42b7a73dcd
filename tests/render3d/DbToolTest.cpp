/*
 * Runs the dbtool program on files in a test folder and judges it by its exit code, its text and
 * the files it leaves. The dump and upgrade commands get .db files, hand-built or written from
 * small scenes, and are compared with what the library gives for the same input; the build command
 * gets OBJ, MTL and picture files, and its scene and textures are loaded back. The build tests
 * also watch the texture folder, by file number and by content, to see which files were replaced
 * and which were left alone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "render3d/DbDump.h"
#include "render3d/DbScene.h"
#include "render3d/Tga.h"
#include "tests/files/RunTool.h"
#include "tests/render3d/DbTestFiles.h"
#include "tests/TestFolder.h"
#include "tests/render3d/CurrentFolder.h"

namespace {

class DbTool : public ::testing::Test {
 protected:

  std::string Path(const char* name) const { return (m_folder / name).string(); }
  // Replaces whatever the file held. The stream is a temporary that closes at the end of the
  // statement, so the tool started next finds the whole content, and binary mode keeps picture and
  // .db bytes unchanged.
  void WriteFile(const char* name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }
  CDbScene LoadFile(const char* name) const {
    std::ifstream in(Path(name), std::ios::binary);
    CDbScene scene;
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. After a failed
    // load the caller goes on with the scene as Load left it.
    EXPECT_TRUE(scene.Load(in)) << scene.Error();
    return scene;
  }

 private:
  // Has to stay above m_folder, which is initialised from it.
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
  // Four vertices, one face and three corners.
  for (uint32_t count : {4u, 1u, 3u}) file.out.U32(count);
  file.out.Strings({"Mat"});
  // No corner names the fourth position, (9, 9, 9), so an upgrade drops it and the vertex count
  // goes from 4 to 3.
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
  // The third string is the mesh name, which ties the node to the mesh above.
  for (const char* text : {"Node", "", "Tri", ""}) file.out.String(text);
  file.out.Quaternion({});
  file.out.Vector({1, 2, 3});
  file.out.Float(1);
  // Materials, animations, cameras and lights, all empty; the legacy list follows them.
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
  // The file carries no render vertices; the upgrade builds them from the corners. One material
  // and one normal give one for each of the three vertices.
  EXPECT_EQ(mesh.renderVertexPositions, (std::vector<uint16_t>{0, 1, 2}));
  EXPECT_TRUE(mesh.facePlanes.empty() && mesh.cornerNormals.empty());
  EXPECT_EQ(upgraded.hierarchy.at("Node").meshName, "Tri");

  // The same upgrade done through the library must give the same bytes, so the tool may add no
  // change of its own.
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

// The key orders the nodes and is what the dump prints; children find their parent by its name,
// not by its key.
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
  // Without the heading the whole dump is returned, so the comparison fails and shows what was
  // printed.
  return at == std::string::npos ? dump : dump.substr(at);
}

const std::string kUnreachedHeading = "\n" + std::string(80, '-') + "\nNodes no root reaches :\n\n";

// Each node is listed once, however its names repeat or loop; the processor
// limit catches a walk that tries every order of the nodes sharing a name.
TEST_F(DbTool, DumpListsEveryNodeOnceWhateverTheirNames) {
  std::vector<Node> sameName = {{"r", "A", ""}};
  std::string sameNameLines = "r :  :  \n";
  // Two-digit numbers keep the order of the keys equal to the order of the loop, n10 to n21. Each
  // child has the name that the others give as their parent, so a walk that forbade only repeats
  // on its current path would try 12! orders, about 479 million.
  for (int i = 10; i < 22; ++i) {
    sameName.push_back({"n" + std::to_string(i), "A", "A"});
    sameNameLines += "  n" + std::to_string(i) + " :  :  \n";
  }
  struct Case {
    std::vector<Node> nodes;
    std::string hierarchy;
    const char* why;
  };
  // In the second case b sorts before c but is listed under it, as c is the one whose parent does
  // not exist. Of the cycle x and y, the first by key starts the listing. In the third case both
  // roots have the empty name, which is also the parent they give, so neither may be listed again
  // as a child of the other.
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
    // Six digits throughout, c100000 to c119999, so that the keys sort in chain order and none is
    // the beginning of another.
    chain.push_back({"c" + std::to_string(100000 + i), "c" + std::to_string(100000 + i),
                     i == 0 ? "" : "c" + std::to_string(100000 + i - 1)});
  }
  WriteFile("chain.db", SceneOf(chain).Write());
  std::string text;
  ASSERT_EQ(RunTool("dbtool dump " + Path("chain.db"), &text, false, 20), 0);
  const std::string part = HierarchyPart(text);
  // The longest line has 128 spaces, 8 characters of depth, 7 of key and 8 of ending, 151 in all.
  // Two more spaces at each level without a limit would come to about 400 million characters.
  EXPECT_LT(part.size(), size_t(kNodes) * 200);
  EXPECT_EQ(part.find(kUnreachedHeading), std::string::npos);
  size_t at = 0;
  for (const Node& node : chain) {
    // Each search starts at the previous hit, so the keys have to appear in the order of the
    // chain.
    at = part.find(node.key + " :  :  \n", at);
    ASSERT_NE(at, std::string::npos) << node.key << " in its place";
  }
  // The heading ends with two newlines and each node takes one line. Together with the search
  // above this rules out repeated nodes.
  EXPECT_EQ(std::count(part.begin(), part.end(), '\n'), kNodes + 2);
  EXPECT_NE(part.find("\n" + std::string(128, ' ') + "[19999] c119999 :  :  \n"), std::string::npos)
      << "the deepest line, indented 64 levels, with its depth";
}

TEST_F(DbTool, PlainKeysOptionConvertsTcbKeys) {
  CDbScene scene;
  // A single TCB key: its position must come back as one plain key.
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
// These values return in the checks below. Ka 0.2 becomes 0.2 * 255 = 51, or 0x33, in each
// channel, and d 0.75 is an opacity, so the dump shows the transparency 1 - 0.75 = 0.25.
const char kCubeMtl[] = "newmtl Red\nKd 1 0 0\nKa 0.2 0.2 0.2\nd 0.75\nmap_Kd red.png\n";
// 2 x 1 pixels: opaque red, then half-transparent green.
const char kRedPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x01\x08\x06\x00"
    "\x00\x00\xf4\x22\x7f\x8a\x00\x00\x00\x0f\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x08\x1b\x00\x10\x79"
    "\x03\x7e\x7d\x63\xce\xd7\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

TEST_F(DbTool, AnObjCubeBuildsIntoASceneThatDumpShows) {
  WriteFile("cube.obj", kCubeObj);
  WriteFile("cube.mtl", kCubeMtl);
  // The length is given because the picture contains NUL bytes, and one is taken off for the NUL
  // that ends the literal.
  WriteFile("red.png", std::string(kRedPng, sizeof kRedPng - 1));
  ASSERT_EQ(RunTool("dbtool build " + Path("cube.obj") + " " + Path("cube.db")), 0);
  std::string text;
  ASSERT_EQ(RunTool("dbtool dump " + Path("cube.db") + " --meshes", &text), 0);
  // Each of the six quads is split into two triangles.
  EXPECT_NE(text.find("Cube : 8 vertices, 12 faces\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Red : red.tga tile 0.25\n"), std::string::npos) << text;
  // Twelve faces have 36 corners. The texture coordinates are as many although one quad alone
  // brings its own, since the array runs parallel to the corners.
  EXPECT_NE(text.find("Cube : Red (12 faces) - 36 corner normals, 36 texture coordinates\n"), std::string::npos);
  EXPECT_NE(text.find("Cube : Cube"), std::string::npos) << "a root node places the mesh";

  const CDbScene scene = LoadFile("cube.db");
  const CDbMesh& cube = scene.meshes.at("Cube");
  ASSERT_EQ(cube.cornerNormals.size(), 36u);
  for (size_t face = 0; face < 12; ++face) {
    // Stored normals are tested at the first corner of each triangle. On the side z = 0 with
    // normal (0, 0, -1) the product is -1 * (0 - 0.5) = 0.5; a normal turned inwards would give
    // -0.5.
    const C3DVector& n = cube.cornerNormals[3 * face];
    const C3DVector& p0 = cube.positions[cube.cornerIndices[3 * face]];
    const C3DVector centre(0.5f, 0.5f, 0.5f);
    EXPECT_GT(DotProduct(n, p0 - centre), 0.0f) << "normals point out of the cube, face " << face;
  }
  // The first triangle's corners take the pairs (0, 0), (1, 0) and (1, 1),
  // v counted from the picture's top.
  EXPECT_EQ(cube.texCoords1[1].u, 1.0f);
  // The second corner has the pair (1, 0), and v is turned over: 1 - 0 = 1.
  EXPECT_EQ(cube.texCoords1[1].v, 1.0f);
  EXPECT_EQ(cube.texCoords1[2].v, 0.0f);
  // Corners 0 to 5 belong to the first quad, so corner 7 is one without coordinates. Turning v
  // over there as well would give 1.
  EXPECT_EQ(cube.texCoords1[7].u + cube.texCoords1[7].v, 0.0f) << "untextured corners take (0, 0)";
  const CDbMaterial& red = scene.materials.at("Red");
  EXPECT_EQ(red.colours[1], CColor(0xFFFF0000));
  EXPECT_EQ(red.colours[0], CColor(0xFF333333));
  // The mask lets the material carry other flags too.
  EXPECT_EQ(red.flags & kDbMaterialBlended, kDbMaterialBlended) << "a see-through texture is blended";

  std::ifstream picture(Path("red.tga"), std::ios::binary);
  CMemorySurface texels(2, 1, CPixelFormat(PIXEL_A8R8G8B8));
  ASSERT_TRUE(ReadTga(picture, texels));
  // Texels are 32-bit values with alpha in the top byte, so the half-transparent green starts with
  // 0x80.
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
  // The cube reaches from 0 to 1 on each axis: the light sits over the middle in x and y, and at z
  // = 1 + 1 = 2.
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
  // In turn: positions that do not exist, a relative index before the first vertex (-3 is the
  // first of three, -4 is outside), a face of two corners, words for numbers, and a corner with no
  // position.
  const std::string bad[] = {"v 0 0 0\nf 1 2 3\n", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 -4\n",
                             "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\n", "v 0 0 0\nf x y z\n",
                             "v 0 0 0\nv 1 0 0\nv 0 1 0\nf / 2 3\n"};
  for (const std::string& obj : bad) {
    WriteFile("bad.obj", obj);
    std::string text;
    EXPECT_EQ(RunTool("dbtool build " + Path("bad.obj") + " " + Path("bad.db"), &text, true), 1) << obj;
    EXPECT_NE(text.find("dbtool: "), std::string::npos);
  }
  // Checked once after the loop, since none of the inputs may leave a scene behind.
  EXPECT_FALSE(std::filesystem::exists(Path("bad.db")));
}

// A 2 x 1 true-colour TGA picture.
std::string TgaPicture(uint32_t left, uint32_t right) {
  CMemorySurface image(2, 1, CPixelFormat(PIXEL_A8R8G8B8));
  // The surface is 32 bits a pixel, so the values are stored as 0xAARRGGBB, left pixel first.
  static_cast<uint32_t*>(image.pixels)[0] = left;
  static_cast<uint32_t*>(image.pixels)[1] = right;
  std::ostringstream out;
  EXPECT_TRUE(WriteTga(out, image));
  return out.str();
}

// One triangle that uses the material Wood. The tests write panel.mtl themselves to choose which
// picture Wood names.
const char kPanelObj[] = "mtllib panel.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nusemtl Wood\nf 1/1 2/1 3/1\n";

// Tells whether a path still holds the same file: a new file renamed over it brings another
// number, while writing in place keeps the old one. lstat does not follow links, so a link gives
// its own number. A missing file gives 0.
ino_t FileNumber(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Run in the folder of the scene's pictures, with the texture folder left to
// be that folder, the build finds each TGA picture to be its own texture
// and leaves it as it is.
TEST_F(DbTool, BuildInTheFolderOfItsPicturesLeavesThemAsTheyAre) {
  WriteFile("panel.obj", kPanelObj);
  WriteFile("panel.mtl", "newmtl Wood\nmap_Kd wood.tga\n");
  const std::string wood = TgaPicture(0xFF804020, 0xFF402010);
  WriteFile("wood.tga", wood);
  const ino_t before = FileNumber(Path("wood.tga"));
  {
    // The tool gets bare file names here, so the test's folder has to be the current one while it
    // runs.
    const CurrentFolder inside(Path(""));
    std::string text;
    ASSERT_EQ(RunTool("dbtool build panel.obj panel.db", &text, true), 0) << text;
  }
  // The number shows that no new file took the picture's place; the bytes compared next show that
  // it was not rewritten in place.
  EXPECT_EQ(FileNumber(Path("wood.tga")), before);
  std::ifstream in(Path("wood.tga"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), wood);
  EXPECT_EQ(LoadFile("panel.db").materials.at("Wood").textureName, "wood.tga");
}

// A texture of other bytes is replaced whole, by a new file renamed over
// it; a link in a texture's place is replaced, never written through, so
// that nothing outside the texture folder changes. A texture that holds its
// picture already is left as it is.
TEST_F(DbTool, BuildReplacesTexturesWholeAndWritesOnlyInTheirFolder) {
  WriteFile("panel.obj", kPanelObj);
  // No face uses Red, yet its picture is expected as a texture too: the build converts the
  // pictures of the whole material file.
  WriteFile("panel.mtl", "newmtl Wood\nmap_Kd wood.tga\nnewmtl Red\nmap_Kd red.png\n");
  const std::string wood = TgaPicture(0xFF804020, 0xFF402010);
  WriteFile("wood.tga", wood);
  WriteFile("red.png", std::string(kRedPng, sizeof kRedPng - 1));
  WriteFile("outside.tga", "keep");
  std::filesystem::create_directory(Path("tga"));
  WriteFile("tga/wood.tga", "an older texture");
  // The target is relative to the link's own folder, so from tga it leads to outside.tga one level
  // up.
  std::filesystem::create_symlink("../outside.tga", Path("tga/red.tga"));
  const ino_t older = FileNumber(Path("tga/wood.tga"));
  const std::string build = "dbtool build " + Path("panel.obj") + " " + Path("panel.db") + " " + Path("tga");
  std::string text;
  ASSERT_EQ(RunTool(build, &text, true), 0) << text;

  std::ifstream in(Path("tga/wood.tga"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), wood);
  EXPECT_NE(FileNumber(Path("tga/wood.tga")), older) << "a new file in the old one's place";
  EXPECT_FALSE(std::filesystem::is_symlink(Path("tga/red.tga")));
  std::ifstream red(Path("tga/red.tga"), std::ios::binary);
  CMemorySurface texels(2, 1, CPixelFormat(PIXEL_A8R8G8B8));
  EXPECT_TRUE(ReadTga(red, texels));
  std::ifstream outside(Path("outside.tga"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(outside), {}), "keep");
  // Just wood.tga and red.tga; a temporary file left behind would make three.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("tga")), {}), 2) << "no file left over";

  // The second build has the same input, so both textures hold the right bytes already and must
  // keep their file numbers. This includes red.tga, which has to be converted from its PNG again
  // to be compared.
  const ino_t woodTexture = FileNumber(Path("tga/wood.tga")), redTexture = FileNumber(Path("tga/red.tga"));
  ASSERT_EQ(RunTool(build, &text, true), 0) << text;
  EXPECT_EQ(FileNumber(Path("tga/wood.tga")), woodTexture);
  EXPECT_EQ(FileNumber(Path("tga/red.tga")), redTexture);
}

// A texture is checked to be a picture the engine reads before it is
// written; the scene is not written without its textures.
TEST_F(DbTool, BuildRefusesTexturesThatAreNoPictures) {
  std::string colourMapped = TgaPicture(0, 0);
  // The third byte of a TGA header is the image type, and 1 means colour-mapped.
  colourMapped[2] = 1;
  struct Case {
    std::string picture;
    std::string content;
    std::string error;
    const char* why;
  };
  // An empty content means that no ordinary file is written for the case. The picture cut short
  // keeps 22 bytes, the 18-byte TGA header and 4 bytes more, which is too few for its two pixels.
  const Case cases[] = {
      {"notes.tga", "Dear diary", "not a true-colour TGA picture", "text named as a picture"},
      {"short.tga", TgaPicture(0, 0).substr(0, 22), "not a true-colour TGA picture", "a picture cut short"},
      {"mapped.tga", colourMapped, "not a true-colour TGA picture", "a colour map, which no texture has"},
      {"notes.png", "Dear diary", "PNG", "text named as a PNG picture"},
      {"missing.tga", "", "not a readable file", "no file at all"},
      {"pipe.tga", "", "not a readable file", "a pipe, which would wait for a writer"},
  };
  // Made once for all cases: each must leave it empty, so none can hide what another wrote.
  std::filesystem::create_directory(Path("tga"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    WriteFile("panel.obj", kPanelObj);
    WriteFile("panel.mtl", "newmtl Wood\nmap_Kd " + c.picture + "\n");
    if (!c.content.empty()) WriteFile(c.picture.c_str(), c.content);
    if (c.picture == "pipe.tga") {
      // Opening a pipe for reading blocks until something opens it for writing, so the tool has to
      // look at the kind of file before it opens it.
      ASSERT_EQ(::mkfifo(Path("pipe.tga").c_str(), 0600), 0);
    }
    std::string text;
    EXPECT_EQ(RunTool("dbtool build " + Path("panel.obj") + " " + Path("panel.db") + " " + Path("tga"), &text, true, 20),
              1);
    // The message names the picture by its full path, so the user can tell which of a scene's
    // pictures was refused.
    EXPECT_NE(text.find("dbtool: " + Path(c.picture.c_str()) + ": "), std::string::npos) << text;
    EXPECT_NE(text.find(c.error), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(Path("panel.db")));
    EXPECT_TRUE(std::filesystem::is_empty(Path("tga")));
  }
}

TEST_F(DbTool, BadFilesAndUsageFail) {
  WriteFile("bad.db", DbFileBuilder(12).bytes);
  // Byte 40 falls inside the mesh record. The header, two counts, the key, a number and the name
  // take 8 + 8 + 8 + 4 + 8 = 36 bytes; the length of the empty second name fills the next four,
  // and its NUL is missing.
  WriteFile("short.db", OldFile().substr(0, 40));
  struct Case {
    std::string arguments;
    int code;
  };
  // Code 1 stands for a file that cannot be used, 2 for wrong arguments. The upgrade of short.db
  // has no output path and gives 2 although the file is damaged too, so the arguments are checked
  // first.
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
