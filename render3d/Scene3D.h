#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "math3d/Camera.h"
#include "math3d/FloatColor.h"
#include "math3d/Frame3D.h"
#include "math3d/Matrix3x3.h"
#include "render3d/SceneCache.h"

class CDbScene;
class CMesh3D;
class CRenderer3D;
struct CDbLight;

// Light kind bits.
inline constexpr uint32_t kLightOmni = 16;

// A light of a scene, as the lighting stages read it.
class CLight3D {
 public:
  CLight3D() = default;
  CLight3D(const CLight3D& other) = default;
  // The frame takes the other's parent and local transform.
  CLight3D& operator=(const CLight3D& other) = default;

  uint32_t kind = 1;
  CFrame3D frame;
  CFloatColor ambient;
  CFloatColor diffuse;
  CFloatColor specular;
  float factor0 = 1.0f;
  float factor1 = 0.0f;
  float factor2 = 0.0f;
  float coneAngle = 0.0f;
  float coneCos = 1.0f;
  float factor3 = 1.0f;
  uint32_t spare = 0;
  std::string name;
};

// Updates the light from a .db record; the values the record leaves alone
// (a factor it does not give) stay as they were.
void ConvertDbLight(const CDbLight& record, CLight3D& light);

// A named node of one of a scene's hierarchies; the mesh belongs to a cache.
class CSceneNode {
 public:
  CSceneNode(CMesh3D* mesh, CFrame3D* parent, const std::string& name, const CMatrix3x3& rotation,
             const C3DVector& position, float scale, uint32_t dbWord);
  CSceneNode(const CSceneNode&) = delete;
  CSceneNode& operator=(const CSceneNode&) = delete;

  CFrame3D frame;
  std::string name;
  uint32_t zeroWord = 0;
  uint32_t dbWord = 0;
  CMesh3D* mesh = nullptr;
};

using CSceneNodeList = std::list<CSceneNode>;

// One 3D scene read from a .db file: a mesh hierarchy, a collision hierarchy,
// cameras and lights. Meshes, materials and textures live in the renderer's
// caches, shared with every other scene.
class CScene3D {
 public:
  CScene3D(const std::string& fileName, CRenderer3D* renderer);
  ~CScene3D();
  CScene3D(const CScene3D&) = delete;
  CScene3D& operator=(const CScene3D&) = delete;

  // Builds everything from the file; false when it cannot be opened or is
  // not a .db file (the reason is logged). The stream is closed whatever
  // happens, an exception of the stream included.
  bool Load();

  void AddLightsToPipeline();
  void DrawMeshNodes(int flag);
  void DrawCollisionNodes(int flag);
  void DrawMeshNodeByName(const std::string& name, int flag);
  void DrawNode(CSceneNode& node, int flag);
  CSceneNode* FindMeshNode(const std::string& name);
  CSceneNode* FindEmptyNode(const std::string& name);

  CRenderer3D* renderer;
  CFrame3D meshRoot;
  CSceneNodeList meshNodes;
  CFrame3D collisionRoot;
  CSceneNodeList collisionNodes;
  CCamera camera;
  std::string fileName;
  std::vector<CCamera> cameras;
  std::vector<CLight3D> lights;

 private:
  void BuildCameras(const CDbScene& scene);
  void BuildLights(const CDbScene& scene);
};

// Builds the nodes under `parentName` into the list, depth first in name
// order; each .db node is built at most once, so a cycle ends.
void BuildMeshNodeChildren(const CDbScene& scene, const std::string& parentName, CMeshCache& cache,
                           CScene3D& target);
void BuildCollisionNodeChildren(const CDbScene& scene, const std::string& parentName, CMeshCache& cache,
                                CScene3D& target);
// The default camera of a screen of w x h pixels, named "Default".
CCamera MakeDefaultCamera(int width, int height);
