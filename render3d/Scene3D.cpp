#include "render3d/Scene3D.h"

#include <cmath>
#include <set>

#include "base/Log.h"
#include "render3d/DbScene.h"
#include "render3d/Mesh3D.h"
#include "render3d/MeshDrawer.h"
#include "render3d/Renderer3D.h"

namespace {

// 76 degrees, as the single-precision product of pi and 0.42222223.
constexpr float kDefaultFieldOfView = 3.1415927f * 0.42222223f;
constexpr float kDefaultNear = 5.0f;
constexpr float kDefaultFar = 50000.0f;
// Caller flags of every node draw, and the one that asks for new normals.
constexpr uint32_t kNodeDrawFlags = 0x700000;
constexpr uint32_t kRecomputeNormals = 0x1000000;

// Light kind bits that .db flag bits turn on.
struct LightBit {
  uint32_t fileBit;
  uint32_t kindBits;
};
constexpr LightBit kLightBits[] = {
    {0x100, 0x1000}, {0x40, 0x100}, {0x10000000, 0x20000000}, {0x200, 0x3000}, {0x400, 0x5000}};
constexpr uint32_t kLightKindMask = 0x1F;

CFloatColor ToFloat(CColor c) { return CFloatColor(c); }

// Builds one hierarchy: its root, its list and its mesh cache. The walk
// keeps its own stack, since a chain of parents in a file may be deeper than
// the call stack, and finds children and parents through indexes, so that a
// file of many nodes builds in n log n.
class HierarchyBuild {
  using Siblings = std::vector<const CDbNode*>;
  using Pending = std::vector<std::pair<const Siblings*, size_t>>;

 public:
  HierarchyBuild(const CDbScene& scene, CMeshCache& cache, CFrame3D& root, CSceneNodeList& nodes)
      : m_cache(cache), m_root(root), m_nodes(nodes) {
    for (const auto& [key, node] : scene.hierarchy) m_children[node.parentName].push_back(&node);
    for (CSceneNode& listed : nodes) m_firstOfName.try_emplace(listed.name, &listed.frame);
  }

  // The nodes under parentName, each followed by its own, depth first in
  // name order; each .db node is built once, so cycles and repeated names end.
  void Children(const std::string& parentName) {
    Pending pending;
    Push(parentName, pending);
    while (!pending.empty()) {
      auto& [siblings, next] = pending.back();
      if (next == siblings->size()) {
        pending.pop_back();
        continue;
      }
      const CDbNode& node = *(*siblings)[next++];
      if (!m_built.insert(&node).second) continue;
      Append(node);
      Push(node.name, pending);
    }
  }

 private:
  void Push(const std::string& parentName, Pending& pending) {
    const auto children = m_children.find(parentName);
    if (children != m_children.end()) pending.emplace_back(&children->second, 0);
  }

  // Roots hang from the group's root even when a listed node has an empty
  // name; other nodes from the first listed node of their parent's name.
  void Append(const CDbNode& node) {
    CFrame3D* parent = &m_root;
    if (!node.parentName.empty()) {
      const auto listed = m_firstOfName.find(node.parentName);
      if (listed != m_firstOfName.end()) parent = listed->second;
    }
    const auto mesh = m_cache.find(node.meshName);
    CMesh3D* cached = mesh == m_cache.end() ? nullptr : &mesh->second;
    CSceneNode& built = m_nodes.emplace_back(cached, parent, node.name, CMatrix3x3(node.rotation), node.position,
                                             node.scale, node.flags);
    m_firstOfName.try_emplace(node.name, &built.frame);
  }

  CMeshCache& m_cache;
  CFrame3D& m_root;
  CSceneNodeList& m_nodes;
  std::map<std::string, Siblings> m_children;
  std::map<std::string, CFrame3D*> m_firstOfName;
  std::set<const CDbNode*> m_built;
};

}  // namespace

void ConvertDbLight(const CDbLight& record, CLight3D& light) {
  light.name = record.name;
  light.kind = record.flags & kLightKindMask;
  for (const LightBit& bit : kLightBits) {
    if (record.flags & bit.fileBit) light.kind |= bit.kindBits;
  }
  light.ambient = ToFloat(record.ambient);
  light.diffuse = ToFloat(record.diffuse) * record.intensity;
  light.specular = ToFloat(record.specular);
  if (record.parameters[0] > 0.0f) light.factor0 = record.parameters[0];
  if (record.parameters[1] >= 0.0f) light.factor1 = record.parameters[1];
  if (record.parameters[2] >= 0.0f) light.factor2 = record.parameters[2];
  light.coneAngle = record.coneAngle;
  light.coneCos = std::cos(record.coneAngle);
  light.factor3 = 4.0f;
  light.frame.SetRotation(CFrame3D::Root(), record.rotation);
  light.frame.SetPosition(CFrame3D::Root(), record.position);
}

CSceneNode::CSceneNode(CMesh3D* nodeMesh, CFrame3D* parent, const std::string& nodeName, const CMatrix3x3& rotation,
                       const C3DVector& position, float scale, uint32_t word)
    : frame(parent, position, CQuaternion(rotation), scale), name(nodeName), dbWord(word), mesh(nodeMesh) {}

CCamera MakeDefaultCamera(int width, int height) {
  CCamera camera;
  const float centre[2] = {float(width) * 0.5f, float(height) * 0.5f};
  camera.SetProjectionCenter(centre);
  camera.SetViewportRect(CRect(0, 0, width - 1, height - 1));
  camera.SetFieldOfView(kDefaultFieldOfView, width, height, width, height);
  camera.SetNearPlane(kDefaultNear);
  camera.SetFarPlane(kDefaultFar);
  camera.SetName("Default");
  return camera;
}

CScene3D::CScene3D(const std::string& name, CRenderer3D* owner) : renderer(owner), fileName(name) {}

CScene3D::~CScene3D() {
  // Children before their parents, so that no frame is re-attached to a
  // node about to go.
  while (!meshNodes.empty()) meshNodes.pop_back();
  while (!collisionNodes.empty()) collisionNodes.pop_back();
}

bool CScene3D::Load() {
  CDbScene scene;
  {
    // Closed when the block ends, also when the stream throws.
    std::unique_ptr<std::istream> in = renderer->OpenSceneFile(fileName);
    if (!in) return false;
    if (!scene.Load(*in)) {
      LogMessage("Scene %s not loaded: %s", fileName.c_str(), scene.Error().c_str());
      return false;
    }
  }
  FillSceneCaches(*renderer, scene);
  BuildMeshNodeChildren(scene, "", renderer->MeshCache(), *this);
  BuildCollisionNodeChildren(scene, "", renderer->CollisionMeshCache(), *this);
  BuildCameras(scene);
  BuildLights(scene);
  return true;
}

void BuildMeshNodeChildren(const CDbScene& scene, const std::string& parentName, CMeshCache& cache,
                           CScene3D& target) {
  HierarchyBuild(scene, cache, target.meshRoot, target.meshNodes).Children(parentName);
}

void BuildCollisionNodeChildren(const CDbScene& scene, const std::string& parentName, CMeshCache& cache,
                                CScene3D& target) {
  HierarchyBuild(scene, cache, target.collisionRoot, target.collisionNodes).Children(parentName);
}

void CScene3D::BuildCameras(const CDbScene& scene) {
  const CRendererSetup& setup = renderer->Setup();
  CCamera local = MakeDefaultCamera(int(setup.screenWidth), int(setup.screenHeight));
  cameras.reserve(scene.cameras.size() + 1);
  cameras.push_back(local);
  // Values a record does not set carry over from the record before.
  for (const auto& [name, record] : scene.cameras) {
    SetCameraFromDbRecord(record, local);
    cameras.push_back(local);
  }
  camera = cameras.front();
}

void CScene3D::BuildLights(const CDbScene& scene) {
  CLight3D local;
  local.kind = kLightOmni;
  local.ambient = CFloatColor(CColor(100, 100, 100, 255));
  local.diffuse = CFloatColor(1.0f, 1.0f, 1.0f, 1.0f);
  local.specular = CFloatColor(CColor(0x00FFFFFF));
  local.factor0 = 1.0f;
  local.factor1 = 0.0f;
  local.factor2 = 0.000001f;
  local.coneAngle = 1.0f;
  local.coneCos = std::cos(1.0f);
  local.factor3 = 4.0f;
  local.name = "Omni";
  // The pipeline keeps pointers to the lights: no reallocation after this.
  lights.reserve(scene.lights.size());
  for (const auto& [name, record] : scene.lights) {
    ConvertDbLight(record, local);
    lights.push_back(local);
  }
}

// ---------------------------------------------------------------- drawing

void CScene3D::AddLightsToPipeline() {
  IMeshDrawer& drawer = renderer->ActiveDrawer();
  for (CLight3D& light : lights) drawer.AddLight(&light);
}

void CScene3D::DrawMeshNodes(int flag) {
  renderer->SetCameraTransforms(camera);
  for (CSceneNode& node : meshNodes) DrawNode(node, flag);
}

void CScene3D::DrawCollisionNodes(int flag) {
  renderer->SetCameraTransforms(camera);
  for (CSceneNode& node : collisionNodes) {
    if (node.mesh != nullptr) DrawMeshNodeByName(node.mesh->name, flag);
  }
}

void CScene3D::DrawMeshNodeByName(const std::string& name, int flag) {
  if (CSceneNode* node = FindMeshNode(name)) DrawNode(*node, flag);
}

void CScene3D::DrawNode(CSceneNode& node, int flag) {
  if (node.mesh == nullptr) return;
  renderer->ActiveDrawer().DrawMesh(camera, node.frame, *node.mesh,
                                    kNodeDrawFlags | (flag != 0 ? kRecomputeNormals : 0));
}

CSceneNode* CScene3D::FindMeshNode(const std::string& name) {
  for (CSceneNode& node : meshNodes) {
    if (node.mesh != nullptr && node.name == name) return &node;
  }
  return nullptr;
}

CSceneNode* CScene3D::FindEmptyNode(const std::string& name) {
  for (CSceneNode& node : meshNodes) {
    if (node.mesh == nullptr && node.name == name) return &node;
  }
  return nullptr;
}
