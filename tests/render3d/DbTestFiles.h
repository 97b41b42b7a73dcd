/*
 * Supplies the .db tests with input: raw files built field by field, and one filled scene for
 * round trips. A builder starts with the header and version, then the test appends sections
 * through its writer, which puts them straight into the builder's string; AsBytes passes that
 * string on to a reader without copying it.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "render3d/DbScene.h"
#include "render3d/DbWriter.h"

// The span points into the string and owns nothing, so the string has to outlive its use. A
// temporary passed inside the call to Read is fine, as it lives until that full expression ends.
inline std::span<const uint8_t> AsBytes(const std::string& bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

inline CQuaternion AboutZ(float angle) { return CQuaternion(C3DVector(0, 0, 1), angle); }

// The bytes of a .db file of any version, laid out field by field by the
// test: the engine's writer knows only the current version.
class DbFileBuilder {
 public:
  explicit DbFileBuilder(uint32_t version, uint32_t header = 255) {
    out.U32(header);
    out.U32(version);
  }
  void EmptySections(int count) {
    // An empty section is a 32-bit zero count, four bytes.
    for (int i = 0; i < count; ++i) out.U32(0);
  }

  // Declared before the writer, which is constructed on it: members are initialised in the order
  // of their declaration. Tests may also append to the string directly between two calls of the
  // writer.
  std::string bytes;
  CDbWriter out{bytes};
};

// A scene with every section filled and every field away from its default.
inline CDbScene SampleScene() {
  CDbScene scene;
  scene.environment["Author"] = "tests";
  scene.environment["Units"] = "metres";

  CDbMesh& mesh = scene.meshes["Box"];
  mesh.name = "Box";
  mesh.bounds = COrientedBox(C3DVector(1, 2, 3), C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), 2, 3, 6);
  mesh.secondName = "box-source";
  // These counts agree with the arrays below: three positions, one face material and three corner
  // indices.
  mesh.vertexCount = 3;
  mesh.faceCount = 1;
  mesh.cornerCount = 3;
  mesh.materialNames = {"Stone"};
  mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // The three word arrays hold different values, so a reader that mixed them up would yield a
  // different scene.
  mesh.firstWords = {7, 8};
  mesh.faceMaterials = {0};
  mesh.secondWords = {9};
  mesh.cornerIndices = {0, 1, 2};
  mesh.cornerColours = {CColor(0x00FF0000), CColor(0xFF102030), CColor(0x80808080)};
  mesh.cornerNormals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  mesh.texCoords1 = {{0, 0}, {1, 0}, {0, 1}};
  mesh.texCoords2 = {{0.5f, 0.5f}};
  mesh.texCoords3 = {{0.25f, 0.75f}};
  mesh.thirdWords = {10, 11, 12};
  mesh.extraIndices = {3};
  mesh.facesPerMaterial = {1};
  // The empty second name makes sure that a list keeps entries without text.
  mesh.names = {"lod0", ""};
  mesh.vertexBytes = {1, 2, 3};
  mesh.cornerRenderVertices = {0, 1, 2};
  mesh.renderVerticesPerMaterial = {3};
  mesh.renderVertexPositions = {0, 1, 2};
  mesh.renderVertexNormals = {0, 0, 0};
  mesh.normals = {{0, 0, 1}};
  // An upgrade empties the plane arrays, the face materials and the corner normals; plain reading
  // and writing must keep them.
  mesh.facePlanes = {{{0, 0, 1}, 0}};
  // One plane for each edge, in corner order, its normal pointing out of the triangle. The slanted
  // edge from (1, 0, 0) to (0, 1, 0) has distance 0.7071, the dot product of its normal with
  // either end.
  mesh.edgePlanes = {{{0, -1, 0}, 0}, {{0.7071f, 0.7071f, 0}, 0.7071f}, {{-1, 0, 0}, 0}};

  CDbNode& root = scene.hierarchy["Root"];
  root.name = "Root";
  root.fourthName = "helper";
  root.position = {0, 1, 0};
  root.flags = 1;
  CDbNode& child = scene.hierarchy["Child"];
  child.name = "Child";
  // Nodes refer to their mesh and parent by name, here to the mesh and root made above.
  child.meshName = "Box";
  child.parentName = "Root";
  // A unit quaternion: 0.36 + 0.64 = 1.
  child.rotation = CQuaternion(0, 0.6f, 0, 0.8f);
  child.position = {4, 5, 6};
  child.scale = 2.5f;
  child.words = {1, 2, 3};
  child.pairs = {{4, 5}};
  child.names = {"tag"};
  child.indices = {6, 7};

  CDbMaterial& stone = scene.materials["Stone"];
  stone.name = "Stone";
  stone.secondName = "stone-2";
  stone.textureName = "stone.tga";
  stone.secondTextureName = "stone-bump.tga";
  stone.fifthName = "5";
  stone.sixthName = "6";
  stone.seventhName = "7";
  stone.colours[0] = CColor(0xFF112233);
  stone.colours[1] = CColor(0xFF445566);
  stone.colours[2] = CColor(0xFF778899);
  stone.colours[3] = CColor(0x80AABBCC);
  stone.parameter = 42;
  stone.transparency = 0.5f;
  stone.flags = 0x40008;
  stone.lastParameter = 3.0f;

  CDbAnimation& walk = scene.animations["Walk"];
  walk.name = "Walk";
  walk.length = 40;
  walk.targetName = "Child";
  walk.tcbRotationKeys = {{0, CQuaternion(), CQuaternion(0, 0, 0.1f, 1), CQuaternion(0, 0, 0.2f, 1), 5, {0.1f, 0.2f, 0.3f, {0.4f, 0.5f}}}};
  walk.tcbScaleKeys = {{0, {2, 2, 2}, {}}, {40, {0, 0, 0}, {}}};
  walk.tcbPositionKeys = {{10, {1, 2, 3}, {0, 1, 0}, {0, 2, 0}, {}}};
  walk.morphKeys = {{"smile", 20, {{1, 1, 1}, {2, 2, 2}}, {0.5f, 0, 0, {0, 0}}}};
  walk.eventKeys = {{5, "step"}, {25, "step"}};
  // Plain keys stand beside the TCB keys in one animation, as both kinds are kept in their own
  // arrays and must survive together.
  walk.rotationKeys = {{0, CQuaternion(0, 1, 0, 0)}};
  walk.scaleKeys = {{3, {1.5f, 0, 0}}};
  walk.positionKeys = {{7, {7, 8, 9}}};

  CDbCamera& camera = scene.cameras["Cam01"];
  camera.name = "Cam01";
  camera.secondName = "target";
  camera.rotation = CQuaternion(0, 0.6f, 0, 0.8f);
  camera.position = {1, 2, 3};
  camera.fieldOfView = 0.9f;
  camera.nearDistance = 0.5f;
  camera.farDistance = 500.0f;

  CDbLight& lamp = scene.lights["Lamp"];
  lamp.name = "Lamp";
  lamp.secondName = "lamp-target";
  lamp.rotation = CQuaternion(0.6f, 0, 0, 0.8f);
  lamp.position = {0, 10, 0};
  lamp.ambient = CColor(0x80FF4020);
  lamp.diffuse = CColor(0xFF808080);
  lamp.specular = CColor(0x01020304);
  lamp.parameters[0] = 1.0f;
  lamp.parameters[1] = 0.0f;
  lamp.parameters[2] = 2.0f;
  lamp.coneAngle = 0.7f;
  lamp.intensity = 0.5f;
  lamp.flags = 0x600;
  return scene;
}
