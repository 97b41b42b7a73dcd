#pragma once

#include <cstdint>
#include <vector>

#include "math3d/Camera.h"
#include "math3d/FloatColor.h"
#include "render3d/MeshDrawState.h"

class CMeshStageSets;

// What the pipeline reads of a scene light.
struct MeshLight {
  uint32_t flags = 0;
  const CFrame3D* frame = nullptr;
  CFloatColor ambient;
  CFloatColor diffuse;
  CFloatColor specular;
  float a0 = 0.0f;
  float a1 = 0.0f;
  float a2 = 0.0f;
  float coneCosine = 0.0f;
  float exponent = 4.0f;
};

// Light bits the pipeline reads.
constexpr uint32_t LIGHT_AMBIENT = 0x1;
constexpr uint32_t LIGHT_DIRECTIONAL = 0x2;
constexpr uint32_t LIGHT_TOWARD = 0x4;
constexpr uint32_t LIGHT_POINT = 0x8;
constexpr uint32_t LIGHT_SPOT = 0x10;
constexpr uint32_t LIGHT_SPECULAR = 0x100;
constexpr uint32_t LIGHT_ATTENUATION = 0x7000;
constexpr uint32_t LIGHT_CONSTANT_ATTENUATION = 0x1000;
constexpr uint32_t LIGHT_NOT_IN_OBJECT_SPACE = 0x10000000;
constexpr uint32_t LIGHT_RANGE = 0x20000000;

// One light prepared for one draw, in the lighting space of that draw.
struct LightRecord {
  C3DVector position;
  C3DVector direction;
  uint32_t flags = 0;
  CFloatColor diffuseProduct;
  CFloatColor specularProduct;
  float k0 = 0.0f;
  float k1 = 0.0f;
  float k2 = 0.0f;
  float exponent = 0.0f;
  CFloatColor ambient;
  CFloatColor diffuse;
  CFloatColor specular;
  float power = 0.0f;
  float coneCosine = 0.0f;
};

// The vertex colours of a mesh draw: diffuse and specular light from the
// scene lights, and the fog alpha. Meshes with stored face planes are lit in
// their own space, the others in view space, on the smooth normals the stage
// sets build.
class CMeshLighting {
 public:
  CMeshLighting(MeshDrawState& state, CMeshStageSets& normals) : m_state(state), m_normals(normals) {}

  // Room for this many lights without a reallocation.
  void Reserve(uint32_t lights);
  uint32_t Capacity() const { return m_capacity; }
  void AddLight(const MeshLight* light);
  void RemoveLight(const MeshLight* light);
  void ClearLights() { m_lights.clear(); }
  const std::vector<const MeshLight*>& Lights() const { return m_lights; }
  const std::vector<LightRecord>& LightRecords() const { return m_lightRecords; }

  void PrepareLights(const CCamera& camera, const CFrame3D* node, const MeshView& mesh, uint32_t flags);
  const uint32_t* LightVertices(const MeshView& mesh, uint32_t flags);
  const uint32_t* LightVerticesSpecular(const MeshView& mesh, uint32_t flags);
  static void AccumulateDiffuseLight(CFloatColor& sum, const LightRecord& light, const C3DVector& position,
                                     const C3DVector& normal);
  static void AccumulateSpecularLight(CFloatColor& sum, const LightRecord& light, const C3DVector& eye,
                                      const C3DVector& position, const C3DVector& normal);
  uint32_t ComputeFogAlpha(const MeshView& mesh);

  // Colour modes of the next draw (PIPE_MODE_NONE: not set) and the fog range.
  void SetDiffuseMode(uint32_t mode) { m_diffuseMode = mode; }
  void SetSpecularMode(uint32_t mode) { m_specularMode = mode; }
  uint32_t DiffuseMode() const { return m_diffuseMode; }
  uint32_t SpecularMode() const { return m_specularMode; }
  uint32_t GetDiffuseFlag() const { return m_diffuseMode == 1 ? PIPE_DIFFUSE : 0; }
  void SetFog(float start, float end, float scale);
  // A draw's end: both modes back to not set.
  void ResetModes();

 private:
  void PrepareLightRecord(LightRecord& record, const MeshLight& light) const;
  void LightGroupVertex(uint32_t groupVertex, const CFloatColor& base, const MeshView& mesh, bool viewSpace);
  void FillEmissive(const MeshView& mesh);

  MeshDrawState& m_state;
  CMeshStageSets& m_normals;
  std::vector<const MeshLight*> m_lights;
  std::vector<LightRecord> m_lightRecords;
  uint32_t m_capacity = 0;
  uint32_t m_diffuseMode = PIPE_MODE_NONE;
  uint32_t m_specularMode = PIPE_MODE_NONE;
  float m_fogStart = 0.0f;
  float m_fogEnd = 0.0f;
  float m_fogScale = 0.0f;
};
