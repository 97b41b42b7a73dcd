#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "render3d/Mesh3D.h"
#include "render3d/PolygonBatch.h"
#include "render3d/Texture.h"

class CDbScene;
class CRenderer3D;
struct CDbMaterial;

// The renderer's caches, keyed by name, byte-wise: the first scene that
// names a texture, material or mesh defines it for every later scene.
using CTextureEntry = CTexture;
using CTextureCache = std::map<std::string, std::unique_ptr<CTextureEntry>>;
using CMaterialCache = std::map<std::string, CMaterial>;
using CMeshCache = std::map<std::string, CMesh3D>;

// Insert-if-absent; the bool tells whether the entry is new. A new texture
// entry takes the prototype's name and word, not its surfaces.
std::pair<CTextureEntry*, bool> InsertTexture(CTextureCache& cache, const std::string& name,
                                              const CTextureEntry& prototype);
std::pair<CMaterial*, bool> InsertMaterial(CMaterialCache& cache, const std::string& name, const CMaterial& prototype);
std::pair<CMesh3D*, bool> InsertMesh(CMeshCache& cache, const std::string& name, const CMesh3D& prototype);
std::pair<CMesh3D*, bool> InsertCollisionMesh(CMeshCache& cache, const std::string& name, const CMesh3D& prototype);

// Fills a fresh material from a .db material; its texture is the cache's
// entry of the record's texture name, if any.
void ConvertDbMaterial(const CDbMaterial& source, CMaterial& destination, CTextureCache& textures);
// Builds the mesh and binds each face group to the cached material of its
// name (null when none). False, with the mesh left empty, for a mesh that
// CheckDbMesh refuses.
bool BuildMeshFromDb(const CDbMesh& source, CMesh3D& destination, CMaterialCache& materials, uint32_t buildFlags);
// Loads the image the material names into the entry.
void LoadDbTexture(const CDbMaterial& material, CTextureEntry& entry, const CTextureSettings& settings);

// Textures, materials, render meshes, then collision meshes of one scene
// file; entries already there stay as they are. A mesh that cannot be built
// is logged and left out of its cache.
void FillSceneCaches(CRenderer3D& renderer, const CDbScene& scene);
