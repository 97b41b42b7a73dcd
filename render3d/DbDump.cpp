#include "render3d/DbDump.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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

// Lines deeper than this are indented as this deep and say their depth, so
// that the text of a long chain grows with its nodes only.
constexpr int kDeepestIndent = 64;

void DumpNode(std::ostream& out, const std::string& key, const CDbNode& node, int depth) {
  out << std::string(size_t(2) * std::min(depth, kDeepestIndent), ' ');
  if (depth > kDeepestIndent) out << '[' << depth << "] ";
  out << key << " : " << node.meshName;
  if (node.flags & 1) out << " (s) ";
  out << " : " << node.fourthName << ' ' << std::endl;
}

// Walks the hierarchy by entry: each node is listed once, below the first
// listed node whose name is its parent name, in linear time however the
// names repeat or loop.
class CHierarchyWalk {
 public:
  using Entry = std::pair<const std::string, CDbNode>;

  explicit CHierarchyWalk(const CDbScene& scene) : m_scene(scene) {
    for (const Entry& entry : scene.hierarchy) m_children[entry.second.parentName].push_back(&entry);
  }

  // The nodes whose parent name is `parentName`, each followed by its own.
  void Children(std::ostream& out, const std::string& parentName, int depth) {
    std::vector<std::pair<const Entry*, int>> pending;
    Take(parentName, depth, pending);
    Walk(out, pending);
  }

  // The nodes the walks so far did not reach, each followed by its own:
  // first those whose parent name names no node, then the rest (cycles of
  // parent names and what hangs from them), in map order.
  void Unreached(std::ostream& out) {
    std::unordered_set<std::string_view> names;
    for (const Entry& entry : m_scene.hierarchy) names.insert(entry.second.name);
    for (const bool orphansOnly : {true, false}) {
      for (const Entry& entry : m_scene.hierarchy) {
        if (m_listed.count(&entry.second) || (orphansOnly && names.count(entry.second.parentName))) continue;
        std::vector<std::pair<const Entry*, int>> pending = {{&entry, 0}};
        Walk(out, pending);
      }
    }
  }

  bool ReachedAll() const { return m_listed.size() == m_scene.hierarchy.size(); }

 private:
  // Depth first with a stack of its own: a chain may be deeper than the
  // call stack allows.
  void Walk(std::ostream& out, std::vector<std::pair<const Entry*, int>>& pending) {
    while (!pending.empty()) {
      const auto [entry, depth] = pending.back();
      pending.pop_back();
      if (!m_listed.insert(&entry->second).second) continue;
      DumpNode(out, entry->first, entry->second, depth);
      Take(entry->second.name, depth + 1, pending);
    }
  }

  // Puts the nodes of one parent name on the stack, first on top; a name
  // gives its nodes once.
  void Take(const std::string& parentName, int depth, std::vector<std::pair<const Entry*, int>>& pending) {
    const auto children = m_children.find(parentName);
    if (children == m_children.end()) return;
    for (auto child = children->second.rbegin(); child != children->second.rend(); ++child) {
      pending.emplace_back(*child, depth);
    }
    m_children.erase(children);
  }

  const CDbScene& m_scene;
  std::unordered_map<std::string_view, std::vector<const Entry*>> m_children;
  std::unordered_set<const CDbNode*> m_listed;
};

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
  CHierarchyWalk(scene).Children(out, parentName, depth);
}

std::ostream& DumpDbScene(std::ostream& out, const CDbScene& scene) {
  Separator(out, "Environnement");
  out << ".db version : " << scene.version << std::endl << std::endl;
  for (const auto& [name, value] : scene.environment) out << name << " : " << value << std::endl;
  if (!scene.materials.empty()) DumpMaterials(out, scene);
  if (!scene.meshes.empty()) DumpMeshes(out, scene);
  if (!scene.hierarchy.empty()) {
    Separator(out, "Hierarchy");
    CHierarchyWalk walk(scene);
    walk.Children(out, "", 0);
    if (!walk.ReachedAll()) {
      Separator(out, "Nodes no root reaches");
      walk.Unreached(out);
    }
  }
  if (!scene.animations.empty()) DumpAnimations(out, scene);
  if (!scene.cameras.empty()) {
    Separator(out, "Cameras");
    for (const auto& [name, camera] : scene.cameras) out << name << std::endl;
  }
  if (!scene.lights.empty()) DumpLights(out, scene);
  return out;
}

std::ostream& DumpDbMeshDetails(std::ostream& out, const CDbScene& scene) {
  Separator(out, "Mesh details");
  for (const auto& [name, mesh] : scene.meshes) {
    out << name << " :";
    for (size_t g = 0; g < mesh.materialNames.size(); ++g) {
      out << ' ' << mesh.materialNames[g];
      if (g < mesh.facesPerMaterial.size()) out << " (" << mesh.facesPerMaterial[g] << " faces)";
    }
    out << " - " << mesh.cornerNormals.size() << " corner normals, " << mesh.texCoords1.size()
        << " texture coordinates" << std::endl;
  }
  return out;
}
