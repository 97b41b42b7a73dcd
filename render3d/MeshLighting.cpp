// Vertex colours of the last draw: diffuse and specular light from the scene
// lights, and the fog alpha.
#include "render3d/MeshLighting.h"

#include <algorithm>
#include <cmath>

#include "math3d/Frame3D.h"
#include "render3d/MeshStageSets.h"
#include "render3d/PolygonBatch.h"

namespace {

// Multiplies channel by channel, alpha included. The callers pass a material colour and a light
// colour already scaled by 255, so products stay on the 0 to 255 scale.
CFloatColor Modulate(const CFloatColor& a, const CFloatColor& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

void AddScaled(CFloatColor& sum, const CFloatColor& c, float factor) {
  sum.r += c.r * factor;
  sum.g += c.g * factor;
  sum.b += c.b * factor;
  sum.a += c.a * factor;
}

// The emissive colours of an unlit draw: a channel outside 0..255 becomes 255.
uint32_t PackEmissive(const CFloatColor& c) {
  const auto channel = [](float v) {
    // Only NaN differs from itself. It is caught here because converting it to an integer is
    // undefined.
    if (v != v) return 0u;
    return v >= 0.0f && v <= 255.0f ? static_cast<uint32_t>(v) : 255u;
  };
  return channel(c.a) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

// Channels stay on the 0 to 255 scale, so the result can be added directly to the scaled light
// sums.
CFloatColor Unpack(uint32_t argb) {
  return {static_cast<float>((argb >> 16) & 0xFF), static_cast<float>((argb >> 8) & 0xFF),
          static_cast<float>(argb & 0xFF), static_cast<float>(argb >> 24)};
}

// Turned by the light's rotation, this axis points from the lit surface back towards the light,
// which is why a positive dot product with the normal means lit.
const C3DVector kLightAxis(0.0f, 0.0f, -1.0f);

// This is a divisor, not a factor: k0 = 1, k1 = 0.5 and k2 = 0 at distance 2 give 2, which halves
// the light.
float Attenuation(const LightRecord& light, float d) { return light.k0 + light.k1 * d + light.k2 * d * d; }

}  // namespace

void CMeshLighting::PrepareLightRecord(LightRecord& record, const MeshLight& light) const {
  record.ambient = light.ambient * 255.0f;
  record.diffuse = light.diffuse * 255.0f;
  record.specular = light.specular * 255.0f;
  record.flags = light.flags;
  record.k0 = light.a0;
  record.k1 = light.a1;
  record.k2 = light.a2;
  record.exponent = light.exponent;
  record.coneCosine = light.coneCosine;
  // Range lights reuse the fields for other values. For a point light k0 and k1 are the distances
  // where the fade begins and ends, and k2 is the reciprocal of their difference. For a spot k2 is
  // the inner cone's cosine and exponent the reciprocal of the cosine span between the cones. The
  // two limits must differ, or the division has no finite result.
  if (light.flags & LIGHT_RANGE) {
    if (light.flags & LIGHT_POINT) {
      record.k2 = 1.0f / (light.a1 - light.a0);
    } else if (light.flags & LIGHT_SPOT) {
      record.exponent = 1.0f / (light.a2 - light.coneCosine);
      record.power = 1.0f / light.a1;
    }
  }
}

// Rebuilds the records for this draw; LightVertices and LightVerticesSpecular read them and must
// be given the same PIPE_NO_PLANES choice. Lights can be skipped, so a record's index need not
// match its index in m_lights.
void CMeshLighting::PrepareLights(const CCamera& camera, const CFrame3D* node, const MeshView& mesh,
                                  uint32_t flags) {
  m_lightRecords.clear();
  const bool viewSpace = (flags & PIPE_NO_PLANES) != 0;
  // View space is the camera node's space, object space the mesh node's.
  const CFrame3D& space = viewSpace ? camera.Frame() : *node;
  const C3DVector origin = viewSpace ? space.WorldToLocal(node->WorldPosition()) : mesh.box.centre;
  for (const MeshLight* light : m_lights) {
    if (!viewSpace && (light->flags & LIGHT_NOT_IN_OBJECT_SPACE)) continue;
    LightRecord record;
    PrepareLightRecord(record, *light);
    if (viewSpace ? (light->flags & 0x7018) != 0 : true) {
      record.position = space.WorldToLocal(light->frame->WorldPosition());
    }
    if (light->flags & (LIGHT_DIRECTIONAL | LIGHT_SPOT)) {
      // The axis goes from light space to world space and then into the lighting space. Only
      // rotations apply, as a direction has no position.
      record.direction =
          InverseRotateVector(space.WorldRotation(), RotateVector(light->frame->WorldRotation(), kLightAxis));
    } else if (light->flags & LIGHT_TOWARD) {
      record.direction = (record.position - origin).NormalizedFast();
    }
    // A constant attenuation alone folds into the colour once per draw.
    if (!viewSpace && (light->flags & LIGHT_ATTENUATION) == LIGHT_CONSTANT_ATTENUATION) {
      record.diffuse = record.diffuse * (1.0f / light->a0);
      record.flags &= ~LIGHT_ATTENUATION;
    }
    m_lightRecords.push_back(record);
  }
}

// Adds one light's share to the sum. The caller must have set diffuseProduct for the current
// material, and the normal should have unit length, since the dot products serve as cosines.
void CMeshLighting::AccumulateDiffuseLight(CFloatColor& sum, const LightRecord& light, const C3DVector& position,
                                           const C3DVector& normal) {
  const C3DVector toLight = light.position - position;
  const float d = FastSqrt(toLight.SquaredLength());
  const float w = DotProduct(normal, toLight);
  const float facing = DotProduct(normal, light.direction);
  const float s = DotProduct(light.direction, toLight) / d;
  float factor = 0.0f;
  // The mask drops LIGHT_SPECULAR and other bits that do not matter here. A combination without a
  // case adds nothing, as with a purely ambient light, whose colour is already in the base.
  switch (light.flags & 0x2000707F) {
    case 0x2:
    case 0x4:
      if (facing > 0.0f) factor = facing;
      break;
    case 0x8:
      if (w > 0.0f) factor = w / d;
      // w still contains the distance, so dividing by d leaves the cosine: normal (0, 0, 1) and
      // toLight (0, 3, 4) give 4 / 5 = 0.8. At distance zero w is zero too, and the test avoids
      // the division.
      break;
    case 0x10:
      if (w > 0.0f && s > light.coneCosine) factor = std::pow(s, light.exponent) * w / d;
      break;
    case 0x1008:
    case 0x3008:
    case 0x7008:
      if (w > 0.0f) factor = w / (d * Attenuation(light, d));
      break;
    case 0x5008:
      // Attenuation bits 0x5000 lack 0x2000, so the linear term k1 stays out of the divisor.
      if (w > 0.0f) factor = w / (d * (light.k0 + light.k2 * d * d));
      break;
    case 0x3004:
    case 0x5004:
    case 0x7004:
      if (facing > 0.0f) factor = facing / Attenuation(light, d);
      break;
    case 0x1010:
    case 0x3010:
    case 0x7010:
      if (w > 0.0f && s > light.coneCosine) factor = std::pow(s, light.exponent) * w / (d * Attenuation(light, d));
      break;
    case 0x5010:
      if (w > 0.0f && s > light.coneCosine) {
        factor = std::pow(s, light.exponent) * w / (d * (light.k0 + light.k2 * d * d));
      }
      break;
    case 0x20000008:
      // Full strength up to k0, then a smooth curve down to zero at k1. With limits 10 and 30, k2
      // is 0.05; distance 20 gives t = 0.5 and a factor of 1 - 0.25 * 2 = 0.5.
      if (d < light.k1 && w > 0.0f) {
        const float t = (d - light.k0) * light.k2;
        factor = (w / d) * (d <= light.k0 ? 1.0f : 1.0f - t * t * (3.0f - 2.0f * t));
      }
      break;
    case 0x20000010:
      if (d < light.k1 && w > 0.0f && s > light.coneCosine) {
        const float fall = 1.0f - d * light.power;
        // Between the two cones the light ramps linearly with the cosine. For an outer cosine of
        // 0.5 and an inner one of 0.9, exponent is 2.5, so s = 0.7 gives 0.5.
        factor = (w / d) * s * (s > light.k2 ? fall : (s - light.coneCosine) * light.exponent * fall);
      }
      break;
    default:
      break;
  }
  if (factor != 0.0f) AddScaled(sum, light.diffuseProduct, factor);
}

// Uses the half vector between the directions to the eye and to the light. Eye, position, normal
// and record must all be in the same space, and specularProduct and power must already hold the
// group's material values.
void CMeshLighting::AccumulateSpecularLight(CFloatColor& sum, const LightRecord& light, const C3DVector& eye,
                                            const C3DVector& position, const C3DVector& normal) {
  const C3DVector toLight = light.position - position;
  const C3DVector lv = toLight * FastInverseSqrt(toLight.SquaredLength());
  if (DotProduct(normal, lv) <= 0.0f) return;
  const C3DVector half = ((eye - position).NormalizedFast() + lv).NormalizedFast();
  const float a = DotProduct(normal, half);
  if (a <= 0.0f) return;
  const uint32_t kind = light.flags & 0x7100;
  if (kind == 0x100) {
    AddScaled(sum, light.specularProduct, std::pow(a, light.power));
  } else if (kind == 0x1100 || kind == 0x3100 || kind == 0x5100 || kind == 0x7100) {
    const float attenuation = Attenuation(light, FastSqrt(toLight.SquaredLength()));
    // A zero attenuation counts as 1, which avoids a division by zero.
    AddScaled(sum, light.specularProduct, std::pow(a, light.power) / (attenuation == 0.0f ? 1.0f : attenuation));
  }
}

// Stands in for lighting when there are neither light records nor source colours. A group without
// a material keeps its old entries but still advances the start, so later groups stay aligned.
void CMeshLighting::FillEmissive(const MeshView& mesh) {
  uint32_t first = 0;
  for (uint32_t g = 0; g < mesh.groupCount; ++g) {
    const uint32_t count = mesh.groupVertexCounts[g];
    const CMaterial* material = g < m_state.groupMaterials.size() ? m_state.groupMaterials[g] : nullptr;
    if (material != nullptr) {
      const uint32_t colour = PackEmissive(material->Emissive() * 255.0f);
      for (uint32_t i = first; i < first + count && i < m_state.groupVertexCapacity; ++i) m_state.diffuse[i] = colour;
    }
    first += count;
  }
}

// i counts group vertices, which index the colours; the shared position is found through
// groupVertexPositions. The source colour is read before the result is stored, so both may be the
// same array.
void CMeshLighting::LightGroupVertex(uint32_t i, const CFloatColor& base, const MeshView& mesh, bool viewSpace) {
  const uint32_t vertex = mesh.groupVertexPositions[i];
  CFloatColor sum = base;
  if (m_state.sourceColours != nullptr) sum += Unpack(m_state.sourceColours[i]);
  C3DVector position, normal;
  if (viewSpace) {
    const ViewVertex& v = m_state.viewVertices[vertex];
    const VertexNormal& n = m_state.vertexNormals[mesh.groupVertexNormals[i]];
    position = C3DVector(v.x, v.y, v.z);
    normal = C3DVector(n.x, n.y, n.z);
  } else {
    position = mesh.positions[vertex];
    normal = mesh.groupNormals[i].normal;
  }
  for (const LightRecord& record : m_lightRecords) AccumulateDiffuseLight(sum, record, position, normal);
  m_state.diffuse[i] = PackColour(sum);
}

const uint32_t* CMeshLighting::LightVertices(const MeshView& mesh, uint32_t flags) {
  if (m_lightRecords.empty()) {
    // Without lights the source colours are handed back as they are, with no copy.
    if (m_state.sourceColours != nullptr) return m_state.sourceColours;
    FillEmissive(mesh);
    return m_state.diffuse.data();
  }
  const bool viewSpace = (flags & PIPE_NO_PLANES) != 0;
  if (viewSpace) m_normals.BuildVertexNormals(mesh);
  CFloatColor ambientSum;
  for (const LightRecord& record : m_lightRecords) {
    if (record.flags & LIGHT_AMBIENT) ambientSum += record.ambient;
  }
  uint32_t first = 0;
  for (uint32_t g = 0; g < mesh.groupCount; ++g) {
    // Groups are consecutive runs, cut at the buffer's capacity. With room for 100, groups of 80
    // and 40 cover 0 to 80 and 80 to 100, and later groups become empty.
    const uint32_t end = std::min(first + mesh.groupVertexCounts[g], m_state.groupVertexCapacity);
    const CMaterial* material = g < m_state.groupMaterials.size() ? m_state.groupMaterials[g] : nullptr;
    if (material != nullptr) {
      // Source colours take the place of the emissive colour; LightGroupVertex adds them per
      // vertex.
      CFloatColor base = m_state.sourceColours != nullptr ? CFloatColor() : material->Emissive() * 255.0f;
      base += Modulate(material->Ambient(), ambientSum);
      // The products hold for this group only, so they must be set before its vertices are lit.
      for (LightRecord& record : m_lightRecords) record.diffuseProduct = Modulate(material->Diffuse(), record.diffuse);
      for (uint32_t i = first; i < end; ++i) {
        // Vertices beyond the near or far plane are lit as well, even when not marked used.
        // Skipped vertices keep whatever colour was there.
        if (m_state.vertexFlags[mesh.groupVertexPositions[i]] & (VERTEX_USED | kOutNear | kOutFar)) {
          LightGroupVertex(i, base, mesh, viewSpace);
        }
      }
    }
    first = end;
  }
  return m_state.diffuse.data();
}

const uint32_t* CMeshLighting::LightVerticesSpecular(const MeshView& mesh, uint32_t flags) {
  const bool viewSpace = (flags & PIPE_NO_PLANES) != 0;
  // In view space the camera sits at the origin.
  const C3DVector eye = viewSpace ? C3DVector() : m_state.eyePoint;
  // The dispatch runs this pass before the diffuse one: without its own
  // build, a view-space mesh would read the previous draw's normals.
  if (viewSpace && (flags & PIPE_SPECULAR_LIGHTING) && !m_lightRecords.empty()) m_normals.BuildVertexNormals(mesh);
  uint32_t first = 0;
  for (uint32_t g = 0; g < mesh.groupCount; ++g) {
    const uint32_t end = std::min(first + mesh.groupVertexCounts[g], m_state.groupVertexCapacity);
    const CMaterial* material = g < m_state.groupMaterials.size() ? m_state.groupMaterials[g] : nullptr;
    if (material == nullptr) {
      first = end;
      continue;
    }
    for (LightRecord& record : m_lightRecords) {
      // Records without the specular bit keep their old product and power; the vertex loop below
      // skips them by the same test.
      if (!(record.flags & LIGHT_SPECULAR)) continue;
      record.specularProduct = Modulate(material->Specular(), record.specular);
      record.power = material->SpecularPower();
    }
    for (uint32_t i = first; i < end && (flags & PIPE_SPECULAR_LIGHTING); ++i) {
      const uint32_t vertex = mesh.groupVertexPositions[i];
      if (!(m_state.vertexFlags[vertex] & VERTEX_USED)) continue;
      const ViewVertex& v = m_state.viewVertices[vertex];
      const VertexNormal& n = m_state.vertexNormals[mesh.groupVertexNormals[i]];
      const C3DVector position = viewSpace ? C3DVector(v.x, v.y, v.z) : mesh.positions[vertex];
      const C3DVector normal = viewSpace ? C3DVector(n.x, n.y, n.z) : mesh.groupNormals[i].normal;
      CFloatColor sum;
      for (const LightRecord& record : m_lightRecords) {
        if (record.flags & LIGHT_SPECULAR) AccumulateSpecularLight(sum, record, eye, position, normal);
      }
      m_state.specular[i] = PackColour(sum);
    }
    first = end;
  }
  return m_state.specular.data();
}

// Writes whole specular entries, so it must run after LightVerticesSpecular and replaces that
// pass's colours. Modes other than 1 and 2 return 0 and leave the output pointer alone.
uint32_t CMeshLighting::ComputeFogAlpha(const MeshView& mesh) {
  const uint32_t count = std::min(mesh.groupVertexCount, m_state.groupVertexCapacity);
  if (m_specularMode == 1) {
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t vertex = mesh.groupVertexPositions[i];
      const uint8_t flag = m_state.vertexFlags[vertex];
      const float r = m_state.screenVertices[vertex].rhw;
      uint32_t alpha = 0xFF000000;
      // The outcodes are tested before the range. As rhw falls with distance, the start value is
      // larger than the end value.
      if (flag & kOutNear) {
        alpha = 0xFF000000;
      } else if ((flag & kOutFar) || r < m_fogEnd) {
        alpha = 0;
      } else if (r < m_fogStart) {
        // Start 0.5, scale 1000 and r = 0.375 give t = 125 and an alpha of 130. At or above the
        // start the alpha stays 255.
        const int32_t t = TruncateClamped((m_fogStart - r) * m_fogScale, 0.0f, 255.0f);
        alpha = static_cast<uint32_t>(255 - t) << 24;
      }
      m_state.specular[i] = alpha;
    }
  } else if (m_specularMode == 2) {
    std::fill_n(m_state.specular.begin(), count, 0xFFFFFFFFu);
  } else {
    return 0;
  }
  m_state.specularOutput = m_state.specular.data();
  return PIPE_SPECULAR;
}

void CMeshLighting::ResetModes() {
  m_diffuseMode = PIPE_MODE_NONE;
  m_specularMode = PIPE_MODE_NONE;
}

// Reserves the per-draw records, not m_lights. A smaller count lowers m_capacity but does not
// shrink the vector.
void CMeshLighting::Reserve(uint32_t lights) {
  if (lights != 0 && lights != m_capacity) m_lightRecords.reserve(lights);
  m_capacity = lights;
}

// The light is not owned and must stay alive while listed. Capacity grows in steps of 8: from 0,
// the first light raises it to 8 and the ninth to 16. Adding a light twice makes it count twice.
void CMeshLighting::AddLight(const MeshLight* light) {
  if (m_lights.size() >= m_capacity) Reserve(m_capacity + 8);
  m_lights.push_back(light);
}

void CMeshLighting::RemoveLight(const MeshLight* light) {
  // Removes the first match only and keeps the order of the rest; an unlisted light changes
  // nothing.
  const auto found = std::find(m_lights.begin(), m_lights.end(), light);
  if (found != m_lights.end()) m_lights.erase(found);
}

// The limits are compared with rhw, not with distance, and scale converts a difference in rhw into
// alpha steps of 0 to 255.
void CMeshLighting::SetFog(float start, float end, float scale) {
  m_fogStart = start;
  m_fogEnd = end;
  m_fogScale = scale;
}
