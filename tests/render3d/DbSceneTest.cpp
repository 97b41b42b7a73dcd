/*
 * Checks that scenes survive the .db format and that malformed input is turned away. The bytes
 * come from writing the filled sample scene or from a builder that lays out fields by hand; they
 * go through Read or Load into a CDbScene, whose maps, version and error text are then compared.
 * Hand-built files have to keep the order environment, meshes, hierarchy, materials, animations,
 * cameras, lights, because a section is just a count and its entries, with nothing to name it.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "math3d/Camera.h"
#include "math3d/Frame3D.h"
#include "render3d/DbScene.h"
#include "tests/math3d/MathExpect.h"
#include "tests/render3d/DbTestFiles.h"

namespace {

// The sections are compared one at a time before the bytes, so that a failure names the section
// that changed.
TEST(DbScene, WriteReadWriteIsByteIdentical) {
  const CDbScene sample = SampleScene();
  const std::string first = sample.Write();
  CDbScene loaded;
  ASSERT_TRUE(loaded.Read(AsBytes(first))) << loaded.Error();
  EXPECT_EQ(loaded.version, 11u);
  EXPECT_EQ(loaded.environment, sample.environment);
  EXPECT_EQ(loaded.meshes, sample.meshes);
  EXPECT_EQ(loaded.hierarchy, sample.hierarchy);
  EXPECT_EQ(loaded.materials, sample.materials);
  EXPECT_EQ(loaded.animations, sample.animations);
  EXPECT_EQ(loaded.cameras, sample.cameras);
  EXPECT_EQ(loaded.lights, sample.lights);
  EXPECT_EQ(loaded.Write(), first);
}

TEST(DbScene, SavesThroughAStreamAndLoadsFromOne) {
  std::stringstream file;
  ASSERT_TRUE(SampleScene().Save(file));
  CDbScene loaded;
  ASSERT_TRUE(loaded.Load(file));
  EXPECT_EQ(loaded.Write(), SampleScene().Write());
}

TEST(DbScene, WritesEverySectionSortedByNameWithEmptyOnesAsZero) {
  CDbScene scene;
  // The version in memory has no effect on what is written: the expected header below carries 11,
  // not 3.
  scene.version = 3;
  scene.environment["b"] = "";
  scene.environment["a"] = "x";
  DbFileBuilder expected(11);
  expected.out.U32(2);
  expected.out.String("a");
  expected.out.String("x");
  expected.out.String("b");
  expected.out.String("");
  // Six counts follow the environment: meshes, hierarchy, materials, animations, cameras and
  // lights.
  expected.EmptySections(6);
  EXPECT_EQ(scene.Write(), expected.bytes);
  // An empty string is its length 1 and one NUL.
  EXPECT_EQ(expected.bytes.substr(expected.bytes.size() - 24 - 5, 5), std::string("\1\0\0\0\0", 5));
}

TEST(DbScene, ReadsTheSectionsOfEachFileVersion) {
  struct Case {
    uint32_t version;
    int sections;  // counts of zero written after the environment
    bool hasLegacyLists;
    const char* why;
  };
  const Case cases[] = {
      {1, 4, false, "ends after the animations"},
      {2, 6, false, "adds cameras and lights"},
      {5, 6, true, "ends with the legacy lists"},
      {8, 6, true, "last version with legacy lists"},
      {9, 6, false, "no legacy lists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    DbFileBuilder file(c.version);
    file.out.U32(1);
    file.out.String("Key");
    file.out.String("Value");
    file.EmptySections(c.sections);
    if (c.hasLegacyLists) {
      // One named list of two 32-bit values. In versions 5 and 8 the byte cut off below belongs to
      // the value 20, so a reader that ignored the lists would accept the shortened file and fail
      // the test.
      file.out.U32(1);
      file.out.String("list");
      file.out.U32(2);
      file.out.U32(10);
      file.out.U32(20);
    }
    CDbScene scene;
    ASSERT_TRUE(scene.Read(AsBytes(file.bytes))) << scene.Error();
    EXPECT_EQ(scene.version, c.version);
    EXPECT_EQ(scene.environment.at("Key"), "Value");
    // Nothing may be left over: one byte less fails.
    EXPECT_FALSE(scene.Read(AsBytes(file.bytes.substr(0, file.bytes.size() - 1))));
  }
}

TEST(DbScene, VersionZeroIsAnEmptySceneWhateverTheHeader) {
  for (uint32_t header : {255u, 0u, 0xDEADBEEFu}) {
    DbFileBuilder file(0, header);
    // Reading starts from a filled scene, so the checks for emptiness prove that Read clears what
    // was there before.
    CDbScene scene = SampleScene();
    ASSERT_TRUE(scene.Read(AsBytes(file.bytes)));
    EXPECT_EQ(scene.version, 0u);
    EXPECT_TRUE(scene.environment.empty() && scene.meshes.empty() && scene.hierarchy.empty() &&
                scene.materials.empty() && scene.animations.empty() && scene.cameras.empty() &&
                scene.lights.empty());
  }
}

TEST(DbScene, RefusesAnUnknownVersionWithoutThrowing) {
  CDbScene scene = SampleScene();
  DbFileBuilder file(12);
  EXPECT_FALSE(scene.Read(AsBytes(file.bytes)));
  EXPECT_EQ(scene.Error(), "Load, invalid .db file");
  // The refused version number stays in the scene, so a caller can still report it, while the old
  // contents are gone.
  EXPECT_EQ(scene.version, 12u);
  EXPECT_TRUE(scene.environment.empty() && scene.meshes.empty() && scene.lights.empty());
}

TEST(DbScene, EveryTruncationOfAFileFailsCleanly) {
  const std::string bytes = SampleScene().Write();
  for (size_t size = 0; size < bytes.size(); ++size) {
    CDbScene scene = SampleScene();
    ASSERT_FALSE(scene.Read(AsBytes(bytes.substr(0, size)))) << size;
    EXPECT_EQ(scene.Error(), "Load, truncated .db file");
    EXPECT_TRUE(scene.environment.empty() && scene.meshes.empty() && scene.animations.empty() &&
                scene.lights.empty());
    // The header word and the version take four bytes each. With 7 bytes the version is incomplete
    // and stays 0; with 8 it is known to be 11, though the environment's count is missing.
    EXPECT_EQ(scene.version, size < 8 ? 0u : 11u);
  }
}

TEST(DbScene, CountsBeyondTheFileFailWithoutAllocating) {
  struct Case {
    const char* why;
    void (*build)(CDbWriter&);
  };
  const Case cases[] = {
      {"section count", [](CDbWriter& out) { out.U32(0xFFFFFFFF); }},
      {"string length", [](CDbWriter& out) {
         out.U32(1);
         out.U32(0x7FFFFFFF);
       }},
      {"array count", [](CDbWriter& out) {
         out.U32(0);
         out.U32(1);
         out.String("m");
         out.U32(11);
         out.String("m");
         // The mesh record is valid up to its positions: an empty second name, a default box,
         // three zero counts and an empty list of material names.
         out.String("");
         out.OrientedBox({});
         out.U32(0);
         out.U32(0);
         out.U32(0);
         out.U32(0);
         // At 12 bytes a position the size is 3 * 2^32, which is 0 in 32-bit arithmetic, so a size
         // check has to be made in a wider type or by division.
         out.U32(0x40000000);  // positions: 12 GB
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    DbFileBuilder file(11);
    c.build(file.out);
    // Some bytes follow the count, so the reader has to compare it with what remains and not
    // merely notice the end of the file.
    file.bytes.append(64, '\0');
    CDbScene scene;
    EXPECT_FALSE(scene.Read(AsBytes(file.bytes)));
    EXPECT_EQ(scene.Error(), "Load, truncated .db file");
  }
}

TEST(DbScene, StringsStopAtTheirFirstNul) {
  struct Case {
    std::string stored;
    std::string read;
  };
  const Case cases[] = {
      {std::string("", 0), ""},
      {std::string("abc\0", 4), "abc"},
      {std::string("ab\0cd", 5), "ab"},
      {std::string("abc", 3), "abc"},
  };
  for (const Case& c : cases) {
    DbFileBuilder file(1);
    file.out.U32(1);
    file.out.U32(static_cast<uint32_t>(c.stored.size()));
    // The raw bytes go in directly, because String would add a length and NUL of its own. The
    // value "v" must be found after the stored length: for "ab\0cd" that is after five bytes, not
    // after the NUL.
    file.bytes += c.stored;
    file.out.String("v");
    file.EmptySections(4);
    CDbScene scene;
    ASSERT_TRUE(scene.Read(AsBytes(file.bytes)));
    EXPECT_EQ(scene.environment.begin()->first, c.read);
  }
}

TEST(DbScene, ARepeatedEntryIsReadIntoTheFirst) {
  DbFileBuilder file(2);
  // Five empty sections lead up to the cameras; the one written after the loop is the lights.
  file.EmptySections(5);
  file.out.U32(2);
  for (const char* second : {"first", "second"}) {
    // The first string is the key in the map and the second is the record's own name.
    file.out.String("Cam");
    file.out.String("Cam");
    file.out.String(second);
    file.out.Quaternion({});
    file.out.Vector({});
    for (int i = 0; i < 3; ++i) file.out.Float(1);
    file.out.U32(1);
  }
  file.EmptySections(1);
  CDbScene scene;
  ASSERT_TRUE(scene.Read(AsBytes(file.bytes)));
  ASSERT_EQ(scene.cameras.size(), 1u);
  EXPECT_EQ(scene.cameras.at("Cam").secondName, "second");
}

TEST(DbScene, CameraRecordsPlaceEngineCameras) {
  CDbScene scene;
  // The scene passes through its bytes first, so this covers the way from a file's record to an
  // engine camera.
  ASSERT_TRUE(scene.Read(AsBytes(SampleScene().Write())));
  CCamera camera;
  SetCameraFromDbRecord(scene.cameras.at("Cam01"), camera);
  EXPECT_EQ(camera.Name(), "Cam01");
  EXPECT_EQ(camera.FieldOfView(), 0.9f);
  EXPECT_EQ(camera.Far(), 500.0f);
  EXPECT_TRUE(VectorNear(camera.Frame().GetPosition(CFrame3D::Root()), C3DVector(1, 2, 3)));
}

}  // namespace
