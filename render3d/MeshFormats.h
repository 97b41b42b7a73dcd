#pragma once

#include <cstdint>

#include "math3d/TexCoord.h"
#include "render3d/MeshPipeline.h"
#include "render3d/PolygonBatch.h"

// The twelve vertex contents of a mesh draw: a diffuse colour, a specular
// colour, none, one or two texture pairs. The face loops and their clip
// stages are templates over these, so that no loop tests the content.
template <bool kHasDiffuse, bool kHasSpecular, int kPairCount>
struct MeshFormat {
  static constexpr bool kDiffuse = kHasDiffuse;
  static constexpr bool kSpecular = kHasSpecular;
  static constexpr int kPairs = kPairCount;
  // The attributes a deferred polygon's corners carry.
  static constexpr uint32_t kFields = (kDiffuse ? BATCH_DIFFUSE : 0) | (kSpecular ? BATCH_SPECULAR : 0) |
                                      (kPairs >= 1 ? BATCH_FIRST_PAIR : 0) | (kPairs == 2 ? BATCH_SECOND_PAIR : 0);
  static constexpr bool kColours = kDiffuse || kSpecular;
};

using FlatFormat = MeshFormat<false, false, 0>;
using DiffuseFormat = MeshFormat<true, false, 0>;
using SpecularFormat = MeshFormat<false, true, 0>;
using DiffuseSpecularFormat = MeshFormat<true, true, 0>;
using Tex1Format = MeshFormat<false, false, 1>;
using DiffuseTex1Format = MeshFormat<true, false, 1>;
using SpecularTex1Format = MeshFormat<false, true, 1>;
using DiffuseSpecularTex1Format = MeshFormat<true, true, 1>;
using Tex2Format = MeshFormat<false, false, 2>;
using DiffuseTex2Format = MeshFormat<true, false, 2>;
using SpecularTex2Format = MeshFormat<false, true, 2>;
using DiffuseSpecularTex2Format = MeshFormat<true, true, 2>;

// The per-vertex and per-colour arrays of one draw that the clip stages read.
struct MeshDrawArrays {
  const ViewVertex* view = nullptr;
  const ScreenVertex* screen = nullptr;
  const uint8_t* vertexFlags = nullptr;
  const uint32_t* diffuse = nullptr;
  const uint32_t* specular = nullptr;
};

// One face at a face loop's cursors: three vertex indices, three colour
// indices and three pairs per texture set, in corner order.
struct MeshFace {
  const uint16_t* vertices = nullptr;
  const uint16_t* colours = nullptr;
  const CTexCoord* pairs0 = nullptr;
  const CTexCoord* pairs1 = nullptr;
  uint8_t flags = 0;
};
