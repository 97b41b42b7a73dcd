#pragma once

#include <cstdint>

#include "math3d/TexCoord.h"
#include "render3d/MeshDrawState.h"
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
