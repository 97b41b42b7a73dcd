/*
 * Writes small scene records into the fixture's in-memory files, loads them through the renderer
 * and checks the nodes, cameras, lights, materials and meshes that result. A scene makes the round
 * trip through CDbScene::Write and LoadScene, so the tests depend on both directions agreeing. The
 * renderer owns the scenes and the caches of meshes, materials and textures that scenes share,
 * which is why pointers from different scenes can be compared. Other tests call the conversion and
 * insertion functions directly on single records.
 */
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <stdexcept>

#include "render3d/DbScene.h"
#include "render3d/Mesh3D.h"
#include "render3d/Scene3D.h"
#include "tests/LogCapture.h"
#include "tests/render3d/MeshFixtures.h"
#include "tests/render3d/RendererFixture.h"

namespace {

// An empty parent name makes the node a root, and an empty mesh name makes it a node without a
// mesh.
CDbNode Node(const std::string& name, const std::string& parent, const std::string& mesh = "") {
  CDbNode node;
  node.name = name;
  node.parentName = parent;
  node.meshName = mesh;
  return node;
}

CDbMaterial Material(const std::string& name, const std::string& texture = "") {
  CDbMaterial material;
  material.name = name;
  material.textureName = texture;
  return material;
}

// A mesh of two faces in the material of that name.
CDbMesh MeshOf(const std::string& name, const std::string& material, float size = 1.0f) {
  CDbMesh mesh = MakeStrip(4, 2);
  mesh.name = name;
  mesh.materialNames = {material};
  // The scale lets a test tell two meshes of one name apart by their positions.
  for (C3DVector& p : mesh.positions) p *= size;
  return mesh;
}

// Compares addresses and never follows the given pointer, so it can be asked about a frame that
// has already been deleted.
bool IsLinkedUnderRoot(const CFrame3D* frame) {
  for (const CFrame3D* child = CFrame3D::Root()->FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (child == frame) return true;
  }
  return false;
}

std::vector<std::string> Names(const CSceneNodeList& nodes) {
  std::vector<std::string> names;
  for (const CSceneNode& node : nodes) names.push_back(node.name);
  return names;
}

class Scene3DTest : public RendererFixture {
 protected:
  void AddFile(const std::string& name, const CDbScene& scene) { files[name] = scene.Write(); }
};

TEST_F(Scene3DTest, AnEmptyFileGivesTheDefaultCameraAlone) {
  AddFile("empty.db", CDbScene());
  CRenderer3D& renderer = MakeRenderer(false);
  CScene3D* scene = renderer.LoadScene("Empty", "empty.db");
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(scene->meshNodes.empty());
  EXPECT_TRUE(scene->collisionNodes.empty());
  EXPECT_TRUE(scene->lights.empty());
  ASSERT_EQ(scene->cameras.size(), 1u);
  EXPECT_EQ(scene->cameras[0].Name(), "Default");
  EXPECT_EQ(scene->camera.Name(), "Default");
  // The viewport's edge is inclusive, so a width of 64 ends at 63.
  EXPECT_EQ(scene->camera.Viewport().right, 63) << "the renderer's screen of 64 x 48";
}

TEST_F(Scene3DTest, TheDefaultCameraCoversTheScreen) {
  const CCamera camera = MakeDefaultCamera(800, 600);
  EXPECT_EQ(camera.Cx(), 400.0f);
  EXPECT_EQ(camera.Cy(), 300.0f);
  EXPECT_EQ(camera.Viewport().right, 799);
  EXPECT_EQ(camera.Viewport().bottom, 599);
  EXPECT_EQ(camera.FieldOfView(), 1.3264502f);
  EXPECT_EQ(camera.Near(), 5.0f);
  EXPECT_EQ(camera.Far(), 50000.0f);
}

TEST_F(Scene3DTest, FileCamerasFollowTheDefaultOneWhichStaysCurrent) {
  CDbScene file;
  // The map key and the record's name are separate, and the camera takes its name from the record.
  file.cameras["Near"].name = "Near";
  file.cameras["Near"].nearDistance = 2.0f;
  file.cameras["Near"].farDistance = 90.0f;
  file.cameras["Wide"].name = "Wide";
  file.cameras["Wide"].farDistance = 80.0f;
  AddFile("cams.db", file);
  CScene3D* scene = MakeRenderer(false).LoadScene("Cams", "cams.db");
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(scene->cameras.size(), 3u);
  EXPECT_EQ(scene->cameras[1].Name(), "Near");
  EXPECT_EQ(scene->cameras[2].Name(), "Wide");
  EXPECT_EQ(scene->camera.Name(), "Default");
}

TEST_F(Scene3DTest, NodesAreBuiltDepthFirstWithSiblingsInNameOrder) {
  CDbScene file;
  // The map orders the records by name, so the order of this list has no effect.
  for (const CDbNode& node : {Node("Alpha", ""), Node("Beta", ""), Node("Gamma", "Alpha")}) {
    file.hierarchy[node.name] = node;
  }
  AddFile("abg.db", file);
  CScene3D* scene = MakeRenderer(false).LoadScene("ABG", "abg.db");
  ASSERT_NE(scene, nullptr);
  // Gamma comes right after its parent Alpha and before Beta, although it sorts last by name.
  EXPECT_EQ(Names(scene->meshNodes), (std::vector<std::string>{"Alpha", "Gamma", "Beta"}));
  EXPECT_EQ(Names(scene->collisionNodes), (std::vector<std::string>{"Alpha", "Gamma", "Beta"}));
  EXPECT_EQ(scene->meshNodes.back().frame.Parent(), &scene->meshRoot);
  EXPECT_EQ(std::next(scene->meshNodes.begin())->frame.Parent(), &scene->meshNodes.front().frame);
}

TEST_F(Scene3DTest, NodesThatNeverReachARootAreNotBuilt) {
  CDbScene file;
  // Building starts at the nodes without a parent and goes on to those that name a built node as
  // parent. Self waits for itself, A and B wait for each other, and Orphan names a parent that has
  // no record, so none of the four is reached.
  for (const CDbNode& node : {Node("Root", ""), Node("Self", "Self"), Node("Orphan", "Missing"), Node("A", "B"),
                              Node("B", "A"), Node("", "Root"), Node("Leaf", "")}) {
    file.hierarchy[node.name] = node;
  }
  AddFile("cycle.db", file);
  CScene3D* scene = MakeRenderer(false).LoadScene("Cycle", "cycle.db");
  ASSERT_NE(scene, nullptr);
  // The node of empty name is built once, under Root; its step does not
  // start again at the roots.
  EXPECT_EQ(Names(scene->meshNodes), (std::vector<std::string>{"Leaf", "Root", ""}));
}

// A file is outside input: a chain of parents deeper than the call stack
// builds, each node under the one before.
TEST_F(Scene3DTest, ALongChainOfNodesBuilds) {
  constexpr int kDepth = 200000;
  CDbScene file;
  for (int i = 0; i < kDepth; ++i) {
    const std::string name = "n" + std::to_string(i);
    // The map sorts the names as text, so n10 comes before n2. The order of the built list
    // therefore has to come from the parent links.
    file.hierarchy[name] = Node(name, i == 0 ? "" : "n" + std::to_string(i - 1));
  }
  AddFile("chain.db", file);
  CScene3D* scene = MakeRenderer(false).LoadScene("Chain", "chain.db");
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(scene->meshNodes.size(), size_t(kDepth));
  EXPECT_EQ(scene->meshNodes.back().name, "n199999");
  EXPECT_EQ(scene->meshNodes.back().frame.Parent(), &std::prev(scene->meshNodes.end(), 2)->frame);
}

TEST_F(Scene3DTest, LightsKeepTheFactorsTheirRecordsLeaveAlone) {
  CDbScene file;
  CDbLight& first = file.lights["L1"];
  // The lights are built in key order, L1 to L3, and a light starts from the values of the one
  // before, so the order decides what is carried over.
  first.name = "L1";
  // 0x100 turns on 0x1000 and the low bits 0x3 stay, which gives the kind 0x1003 below.
  first.flags = 0x100 | 0x3;
  first.diffuse = CColor(0xFF808080);
  first.intensity = 0.5f;
  CDbLight& second = file.lights["L2"];
  second.name = "L2";
  second.parameters[0] = 3.0f;
  second.parameters[2] = -1.0f;
  CDbLight& third = file.lights["L3"];
  third.name = "L3";
  // L3 leaves its first factor at 0, which does not count as a value, so the 3.0 of L2 remains.
  third.parameters[2] = -1.0f;
  AddFile("lights.db", file);
  CScene3D* scene = MakeRenderer(false).LoadScene("Lights", "lights.db");
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(scene->lights.size(), 3u);
  const CLight3D& l1 = scene->lights[0];
  EXPECT_EQ(l1.factor0, 1.0f) << "a first factor of 0 keeps the template's";
  EXPECT_EQ(l1.kind, 0x1003u);
  EXPECT_FLOAT_EQ(l1.diffuse.r, 128.0f / 255.0f * 0.5f);
  EXPECT_EQ(l1.factor2, 0.0f);
  EXPECT_EQ(l1.factor3, 4.0f);
  EXPECT_EQ(scene->lights[1].factor0, 3.0f);
  EXPECT_EQ(scene->lights[1].factor2, 0.0f) << "a negative factor keeps the previous light's";
  EXPECT_EQ(scene->lights[2].factor0, 3.0f) << "carried over from the light before";
  EXPECT_EQ(scene->lights[2].name, "L3");
}

TEST_F(Scene3DTest, ScenesNamingOneMeshShareTheFirstFilesEntry) {
  CDbScene first;
  first.meshes["Box"] = MeshOf("Box", "Wood", 1.0f);
  first.materials["Wood"] = Material("Wood");
  first.hierarchy["Crate"] = Node("Crate", "", "Box");
  // The copy keeps the node Crate and the mesh name Box, so both files ask for the same cache
  // entry but bring different contents.
  CDbScene second = first;
  second.meshes["Box"] = MeshOf("Box", "Stone", 9.0f);
  second.materials["Stone"] = Material("Stone");
  AddFile("one.db", first);
  AddFile("two.db", second);
  CLogCapture log;
  CRenderer3D& renderer = MakeRenderer(false);
  CScene3D* one = renderer.LoadScene("One", "one.db");
  CScene3D* two = renderer.LoadScene("Two", "two.db");
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  CMesh3D* box = one->FindMeshNode("Crate")->mesh;
  // Both nodes point into the renderer's cache; the second scene makes no mesh of its own.
  EXPECT_EQ(two->FindMeshNode("Crate")->mesh, box);
  EXPECT_EQ(box->positions[1].x, 1.0f) << "the first file's mesh";
  ASSERT_EQ(box->materials.size(), 1u);
  // The shared mesh also keeps the first file's material, although the second file names Stone for
  // it.
  EXPECT_EQ(box->materials[0], &renderer.Materials().at("Wood"));
  EXPECT_EQ(one->collisionNodes.front().mesh, &renderer.CollisionMeshCache().at("Box"));
  EXPECT_NE(one->collisionNodes.front().mesh->tree, nullptr);
  const std::string text = log.Text();
  const size_t firstLine = text.find("Building collision mesh: Box");
  EXPECT_NE(firstLine, std::string::npos);
  // The search resumes just after the first hit, so finding nothing means that the collision mesh
  // was built once for both scenes.
  EXPECT_EQ(text.find("Building collision mesh: Box", firstLine + 1), std::string::npos);
}

TEST_F(Scene3DTest, MaterialsAreConvertedOnce) {
  CDbScene file;
  CDbMaterial glass = Material("Glass");
  // The opacity is 1 - 0.25 = 0.75, and 0.75 * 127 = 95.25 is cut to the alpha reference 95.
  glass.transparency = 0.25f;
  // The high bit is not carried over; the tile bit alone is left after the conversion.
  glass.flags = 0x40000000 | kDbMaterialTile;
  glass.colours[0] = CColor(0xFF0000FF);
  // This colour becomes the first one of the material. Its own alpha of 0x80 is replaced by the
  // opacity.
  glass.colours[1] = CColor(0x80FF0000);
  file.materials["Glass"] = glass;
  // No mesh uses Paint, and it is converted all the same. Its picture is not among the files, yet
  // the texture gets an entry.
  file.materials["Paint"] = Material("Paint", "paint.tga");
  CDbMesh mesh = MeshOf("Pane", "Glass");
  // Glass is named twice and Missing has no record. The converted list keeps three slots, with the
  // same pointer in the first two and null in the third, so the faces' material numbers still fit.
  mesh.materialNames = {"Glass", "Glass", "Missing"};
  mesh.faceMaterials = {0, 1};
  file.meshes["Pane"] = mesh;
  AddFile("mat.db", file);
  CRenderer3D& renderer = MakeRenderer(false);
  ASSERT_NE(renderer.LoadScene("Mat", "mat.db"), nullptr);
  const CMaterial& converted = renderer.Materials().at("Glass");
  EXPECT_EQ(converted.firstColour.a, 0.75f);
  EXPECT_EQ(converted.firstColour.r, 1.0f) << "the second record colour";
  EXPECT_EQ(converted.thirdColour.b, 1.0f) << "the first record colour";
  EXPECT_EQ(converted.alphaReference, 95u);
  EXPECT_EQ(converted.flags, kDbMaterialTile);
  EXPECT_EQ(converted.texture, nullptr);
  EXPECT_EQ(renderer.Textures().size(), 1u) << "only the paint's texture";
  EXPECT_EQ(renderer.Materials().at("Paint").textureEntry, renderer.Textures().at("paint.tga").get());
  const CMesh3D& pane = renderer.MeshCache().at("Pane");
  ASSERT_EQ(pane.materials.size(), 3u);
  EXPECT_EQ(pane.materials[0], pane.materials[1]);
  EXPECT_EQ(pane.materials[2], nullptr);
  EXPECT_EQ(renderer.FindMaterial("Glass"), &converted);
  // Names are matched with their case.
  EXPECT_EQ(renderer.FindMaterial("glass"), nullptr);
}

TEST(SceneCache, InsertingKeepsTheFirstEntryOfAName) {
  CTextureCache textures;
  CTextureEntry prototype;
  prototype.name = "wood.tga";
  prototype.word = 7;
  // The key and the entry's name are independent: the entry is found under "wood" and keeps the
  // prototype's name "wood.tga".
  const auto [wood, inserted] = InsertTexture(textures, "wood", prototype);
  EXPECT_TRUE(inserted);
  EXPECT_EQ(wood->name, "wood.tga");
  EXPECT_EQ(wood->word, 7u);
  EXPECT_FALSE(wood->surface.IsCreated()) << "surfaces are never copied";
  prototype.word = 9;
  const auto [again, insertedAgain] = InsertTexture(textures, "wood", prototype);
  EXPECT_FALSE(insertedAgain);
  EXPECT_EQ(again, wood);
  EXPECT_EQ(again->word, 7u);

  CMaterialCache materials;
  CMaterial glass;
  glass.name = "Glass";
  EXPECT_TRUE(InsertMaterial(materials, "Glass", glass).second);
  glass.alphaReference = 3;
  // 127 is the reference the first insertion stored, from a material whose value had not been set.
  // The 3 is discarded because the name is already taken.
  EXPECT_EQ(InsertMaterial(materials, "Glass", glass).first->alphaReference, 127u);
}

// A file from outside may hold any float as the transparency: one outside
// 0..1, or no number at all, is held to the range, so that the alpha
// reference stays a value from 0 to 127.
TEST(SceneCache, TransparencyOutsideItsRangeIsHeldToIt) {
  struct Case {
    float transparency;
    float opacity;
    uint32_t alphaReference;
    const char* why;
  };
  // The opacity is 1 minus the transparency, held to 0..1, and the reference is its product with
  // 127, cut to a whole number. The range has to be applied before that conversion, since turning
  // a NaN or a float too large for the integer type into an integer is undefined in C++. A plain
  // comparison does not catch NaN, because comparing it with a bound gives false.
  const Case cases[] = {
      {0.25f, 0.75f, 95, "within the range"},
      {std::numeric_limits<float>::quiet_NaN(), 1.0f, 127, "no number counts as opaque"},
      {-std::numeric_limits<float>::quiet_NaN(), 1.0f, 127, "nor does a negative one"},
      {std::numeric_limits<float>::infinity(), 0.0f, 0, "infinitely clear is clear"},
      {-std::numeric_limits<float>::infinity(), 1.0f, 127, "below 0 is opaque"},
      {3.0f, 0.0f, 0, "above 1 is clear"},
      {-1e30f, 1.0f, 127, "an opacity far past any integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CDbMaterial record = Material("Glass");
    record.transparency = c.transparency;
    CTextureCache textures;
    CMaterial converted;
    ConvertDbMaterial(record, converted, textures);
    EXPECT_EQ(converted.firstColour.a, c.opacity);
    EXPECT_EQ(converted.alphaReference, c.alphaReference);
  }
}

TEST_F(Scene3DTest, AnInvalidMeshIsLoggedAndNotCached) {
  CDbScene file;
  CDbMesh bad = MeshOf("Bad", "Wood");
  // Corner 4 belongs to the second face, and the strip has far fewer than 100 vertices.
  bad.cornerIndices[4] = 99;
  file.meshes["Bad"] = bad;
  file.hierarchy["Holder"] = Node("Holder", "", "Bad");
  AddFile("bad.db", file);
  // The capture has to exist before the load that writes the message.
  CLogCapture log;
  CRenderer3D& renderer = MakeRenderer(false);
  CScene3D* scene = renderer.LoadScene("Bad", "bad.db");
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(renderer.MeshCache().count("Bad"), 0u);
  EXPECT_EQ(renderer.CollisionMeshCache().count("Bad"), 0u);
  ASSERT_EQ(scene->meshNodes.size(), 1u);
  // The node is still built, just without a mesh, so it is also found among the empty nodes.
  EXPECT_EQ(scene->meshNodes.front().mesh, nullptr);
  EXPECT_NE(scene->FindEmptyNode("Holder"), nullptr);
  EXPECT_TRUE(log.Contains("Mesh Bad not built: an index is not below the vertex count"));
}

TEST_F(Scene3DTest, ScenesAreFoundByExactNameAndDeletedWhenUnloaded) {
  AddFile("room.db", CDbScene());
  CRenderer3D& renderer = MakeRenderer(false);
  // The two names differ in case alone, so one file gives two separate scenes.
  CScene3D* upper = renderer.LoadScene("Room", "room.db");
  CScene3D* lower = renderer.LoadScene("room", "room.db");
  EXPECT_EQ(renderer.FindScene("Room"), upper);
  EXPECT_EQ(renderer.FindScene("room"), lower);
  EXPECT_NE(upper, lower);
  EXPECT_FALSE(renderer.UnloadScene("ROOM"));
  EXPECT_EQ(renderer.FindScene("Room"), upper);
  // The address is taken while the scene exists. After the unload it is compared but not followed.
  const CFrame3D* root = &upper->meshRoot;
  ASSERT_TRUE(IsLinkedUnderRoot(root));
  EXPECT_TRUE(renderer.UnloadScene("Room"));
  EXPECT_EQ(renderer.FindScene("Room"), nullptr);
  EXPECT_FALSE(IsLinkedUnderRoot(root)) << "the scene was deleted";
  // A file that cannot be opened gives null, and nothing is registered under the name.
  EXPECT_EQ(renderer.LoadScene("Gone", "missing.db"), nullptr);
  EXPECT_EQ(renderer.FindScene("Gone"), nullptr);
}

TEST_F(Scene3DTest, ASecondSceneOfARegisteredNameStaysOwnedByTheRenderer) {
  AddFile("room.db", CDbScene());
  CRenderer3D& renderer = MakeRenderer(false);
  CScene3D* first = renderer.LoadScene("Room", "room.db");
  CScene3D* second = renderer.LoadScene("Room", "room.db");
  ASSERT_NE(second, nullptr);
  // Loading under a taken name makes a new scene, while the name goes on finding the first one.
  // The caller gets the second through the returned pointer.
  EXPECT_NE(first, second);
  EXPECT_EQ(renderer.FindScene("Room"), first);
  const CFrame3D* root = &second->meshRoot;
  // Deletes the renderer ahead of TearDown, so the reference above must not be used from here on.
  m_renderer.reset();
  EXPECT_FALSE(IsLinkedUnderRoot(root)) << "deleted with the renderer";
}

// A stream whose reads throw, and that tells when it is closed.
class ThrowingBuffer : public std::streambuf {
 protected:
  // Called when a read finds the buffer empty, which is at the first read. The read functions of
  // std::istream catch such an exception and just set badbit unless the exception mask says
  // otherwise, so the test also demands that the loader lets it out.
  int_type underflow() override { throw std::runtime_error("disk gone"); }
};

class ThrowingStream : public std::istream {
 public:
  // The base class is constructed before m_buffer, so it just stores the buffer's address and
  // reads nothing yet.
  explicit ThrowingStream(bool& closed) : std::istream(&m_buffer), m_closed(closed) {}
  // The flag lives outside the stream, so it can be read after the stream is gone; it has to
  // outlive the stream.
  ~ThrowingStream() override { m_closed = true; }

 private:
  ThrowingBuffer m_buffer;
  bool& m_closed;
};

TEST_F(Scene3DTest, TheStreamIsClosedWhenItsReadThrows) {
  // The renderer is made by hand here, because MakeRenderer would install the opener that serves
  // the files map.
  CRendererSetup setup = Setup(false);
  bool closed = false;
  setup.openFile = [&closed](const std::string&) -> std::unique_ptr<std::istream> {
    return std::make_unique<ThrowingStream>(closed);
  };
  CRenderer3D renderer;
  renderer.InitDevice(setup);
  // The load leaves through the exception. The stream has to be destroyed on the way out, and the
  // half-loaded scene must not be registered.
  EXPECT_THROW(renderer.LoadScene("Broken", "broken.db"), std::runtime_error);
  EXPECT_TRUE(closed);
  EXPECT_EQ(renderer.FindScene("Broken"), nullptr);
}

TEST_F(Scene3DTest, ANonSceneFileIsRefusedWithItsReason) {
  // This file opens without trouble and fails on its contents, unlike a missing one, and the
  // caller gets null in both cases.
  files["junk.db"] = "not a scene";
  CLogCapture log;
  EXPECT_EQ(MakeRenderer(false).LoadScene("Junk", "junk.db"), nullptr);
  EXPECT_TRUE(log.Contains("Scene junk.db not loaded"));
}

// Of a light record's flags the five kind bits stand as they are and five
// other bits each turn on their own engine bits; every other bit is dropped.
TEST(LightRecord, FlagsTurnOnTheirOwnKindBits) {
  // 0x200 and 0x400 turn on two bits each and share 0x1000: 0x3000 | 0x5000 = 0x7000, as the row
  // for 0x600 shows. With all bits set the result is 0x1F | 0x100 | 0x7000 | 0x20000000 =
  // 0x2000711F.
  struct Case {
    uint32_t record, kind;
  } const cases[] = {
      {0x0, 0x0},         {0x1F, 0x1F},       {0x40, 0x100},        {0x100, 0x1000},
      {0x200, 0x3000},    {0x400, 0x5000},    {0x600, 0x7000},      {0x10000000, 0x20000000},
      {0x20, 0x0},        {0x80, 0x0},        {0x800, 0x0},         {0x40 | 0x100 | 0x8, 0x1108},
      {0xFFFFFFFF, 0x2000711F},
  };
  for (const Case& c : cases) {
    CDbLight record;
    record.flags = c.record;
    CLight3D light;
    ConvertDbLight(record, light);
    EXPECT_EQ(light.kind, c.kind) << std::hex << c.record;
  }
}

// The record's first factor replaces the light's only above 0, the other two
// from 0 on; the diffuse colour is scaled by the intensity, the others not.
TEST(LightRecord, FactorsReplaceTheLightsOnlyWithinTheirRanges) {
  // Zero is the value that separates the two rules: it leaves the first factor alone but replaces
  // the other two.
  struct Case {
    float given;
    bool first, others;
  } const cases[] = {{-1.0f, false, false}, {0.0f, false, true}, {0.25f, true, true}, {2.0f, true, true}};
  for (const Case& c : cases) {
    CDbLight record;
    record.parameters[0] = record.parameters[1] = record.parameters[2] = c.given;
    CLight3D light;
    // None of the given values is 7, so a factor that still reads 7 was left alone.
    light.factor0 = light.factor1 = light.factor2 = 7.0f;
    ConvertDbLight(record, light);
    EXPECT_EQ(light.factor0, c.first ? c.given : 7.0f) << c.given;
    EXPECT_EQ(light.factor1, c.others ? c.given : 7.0f) << c.given;
    EXPECT_EQ(light.factor2, c.others ? c.given : 7.0f) << c.given;
  }
  CDbLight record;
  record.ambient = record.diffuse = record.specular = CColor(0xFF808080);
  record.intensity = 0.5f;
  CLight3D light;
  ConvertDbLight(record, light);
  EXPECT_FLOAT_EQ(light.diffuse.r, 128.0f / 255.0f * 0.5f);
  // The alpha is scaled as well: 1.0 * 0.5.
  EXPECT_FLOAT_EQ(light.diffuse.a, 0.5f);
  EXPECT_FLOAT_EQ(light.ambient.r, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(light.specular.a, 1.0f);
}

// A hierarchy built into a scene that already lists a node of its parent's
// name hangs from the first node of that name, also when it brings another.
TEST_F(Scene3DTest, ChildrenHangFromTheFirstListedNodeOfTheirParentsName) {
  AddFile("empty.db", CDbScene());
  CRenderer3D& renderer = MakeRenderer(false);
  CScene3D* scene = renderer.LoadScene("Empty", "empty.db");
  ASSERT_NE(scene, nullptr);
  CDbScene file;
  for (const CDbNode& node : {Node("Arm", ""), Node("Hand", "Arm")}) file.hierarchy[node.name] = node;
  // The empty parent name starts at the roots. The second call adds the same two nodes again to
  // the scene's list.
  BuildMeshNodeChildren(file, "", renderer.MeshCache(), *scene);
  BuildMeshNodeChildren(file, "", renderer.MeshCache(), *scene);
  ASSERT_EQ(Names(scene->meshNodes), (std::vector<std::string>{"Arm", "Hand", "Arm", "Hand"}));
  const CFrame3D* firstArm = &scene->meshNodes.front().frame;
  for (const CSceneNode& node : scene->meshNodes) {
    // The second Hand stands right after the second Arm in the list but hangs from the first,
    // because the parent is looked up by name from the front.
    EXPECT_EQ(node.frame.Parent(), node.name == "Arm" ? &scene->meshRoot : firstArm) << node.name;
  }
}

}  // namespace
