// Records of every record version, laid out by hand. Each file holds the
// record under test as entry "A" and a current record as entry "B": B reads
// back intact only when A took exactly its own bytes.
#include <gtest/gtest.h>

#include <functional>

#include "render3d/DbReader.h"
#include "render3d/DbScene.h"
#include "tests/render3d/DbTestFiles.h"

namespace {

// The order is that of the sections in the file: ReadFileWith counts through these values and
// writes one section for each, so moving an entry would put records under the wrong section.
enum Section { kEnvironment, kMeshes, kHierarchy, kMaterials, kAnimations, kCameras, kLights, kSectionCount };

// A current-version file whose section `section` holds the entries written
// by `entries` (`count` of them); the other sections are empty.
CDbScene ReadFileWith(Section section, uint32_t count, const std::function<void(CDbWriter&)>& entries) {
  // The file's version stays 11 whatever is tested, since each record starts with a version word
  // of its own.
  DbFileBuilder file(11);
  for (int s = 0; s < kSectionCount; ++s) {
    if (s != section) {
      file.out.U32(0);
      continue;
    }
    file.out.U32(count);
    // The callback has to write exactly count entries, each a key string and then the record;
    // otherwise the reader would take the next section's count from the wrong place.
    entries(file.out);
  }
  CDbScene scene;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
  // function that returns a scene.
  EXPECT_TRUE(scene.Read(AsBytes(file.bytes))) << scene.Error();
  return scene;
}

// ---- hierarchy nodes

void WriteNodeAtVersion(CDbWriter& out, uint32_t version, const CDbNode& node) {
  // The conditions are cumulative: a later version writes what the earlier ones did and adds
  // fields at the end, so version 9 has flags and words but no pairs, names or indices.
  out.U32(version);
  if (version >= 1) {
    out.String(node.name);
    out.String(node.fourthName);
    out.String(node.meshName);
    out.String(node.parentName);
    out.Quaternion(node.rotation);
    out.Vector(node.position);
    out.Float(node.scale);
  }
  if (version >= 7) out.U32(node.flags);
  if (version >= 9) out.Array(node.words);
  if (version >= 10) {
    out.Array(node.pairs);
    out.Strings(node.names);
    out.Array(node.indices);
  }
}

TEST(DbRecordVersions, NodesOfEachVersion) {
  const CDbNode full = SampleScene().hierarchy.at("Child");
  // The expected nodes grow step by step from here. A field that the version lacks is expected at
  // its default, 0 or an empty array.
  CDbNode named = full;  // the fields of version 1 to 6
  named.flags = 0;
  named.words.clear();
  named.pairs.clear();
  named.names.clear();
  named.indices.clear();
  CDbNode flagged = named;
  flagged.flags = 0x5;
  CDbNode withWords = flagged;
  withWords.words = full.words;
  CDbNode whole = full;
  whole.flags = 0x5;
  struct Case {
    uint32_t version;
    CDbNode expected;
    const char* why;
  };
  const Case cases[] = {
      {0, CDbNode{}, "the version word alone"},
      {1, named, "names and placement"},
      {6, named, "no flags word"},
      {7, flagged, "flags"},
      {8, flagged, "flags, no arrays"},
      {9, withWords, "the word array only"},
      {10, whole, "all four arrays"},
      {11, whole, "current"},
      {40, whole, "above the current version reads like it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The same full node goes to the writer for each version, so nothing but the version decides
    // which fields reach the file.
    CDbNode written = whole;
    const CDbScene scene = ReadFileWith(kHierarchy, 2, [&](CDbWriter& out) {
      out.String("A");
      WriteNodeAtVersion(out, c.version, written);
      out.String("B");
      WriteDbNode(out, full);
    });
    EXPECT_EQ(scene.hierarchy.at("A"), c.expected);
    EXPECT_EQ(scene.hierarchy.at("B"), full);
  }
}

TEST(DbRecordVersions, NodeNamesKeepTheirFieldsThroughTheirFileOrder) {
  CDbNode node;
  node.name = "name";
  node.meshName = "mesh";
  node.parentName = "parent";
  node.fourthName = "fourth";
  std::string bytes;
  CDbWriter out(bytes);
  WriteDbNode(out, node);
  // The record's version word takes the first four bytes and is skipped. Each string is a
  // little-endian length that counts the closing zero, then the text: "name" is stored as 5, four
  // letters and a zero.
  EXPECT_EQ(bytes.substr(4, 35), std::string("\5\0\0\0name\0\7\0\0\0fourth\0\5\0\0\0mesh\0\7\0\0\0parent\0", 35));
  CDbNode read;
  CDbReader in(AsBytes(bytes));
  ReadDbNode(in, read);
  EXPECT_EQ(read, node);
}

// ---- meshes

struct MeshAtVersion {
  uint32_t version;
  // Held by reference, so the mesh must outlive the record; the callers build the record in the
  // call itself.
  const CDbMesh& mesh;
  std::vector<C3DVector> faceNormals;
};

// Unlike nodes, meshes also lose arrays from one version to the next, so a field can depend on an
// upper bound as well as a lower one. Versions 1 to 3 share one layout.
void WriteMeshAtVersion(CDbWriter& out, const MeshAtVersion& record) {
  const uint32_t v = record.version;
  const CDbMesh& mesh = record.mesh;
  // Values of the dropped arrays, which must be skipped whatever they hold.
  const std::vector<uint16_t> droppedShorts = {0xAAAA, 0xBBBB};
  out.U32(v);
  if (v >= 1) {
    out.String(mesh.name);
    out.String(mesh.secondName);
    out.OrientedBox(mesh.bounds);
    out.U32(mesh.vertexCount);
    out.U32(mesh.faceCount);
    out.U32(mesh.cornerCount);
    out.Strings(mesh.materialNames);
    out.Array(mesh.positions);
    out.Array(mesh.firstWords);
    if (v <= 7) out.Array(droppedShorts);
    out.Array(mesh.faceMaterials);
    // Old records store a normal for each face where newer ones store planes, which is why the
    // normals are passed in beside the mesh.
    if (v <= 5) out.Array(record.faceNormals);
    out.Array(mesh.secondWords);
    out.Array(mesh.cornerIndices);
    out.Array(mesh.cornerColours);
    out.Array(mesh.cornerNormals);
    out.Array(mesh.texCoords1);
    out.Array(mesh.texCoords2);
    out.Array(mesh.texCoords3);
    out.Array(mesh.thirdWords);
    if (v <= 5) out.Array(std::vector<C3DVector>{{9, 9, 9}});
  }
  if (v >= 4) {
    out.Array(mesh.extraIndices);
    out.Array(mesh.facesPerMaterial);
    if (v <= 5) out.Array(std::vector<uint32_t>{0xCCCCCCCC});
    out.Strings(mesh.names);
    out.Array(mesh.vertexBytes);
    out.Array(mesh.cornerRenderVertices);
    out.Array(mesh.renderVerticesPerMaterial);
    out.Array(mesh.renderVertexPositions);
    out.Array(mesh.renderVertexNormals);
    out.Array(mesh.normals);
  }
  // Version 5 alone has this array at the end of the record; version 4 stops after the normals.
  if (v == 5) out.Array(droppedShorts);
  if (v >= 6) {
    out.Array(mesh.facePlanes);
    out.Array(mesh.edgePlanes);
  }
}

TEST(DbRecordVersions, MeshesOfEachVersion) {
  CDbMesh full = SampleScene().meshes.at("Box");
  // All three corners lie in the plane z = 2, so the plane derived from the normal (0,0,1) has a
  // distance that is easy to check: (0,0,1) . (0,0,2) = 2.
  full.positions = {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}};
  // Fields up to version 3; old records have face normals in place of planes.
  CDbMesh early = full;
  early.extraIndices.clear();
  early.facesPerMaterial.clear();
  early.names.clear();
  early.vertexBytes.clear();
  early.cornerRenderVertices.clear();
  early.renderVerticesPerMaterial.clear();
  early.renderVertexPositions.clear();
  early.renderVertexNormals.clear();
  early.normals.clear();
  early.facePlanes = {{{0, 0, 1}, 2}};  // from the face normal and the first corner
  early.edgePlanes.clear();
  CDbMesh withTables = full;
  // Versions 4 and 5 have the tables but no stored planes: the face planes are still derived from
  // the normals, and the edge planes stay empty.
  withTables.facePlanes = early.facePlanes;
  withTables.edgePlanes.clear();
  CDbMesh empty;
  struct Case {
    uint32_t version;
    const CDbMesh& expected;
    const char* why;
  };
  const Case cases[] = {
      {0, empty, "the version word alone, no face planes"},
      {1, early, "face normals become planes"},
      {3, early, "ends after the third word array"},
      {4, withTables, "render-vertex tables, a dropped u32 array"},
      {5, withTables, "one more dropped u16 array"},
      {6, full, "planes as stored"},
      {7, full, "still the dropped u16 array after the first words"},
      {8, full, "no dropped array"},
      {11, full, "current"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const CDbScene scene = ReadFileWith(kMeshes, 2, [&](CDbWriter& out) {
      out.String("A");
      WriteMeshAtVersion(out, {c.version, full, {{0, 0, 1}}});
      out.String("B");
      WriteDbMesh(out, full);
    });
    EXPECT_EQ(scene.meshes.at("A"), c.expected);
    EXPECT_EQ(scene.meshes.at("B"), full);
  }
}

TEST(DbRecordVersions, OldMeshPlanesNeverReadOutsideTheirArrays) {
  CDbMesh mesh;
  mesh.faceCount = 3;
  mesh.positions = {{0, 0, 5}};
  mesh.cornerIndices = {0, 0, 0, 7, 0, 0};  // face 1 names a missing vertex, face 2 has no corners
  const CDbScene scene = ReadFileWith(kMeshes, 1, [&](CDbWriter& out) {
    out.String("A");
    WriteMeshAtVersion(out, {5, mesh, {{0, 0, 1}, {0, 1, 0}}});
  });
  // Each of the faceCount faces gets a plane, even when its data is missing. Face 0 gives (0,0,1)
  // . (0,0,5) = 5. Face 1 starts at corner 3, whose index 7 is past the single position, so its
  // distance is 0. Face 2 has neither a normal nor corners and gets (0,0,1) with distance 0.
  const std::vector<CDbPlane> expected = {{{0, 0, 1}, 5}, {{0, 1, 0}, 0}, {{0, 0, 1}, 0}};
  EXPECT_EQ(scene.meshes.at("A").facePlanes, expected);
}

TEST(DbRecordVersions, AnOldMeshWithMoreFacesThanTheFileHasBytesFails) {
  CDbMesh mesh;
  // This is 268,435,456 faces with no normals or corners behind them. The record is otherwise laid
  // out as version 5 requires, so the count alone makes the read fail.
  mesh.faceCount = 0x10000000;
  // Built by hand because ReadFileWith expects the read to succeed. An empty environment comes
  // first, then the one mesh, then the other five of the seven sections.
  DbFileBuilder file(11);
  file.out.U32(0);
  file.out.U32(1);
  file.out.String("A");
  WriteMeshAtVersion(file.out, {5, mesh, {}});
  file.EmptySections(5);
  CDbScene scene;
  EXPECT_FALSE(scene.Read(AsBytes(file.bytes)));
  EXPECT_TRUE(scene.meshes.empty());
}

// ---- materials, cameras, lights

TEST(DbRecordVersions, MaterialsOfEachVersion) {
  const CDbMaterial full = SampleScene().materials.at("Stone");
  CDbMaterial withoutLast = full;
  // A record without this field reads as 1 and not as 0, so the default has to be set even when
  // nothing is read.
  withoutLast.lastParameter = 1.0f;
  struct Case {
    uint32_t version;
    CDbMaterial expected;
    const char* why;
  };
  const Case cases[] = {
      {0, CDbMaterial{}, "the version word alone, last parameter 1"},
      {3, withoutLast, "no last parameter"},
      {4, full, "last parameter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const CDbScene scene = ReadFileWith(kMaterials, 2, [&](CDbWriter& out) {
      out.String("A");
      out.U32(c.version);
      if (c.version >= 1) {
        // The strings carry no tags, so their order is the format itself: swapping two of them
        // would still read without error, but into the wrong fields.
        for (const std::string* text : {&full.name, &full.secondName, &full.textureName, &full.secondTextureName,
                                        &full.fifthName, &full.sixthName, &full.seventhName}) {
          out.String(*text);
        }
        for (CColor colour : full.colours) out.Colour(colour);
        out.U32(full.parameter);
        out.Float(full.transparency);
        out.U32(full.flags);
      }
      if (c.version >= 4) out.Float(full.lastParameter);
      out.String("B");
      WriteDbMaterial(out, full);
    });
    EXPECT_EQ(scene.materials.at("A"), c.expected);
    EXPECT_EQ(scene.materials.at("B"), full);
  }
}

TEST(DbRecordVersions, CamerasAndLightsFollowTheirFieldLists) {
  CDbScene scene;
  scene.cameras["C"];
  scene.lights["L"];
  // Both records hold defaults, so the size shows the fixed part of each layout: 8 + 20 + 64 + 84
  // = 176 bytes. An empty name still takes 5, a length word of 1 and the closing zero.
  const std::string bytes = scene.Write();
  // Header and version, five empty section counts, then per section its
  // count, the entry name ("C": 4 + 2 bytes) and the record: two empty
  // names (5 bytes each) and 44 bytes for a camera, 64 for a light.
  EXPECT_EQ(bytes.size(), 8u + 5 * 4 + (4 + 6 + 10 + 44) + (4 + 6 + 10 + 64));
  CDbScene read;
  ASSERT_TRUE(read.Read(AsBytes(bytes)));
  EXPECT_EQ(read.cameras.at("C").kind, 1u);
  EXPECT_EQ(read.cameras.at("C").rotation, CQuaternion());
  EXPECT_EQ(read.lights.at("L"), CDbLight{});
}

// ---- animations

void WriteTcbParams(CDbWriter& out, const CDbTcbParams& params) {
  // Five floats, so 20 bytes in each TCB or morph key; the key sizes checked further down include
  // them.
  out.Float(params.continuity);
  out.Float(params.bias);
  out.Float(params.tension);
  out.Float(params.extra[0]);
  out.Float(params.extra[1]);
}

// Scale keys come before position keys, in the TCB lists and again in the plain ones. Morph keys
// have no extra value in any version, and they store the name before the time where event keys do
// the reverse.
void WriteAnimationAtVersion(CDbWriter& out, uint32_t v, const CDbAnimation& animation) {
  // Records before version 9 hold one more value after each TCB value.
  const bool old = v < 9;
  out.U32(v);
  if (v >= 1) {
    out.String(animation.name);
    out.String(animation.targetName);
    out.I32(animation.length);
    out.List(animation.tcbRotationKeys, [old](CDbWriter& w, const CDbTcbRotationKey& key) {
      w.I32(key.time);
      w.Quaternion(key.value);
      // If the reader did not skip this value, the nines would turn up in the first tangent.
      if (old) w.Quaternion({9, 9, 9, 9});
      w.Quaternion(key.firstTangent);
      w.Quaternion(key.secondTangent);
      w.U32(key.word);
      WriteTcbParams(w, key.params);
    });
    out.List(animation.tcbScaleKeys, [old](CDbWriter& w, const CDbTcbScaleKey& key) {
      w.I32(key.time);
      w.Vector(key.value);
      if (old) w.Vector({9, 9, 9});
      WriteTcbParams(w, key.params);
    });
    out.List(animation.tcbPositionKeys, [old](CDbWriter& w, const CDbTcbPositionKey& key) {
      w.I32(key.time);
      w.Vector(key.value);
      if (old) w.Vector({9, 9, 9});
      w.Vector(key.firstTangent);
      w.Vector(key.secondTangent);
      WriteTcbParams(w, key.params);
    });
    out.List(animation.morphKeys, [](CDbWriter& w, const CDbMorphKey& key) {
      w.String(key.name);
      w.I32(key.time);
      w.Array(key.points);
      WriteTcbParams(w, key.params);
    });
  }
  if (v >= 4) {
    out.List(animation.eventKeys, [](CDbWriter& w, const CDbEventKey& key) {
      w.I32(key.time);
      w.String(key.name);
    });
  }
  if (v >= 11) {
    out.Array(animation.rotationKeys);
    out.Array(animation.scaleKeys);
    out.Array(animation.positionKeys);
  }
}

TEST(DbRecordVersions, AnimationsOfEachVersion) {
  const CDbAnimation full = SampleScene().animations.at("Walk");
  CDbAnimation tcbOnly = full;
  tcbOnly.eventKeys.clear();
  tcbOnly.rotationKeys.clear();
  tcbOnly.scaleKeys.clear();
  tcbOnly.positionKeys.clear();
  CDbAnimation withEvents = tcbOnly;
  withEvents.eventKeys = full.eventKeys;
  struct Case {
    uint32_t version;
    CDbAnimation expected;
    const char* why;
  };
  const Case cases[] = {
      {0, CDbAnimation{}, "the version word alone"},
      {3, tcbOnly, "no event keys"},
      {4, withEvents, "event keys"},
      {8, withEvents, "TCB keys with their dropped values"},
      {9, withEvents, "TCB keys without them"},
      {10, withEvents, "no plain keys"},
      {11, full, "plain keys"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const CDbScene scene = ReadFileWith(kAnimations, 2, [&](CDbWriter& out) {
      out.String("A");
      WriteAnimationAtVersion(out, c.version, full);
      out.String("B");
      WriteDbAnimation(out, full);
    });
    EXPECT_EQ(scene.animations.at("A"), c.expected);
    EXPECT_EQ(scene.animations.at("B"), full);
  }
}

TEST(DbRecordVersions, TcbKeysTakeTheirOldSizeBeforeVersionNine) {
  CDbAnimation empty;
  CDbAnimation oneOfEach;
  oneOfEach.tcbRotationKeys.resize(1);
  oneOfEach.tcbScaleKeys.resize(1);
  oneOfEach.tcbPositionKeys.resize(1);
  // Subtracting the size of an animation without keys leaves the keys alone: names, length and
  // list counts cancel out.
  const auto size = [](uint32_t version, const CDbAnimation& animation) {
    std::string bytes;
    CDbWriter out(bytes);
    WriteAnimationAtVersion(out, version, animation);
    return bytes.size();
  };
  // A rotation key is 4 + 4 * 16 + 4 + 20 = 92 bytes, a scale key 4 + 2 * 12 + 20 = 48 and a
  // position key 4 + 4 * 12 + 20 = 72. From version 9 the extra value is gone, which takes off 16,
  // 12 and 12 bytes.
  EXPECT_EQ(size(8, oneOfEach) - size(8, empty), 92u + 48 + 72);
  EXPECT_EQ(size(9, oneOfEach) - size(9, empty), 76u + 36 + 60);
  // The engine's writer writes the current sizes.
  std::string current;
  CDbWriter out(current);
  WriteDbAnimation(out, oneOfEach);
  // Equal sizes tie the layout written by hand above to the one the engine writes.
  EXPECT_EQ(current.size(), size(11, oneOfEach));
}

}  // namespace
