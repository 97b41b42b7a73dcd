/*
 * Fills the renderer's name-keyed caches from one .db scene and turns its records into materials
 * and meshes ready for drawing. FillSceneCaches drives the work, and its order matters: a material
 * looks up its texture by name and a render mesh stores pointers to cached materials, so each kind
 * must be in place before the next one asks for it. Those pointers lead into the caches, so
 * erasing an entry leaves its users with a dangling pointer.
 */
#include "render3d/SceneCache.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "base/Log.h"
#include "render3d/DbScene.h"
#include "render3d/PartitionTree.h"
#include "render3d/Renderer3D.h"

namespace {

// Material flag bits that belong to the file's tools, not to drawing.
constexpr uint32_t kToolFlagBits = 0x70000000;
// The fully opaque alpha reference, of 255 halved.
constexpr float kAlphaReferenceScale = 127.5f;
// Collision trees hold one face per leaf.
constexpr unsigned kCollisionLeafSize = 1;

// try_emplace copies the prototype only when the name is new. The returned pointer survives later
// insertions, because a std::map does not move its nodes.
template <typename Value>
std::pair<Value*, bool> InsertCopy(std::map<std::string, Value>& cache, const std::string& name,
                                   const Value& prototype) {
  const auto [entry, inserted] = cache.try_emplace(name, prototype);
  return {&entry->second, inserted};
}

void FillTextures(CRenderer3D& renderer, const CDbScene& scene) {
  for (const auto& [name, material] : scene.materials) {
    if (material.textureName.empty()) continue;
    const auto [entry, inserted] = InsertTexture(renderer.TextureCache(), material.textureName, CTextureEntry());
    // Materials that share a texture name load the image once, for the first of them met in the
    // loop.
    if (inserted) LoadDbTexture(material, *entry, renderer.TextureSettings());
  }
}

void FillMaterials(CRenderer3D& renderer, const CDbScene& scene) {
  for (const auto& [name, record] : scene.materials) {
    const auto [entry, inserted] = InsertMaterial(renderer.Materials(), name, CMaterial());
    if (inserted) ConvertDbMaterial(record, *entry, renderer.TextureCache());
  }
}

void FillMeshes(CRenderer3D& renderer, const CDbScene& scene) {
  for (const auto& [name, record] : scene.meshes) {
    const auto [entry, inserted] = InsertMesh(renderer.MeshCache(), name, CMesh3D());
    // The mesh is built in place, so its entry has to exist first. Erasing it on failure keeps an
    // unbuilt mesh from being found by name and lets a later scene with that name try again.
    if (inserted && !BuildMeshFromDb(record, *entry, renderer.Materials(), kBuildRender)) {
      renderer.MeshCache().erase(name);
    }
  }
}

void FillCollisionMeshes(CRenderer3D& renderer, const CDbScene& scene) {
  for (const auto& [name, record] : scene.meshes) {
    const auto [entry, inserted] = InsertCollisionMesh(renderer.CollisionMeshCache(), name, CMesh3D());
    if (!inserted) continue;
    LogMessage("Building collision mesh: %s", record.name.c_str());
    // Build is called directly rather than through BuildMeshFromDb, so this path binds no
    // materials to the collision mesh.
    if (!entry->Build(record, kBuildCollision | kBuildRender)) {
      renderer.CollisionMeshCache().erase(name);
      continue;
    }
    BuildFacePartitionTree(record, entry->tree, kCollisionLeafSize);
  }
}

}  // namespace

std::pair<CTextureEntry*, bool> InsertTexture(CTextureCache& cache, const std::string& name,
                                              const CTextureEntry& prototype) {
  // operator[] adds a null pointer for an unknown name, so null means the entry still has to be
  // made.
  std::unique_ptr<CTextureEntry>& entry = cache[name];
  if (entry) return {entry.get(), false};
  entry = std::make_unique<CTextureEntry>();
  entry->name = prototype.name;
  entry->word = prototype.word;
  return {entry.get(), true};
}

std::pair<CMaterial*, bool> InsertMaterial(CMaterialCache& cache, const std::string& name, const CMaterial& prototype) {
  return InsertCopy(cache, name, prototype);
}

std::pair<CMesh3D*, bool> InsertMesh(CMeshCache& cache, const std::string& name, const CMesh3D& prototype) {
  return InsertCopy(cache, name, prototype);
}

std::pair<CMesh3D*, bool> InsertCollisionMesh(CMeshCache& cache, const std::string& name, const CMesh3D& prototype) {
  return InsertCopy(cache, name, prototype);
}

void ConvertDbMaterial(const CDbMaterial& source, CMaterial& destination, CTextureCache& textures) {
  destination.name = source.name;
  // The record's colours are not in the material's order: its second one becomes firstColour,
  // whose alpha is replaced by the opacity below.
  destination.thirdColour = CFloatColor(source.colours[0]);
  destination.firstColour = CFloatColor(source.colours[1]);
  destination.fourthColour = CFloatColor(source.colours[2]);
  destination.colour = CFloatColor(source.colours[3]);
  // A transparency outside 0..1 (or not a number at all) in a file from
  // outside would make the alpha reference an integer of no meaning: it is
  // held to the range, and a value that is no number counts as opaque.
  const float opacity = 1.0f - (std::isnan(source.transparency) ? 0.0f : std::clamp(source.transparency, 0.0f, 1.0f));
  destination.firstColour.a = opacity;
  // The cast truncates: a transparency of 0.25 gives opacity 0.75, then 95.625, stored as 95. Full
  // opacity gives 127.
  destination.alphaReference = uint32_t(int(opacity * kAlphaReferenceScale));
  // The reader keeps the record's first factor as its raw 32 bits.
  destination.factors[0] = std::bit_cast<float>(source.parameter);
  destination.factors[1] = source.lastParameter;
  destination.flags = source.flags & ~kToolFlagBits;
  const auto texture = textures.find(source.textureName);
  // The material borrows the texture from the cache. With no entry of that name both pointers are
  // null, and the software loops then draw it untextured.
  destination.textureEntry = texture == textures.end() ? nullptr : texture->second.get();
  destination.texture = destination.textureEntry ? &destination.textureEntry->surface : nullptr;
  destination.secondTexture = nullptr;
}

bool BuildMeshFromDb(const CDbMesh& source, CMesh3D& destination, CMaterialCache& materials, uint32_t buildFlags) {
  if (!destination.Build(source, buildFlags)) return false;
  for (const std::string& name : source.materialNames) {
    const auto material = materials.find(name);
    // A missing material still takes a slot. Leaving it out would shift the materials of the face
    // groups that follow.
    destination.materials.push_back(material == materials.end() ? nullptr : &material->second);
  }
  return true;
}

void LoadDbTexture(const CDbMaterial& material, CTextureEntry& entry, const CTextureSettings& settings) {
  entry.Load(material.textureName, settings);
}

void FillSceneCaches(CRenderer3D& renderer, const CDbScene& scene) {
  FillTextures(renderer, scene);
  FillMaterials(renderer, scene);
  FillMeshes(renderer, scene);
  FillCollisionMeshes(renderer, scene);
}
