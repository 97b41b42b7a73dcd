/*
 * Brings scene content loaded from older files to the current form. For a mesh it counts faces per
 * material, merges corners into render vertices, drops vertices that no corner uses and then
 * strips the source arrays; the steps depend on each other in that order. For an animation it
 * computes the tangents of the TCB keys and, on request, reduces those keys to plain time and
 * value pairs. CDbScene::Upgrade drives both and finally marks the scene as current.
 */
#include "render3d/DbUpgrade.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "render3d/DbScene.h"
#include "render3d/DbVersion.h"

namespace {

// Corner normals this close (squared distance) share a render vertex.
constexpr float kSameNormal = 0.001f;

// Keeps the material beside the corner, so that a group shared by several materials can be split
// later.
struct GroupCorner {
  uint32_t corner;
  uint8_t material;
};

// Corners of one vertex whose normals agree.
struct NormalGroup {
  C3DVector normal;
  // Place in the mesh's normals, or -1 until a render vertex first needs it.
  int normalIndex = -1;
  std::vector<GroupCorner> corners;
};

void CountFacesPerMaterial(CDbMesh& mesh) {
  mesh.facesPerMaterial.assign(mesh.materialNames.size(), 0);
  for (uint8_t material : mesh.faceMaterials) {
    // A face whose material index is out of range is counted nowhere, so the counts may add up to
    // less than the number of faces.
    if (material < mesh.facesPerMaterial.size()) ++mesh.facesPerMaterial[material];
  }
}

// The corners of every vertex, grouped by normal in the order met.
std::vector<std::vector<NormalGroup>> GroupCornersByNormal(const CDbMesh& mesh) {
  std::vector<std::vector<NormalGroup>> groups(mesh.positions.size());
  // Whole faces that have normals only: 8 indices round down to 6, and 5 normals would lower that
  // to 5.
  const size_t corners = std::min(mesh.cornerIndices.size() / 3 * 3, mesh.cornerNormals.size());
  for (size_t c = 0; c < corners; ++c) {
    const uint16_t vertex = mesh.cornerIndices[c];
    const size_t face = c / 3;
    // Corners that name no position or whose face has no material are left out of the groups.
    if (vertex >= groups.size() || face >= mesh.faceMaterials.size()) continue;
    const C3DVector& normal = mesh.cornerNormals[c];
    std::vector<NormalGroup>& own = groups[vertex];
    auto group = std::find_if(own.begin(), own.end(), [&](const NormalGroup& g) {
      // The limit is a squared distance, so normals up to about 0.032 apart match, roughly 1.8
      // degrees for unit vectors. The comparison is with the group's first normal, not an average,
      // so the result depends on corner order.
      return SquaredDistance(g.normal, normal) <= kSameNormal;
    });
    if (group == own.end()) group = own.insert(own.end(), NormalGroup{normal, -1, {}});
    group->corners.push_back({static_cast<uint32_t>(c), mesh.faceMaterials[face]});
  }
  return groups;
}

// One render vertex per (normal group, material), numbered material by
// material, then by vertex, then by group.
void BuildRenderVertices(CDbMesh& mesh) {
  std::vector<std::vector<NormalGroup>> groups = GroupCornersByNormal(mesh);
  // Sized by facesPerMaterial, which must therefore be filled before this runs.
  std::vector<std::vector<std::pair<uint16_t, size_t>>> perMaterial(mesh.facesPerMaterial.size());
  for (size_t vertex = 0; vertex < groups.size(); ++vertex) {
    for (size_t g = 0; g < groups[vertex].size(); ++g) {
      for (const GroupCorner& corner : groups[vertex][g].corners) {
        if (corner.material >= perMaterial.size()) continue;
        auto& list = perMaterial[corner.material];
        const std::pair<uint16_t, size_t> entry(static_cast<uint16_t>(vertex), g);
        // Looking at the last entry is enough to avoid duplicates: all corners of one group are
        // visited together, so equal entries can only be neighbours within a material's list.
        if (list.empty() || list.back() != entry) list.push_back(entry);
      }
    }
  }
  // Corners that were left out of the groups keep render vertex 0.
  mesh.cornerRenderVertices.assign(mesh.cornerIndices.size(), 0);
  for (size_t material = 0; material < perMaterial.size(); ++material) {
    for (const auto& [vertex, g] : perMaterial[material]) {
      NormalGroup& group = groups[vertex][g];
      // A group used by two materials gets two render vertices but stores its normal once.
      if (group.normalIndex < 0) {
        group.normalIndex = static_cast<int>(mesh.normals.size());
        mesh.normals.push_back(group.normal);
      }
      // Numbering runs on across materials: with 3 entries for material 0 and 2 for material 1,
      // they get 0 to 2 and 3 to 4, and the counts 3 and 2 recover those ranges.
      const auto renderVertex = static_cast<uint16_t>(mesh.renderVertexPositions.size());
      mesh.renderVertexPositions.push_back(vertex);
      mesh.renderVertexNormals.push_back(static_cast<uint16_t>(group.normalIndex));
      for (const GroupCorner& corner : group.corners) {
        if (corner.material == material) mesh.cornerRenderVertices[corner.corner] = renderVertex;
      }
    }
    mesh.renderVerticesPerMaterial.push_back(static_cast<uint16_t>(perMaterial[material].size()));
  }
  // Each grouped corner now reaches its normal through its render vertex, and an empty array also
  // keeps UpgradeDbMesh from building the tables twice.
  mesh.cornerNormals.clear();
}

// Compacts the positions to those that corners use and renumbers the indices. With four positions
// and corners using 0, 2 and 3, newIndex becomes 0, -1, 1, 2, so a corner that named 3 now names
// 2.
void DropUnusedVertices(CDbMesh& mesh) {
  std::vector<int> newIndex(mesh.positions.size(), -1);
  for (uint16_t vertex : mesh.cornerIndices) {
    // Zero only marks the vertex as used; the real index is assigned in the next pass, which keeps
    // the vertices in their old order.
    if (vertex < newIndex.size()) newIndex[vertex] = 0;
  }
  std::vector<C3DVector> positions;
  std::vector<uint8_t> vertexBytes;
  for (size_t vertex = 0; vertex < newIndex.size(); ++vertex) {
    if (newIndex[vertex] < 0) continue;
    newIndex[vertex] = static_cast<int>(positions.size());
    positions.push_back(mesh.positions[vertex]);
    if (vertex < mesh.vertexBytes.size()) vertexBytes.push_back(mesh.vertexBytes[vertex]);
  }
  // Both tables index the positions, so both must be renumbered together with them.
  for (std::vector<uint16_t>* indices : {&mesh.cornerIndices, &mesh.renderVertexPositions}) {
    for (uint16_t& vertex : *indices) {
      if (vertex < newIndex.size() && newIndex[vertex] >= 0) vertex = static_cast<uint16_t>(newIndex[vertex]);
    }
  }
  mesh.positions = std::move(positions);
  if (!mesh.vertexBytes.empty()) mesh.vertexBytes = std::move(vertexBytes);
  mesh.vertexCount = static_cast<uint32_t>(mesh.positions.size());
}

// The time factors a' and b' of key k, with the key's continuity folded in.
template <typename Key>
std::pair<float, float> TimeFactors(const std::vector<Key>& keys, size_t k) {
  float a = 2.0f, b = 0.0f;
  // The end keys have a neighbour on one side only, so they take fixed factors instead of a ratio
  // of times.
  if (k + 1 == keys.size()) {
    a = 0.0f;
    b = 2.0f;
  } else if (k > 0) {
    // In 64 bits: the difference of two extreme times does not fit 32.
    const auto span = static_cast<float>(int64_t(keys[k + 1].time) - keys[k - 1].time);
    // Keys at times 0, 10 and 40 give the middle one a = 0.5 and b = 1.5; even spacing gives 1 and
    // 1.
    a = 2.0f * static_cast<float>(int64_t(keys[k].time) - keys[k - 1].time) / span;
    b = 2.0f * static_cast<float>(int64_t(keys[k + 1].time) - keys[k].time) / span;
  }
  const float con = std::fabs(keys[k].params.continuity);
  // Continuity pulls both factors towards 1: a = 0.5 stays 0.5 at continuity 0, becomes 0.75 at
  // 0.5 and reaches 1 at 1.
  return {a + con - a * con, b + con - b * con};
}

CQuaternion LogOfTurn(const CQuaternion& from, const CQuaternion& to) {
  CQuaternion log;
  return QuaternionLog(log, from.ConjugateProduct(to));
}

// The factor -0.5 belongs to the tangent formula, so callers pass the plain weighted sum of the
// neighbours' logarithms.
CQuaternion TurnedBy(const CQuaternion& q, const C3DVector& logTurn) {
  CQuaternion turn;
  return q * QuaternionExp(turn, logTurn * -0.5f);
}

// Needs at least two keys, which ComputeDbTcbTangents ensures; with none, size() - 1 would wrap
// around. Only tangents are written, so the values read from neighbouring keys are still the
// originals.
void ComputeRotationTangents(std::vector<CDbTcbRotationKey>& keys) {
  const size_t last = keys.size() - 1;
  for (size_t k = 0; k <= last; ++k) {
    CDbTcbRotationKey& key = keys[k];
    const bool inner = k > 0 && k < last;
    C3DVector previous = k > 0 ? LogOfTurn(key.value, keys[k - 1].value).Vector() : C3DVector();
    C3DVector next = k < last ? LogOfTurn(key.value, keys[k + 1].value).Vector() : C3DVector();
    // An end key uses its one neighbour for both sides.
    if (k == 0) previous = next;
    if (k == last) next = previous;
    const auto [a, b] = TimeFactors(keys, k);
    const float ten = key.params.tension, con = key.params.continuity, bia = key.params.bias;
    float k1 = (1 - ten) * (1 - con) * (1 + bia) * a / 2;
    const float k2 = (1 - ten) * (1 + con) * (1 - bia) * a / 2;
    const float k3 = (1 - ten) * (1 + con) * (1 + bia) * b / 2;
    float k4 = (1 - ten) * (1 - con) * (1 - bia) * b / 2;
    // With all parameters 0 and even spacing each of the four weights is 0.5, before and after
    // this step, so after TurnedBy each neighbour's logarithm counts -0.25.
    if (inner) {
      k1 = 1 - k1;
      k4 = 1 - k4;
    }
    key.firstTangent = TurnedBy(key.value, previous * k1 + next * k2);
    key.secondTangent = TurnedBy(key.value, previous * k3 + next * k4);
  }
}

// Also needs two keys or more, as the first branch reads keys[1]. An end key gets only the tangent
// facing its neighbour; its other one stays as it was.
void ComputePositionTangents(std::vector<CDbTcbPositionKey>& keys) {
  const size_t last = keys.size() - 1;
  for (size_t k = 0; k <= last; ++k) {
    CDbTcbPositionKey& key = keys[k];
    const float ten = key.params.tension, con = key.params.continuity, bia = key.params.bias;
    if (k == 0) {
      const C3DVector after = keys[1].value - key.value;
      // The term 2 - |con| is what TimeFactors gives for an end key's factor of 2, written out: 2
      // + |con| - 2|con|.
      key.secondTangent = after * ((2 - std::fabs(con)) * (1 - ten) * (1 - con) * (1 - bia));
    } else if (k == last) {
      const C3DVector before = key.value - keys[k - 1].value;
      key.firstTangent = before * ((2 - std::fabs(con)) * (1 - ten) * (1 + bia) * (1 - con));
    } else {
      const C3DVector before = key.value - keys[k - 1].value;
      const C3DVector after = keys[k + 1].value - key.value;
      const auto [a, b] = TimeFactors(keys, k);
      // With all parameters 0, positions 0, 10 and 40 at times 0, 10 and 40 give the middle key 40
      // * 0.25 = 10 here and 40 * 0.75 = 30 below, the lengths of the two segments, so steady
      // motion stays steady.
      key.firstTangent =
          (before * ((1 - ten) * (1 - con) * (1 + bia)) + after * ((1 - ten) * (1 + con) * (1 - bia))) * (a / 2);
      key.secondTangent =
          (before * ((1 - ten) * (1 + con) * (1 + bia)) + after * ((1 - ten) * (1 - con) * (1 - bia))) * (b / 2);
    }
  }
}

}  // namespace

// Tables already present are kept, so records that carry them are not recomputed. The face counts
// come first because the render vertices are sorted into as many materials as there are counts.
void UpgradeDbMesh(CDbMesh& mesh) {
  if (mesh.facesPerMaterial.empty()) CountFacesPerMaterial(mesh);
  if (mesh.cornerRenderVertices.empty() && !mesh.cornerNormals.empty()) BuildRenderVertices(mesh);
  DropUnusedVertices(mesh);
}

// Must follow UpgradeDbMesh, which still reads the face materials and corner normals.
void StripDbMesh(CDbMesh& mesh) {
  mesh.facePlanes.clear();
  mesh.edgePlanes.clear();
  mesh.faceMaterials.clear();
  mesh.cornerNormals.clear();
}

// A lone key has no neighbour to take a direction from, so its tangents are left alone. Scale keys
// get none here.
void ComputeDbTcbTangents(CDbAnimation& animation) {
  if (animation.tcbRotationKeys.size() >= 2) ComputeRotationTangents(animation.tcbRotationKeys);
  if (animation.tcbPositionKeys.size() >= 2) ComputePositionTangents(animation.tcbPositionKeys);
}

// Only time and value survive; the tension, continuity, bias and tangents go with the TCB lists.
void ConvertDbKeysToPlain(CDbAnimation& animation) {
  animation.rotationKeys.clear();
  animation.positionKeys.clear();
  animation.scaleKeys.clear();
  for (const CDbTcbRotationKey& key : animation.tcbRotationKeys) animation.rotationKeys.push_back({key.time, key.value});
  for (const CDbTcbPositionKey& key : animation.tcbPositionKeys) animation.positionKeys.push_back({key.time, key.value});
  for (const CDbTcbScaleKey& key : animation.tcbScaleKeys) animation.scaleKeys.push_back({key.time, key.value});
  animation.tcbRotationKeys.clear();
  animation.tcbPositionKeys.clear();
  animation.tcbScaleKeys.clear();
}

void CDbScene::Upgrade(unsigned options) {
  for (auto& [name, mesh] : meshes) {
    UpgradeDbMesh(mesh);
    StripDbMesh(mesh);
  }
  for (auto& [name, animation] : animations) {
    ComputeDbTcbTangents(animation);
    if (options & kDbUpgradePlainKeys) ConvertDbKeysToPlain(animation);
  }
  // Set last, once every mesh and animation has its new form.
  version = kDbCurrentVersion;
}
