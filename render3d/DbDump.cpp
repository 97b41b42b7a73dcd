#include "render3d/DbDump.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "render3d/DbScene.h"

namespace {

void Separator(std::ostream& out, const char* title) {
  out << '\n' << std::string(80, '-') << '\n' << title << " :\n\n";
}

struct FlagWord {
  uint32_t bit;
  const char* word;
};

// In the order the words are written.
constexpr FlagWord kMaterialFlagWords[] = {
    {kDbMaterialTile, "tile "},          {kDbMaterialClamp, "clamp "},
    {kDbMaterialMirror, "mirror "},      {kDbMaterialOpacity, "opacity "},
    {kDbMaterialAdditive, "additive "},  {kDbMaterialSubtractive, "substractive "},
    {kDbMaterialMipmap, "mipmap "},
};

void DumpColour(std::ostream& out, CColor colour) {
  out << colour.Red() << ' ' << colour.Green() << ' ' << colour.Blue() << ' ' << colour.Alpha();
}

void DumpMaterials(std::ostream& out, const CDbScene& scene) {
  Separator(out, "Materials");
  for (const auto& [name, material] : scene.materials) {
    out << name << " : " << material.textureName << ' ';
    for (const FlagWord& flag : kMaterialFlagWords) {
      if (material.flags & flag.bit) out << flag.word;
    }
    out << material.transparency << std::endl;
  }
}

void DumpMeshes(std::ostream& out, const CDbScene& scene) {
  Separator(out, "Meshes");
  // The totals are signed 32-bit sums, wrapping as such.
  uint32_t vertices = 0, faces = 0;
  for (const auto& [name, mesh] : scene.meshes) {
    out << name << " : " << mesh.vertexCount << " vertices, " << mesh.faceCount << " faces" << std::endl;
    vertices += mesh.vertexCount;
    faces += mesh.faceCount;
  }
  out << std::endl
      << int32_t(vertices) << " vertices, " << int32_t(faces) << " faces" << std::endl;
}

// A node on the path from the root is not listed again below itself, which
// also ends the walk through a cycle of parent names.
void DumpChildren(std::ostream& out, const CDbScene& scene, const std::string& parentName, int depth,
                  std::vector<const CDbNode*>& path) {
  for (const auto& [name, node] : scene.hierarchy) {
    if (node.parentName != parentName || std::find(path.begin(), path.end(), &node) != path.end()) continue;
    out << std::string(size_t(2) * depth, ' ') << name << " : " << node.meshName;
    if (node.flags & 1) out << " (s) ";
    out << " : " << node.fourthName << ' ' << std::endl;
    path.push_back(&node);
    DumpChildren(out, scene, node.name, depth + 1, path);
    path.pop_back();
  }
}

void DumpAnimations(std::ostream& out, const CDbScene& scene) {
  Separator(out, "Animations");
  for (const auto& [name, animation] : scene.animations) {
    const bool tcb = animation.HasTcbKeys();
    out << name << " : " << animation.length << " frames, "
        << (tcb ? animation.tcbRotationKeys.size() : animation.rotationKeys.size()) << " r, "
        << (tcb ? animation.tcbPositionKeys.size() : animation.positionKeys.size()) << " p, "
        << (tcb ? animation.tcbScaleKeys.size() : animation.scaleKeys.size()) << " s, "
        << animation.morphKeys.size() << " m" << std::endl;
  }
}

void DumpLights(std::ostream& out, const CDbScene& scene) {
  Separator(out, "Lights");
  for (const auto& [name, light] : scene.lights) {
    out << name << " - a : ";
    DumpColour(out, light.ambient);
    out << " - d : ";
    DumpColour(out, light.diffuse);
    out << " - s : ";
    DumpColour(out, light.specular);
    out << std::endl;
  }
}

}  // namespace

void DumpDbHierarchy(std::ostream& out, const CDbScene& scene, const std::string& parentName, int depth) {
  std::vector<const CDbNode*> path;
  DumpChildren(out, scene, parentName, depth, path);
}

std::ostream& DumpDbScene(std::ostream& out, const CDbScene& scene) {
  Separator(out, "Environnement");
  out << ".db version : " << scene.version << std::endl << std::endl;
  for (const auto& [name, value] : scene.environment) out << name << " : " << value << std::endl;
  if (!scene.materials.empty()) DumpMaterials(out, scene);
  if (!scene.meshes.empty()) DumpMeshes(out, scene);
  if (!scene.hierarchy.empty()) {
    Separator(out, "Hierarchy");
    DumpDbHierarchy(out, scene, "", 0);
  }
  if (!scene.animations.empty()) DumpAnimations(out, scene);
  if (!scene.cameras.empty()) {
    Separator(out, "Cameras");
    for (const auto& [name, camera] : scene.cameras) out << name << std::endl;
  }
  if (!scene.lights.empty()) DumpLights(out, scene);
  return out;
}
