/*
 * Plain value records for materials and lights, with free functions that carry them to and from a
 * .db byte stream. The records own their strings and hold no pointers, so they can be copied and
 * compared freely. They refer to textures by name only.
 */
#pragma once

#include <cstdint>
#include <string>

#include "math3d/3DVector.h"
#include "math3d/Color.h"
#include "math3d/Quaternion.h"

class CDbReader;
class CDbWriter;

// Material flag bits.
inline constexpr uint32_t kDbMaterialOpacity = 0x1;
inline constexpr uint32_t kDbMaterialAdditive = 0x2;
inline constexpr uint32_t kDbMaterialSubtractive = 0x4;
inline constexpr uint32_t kDbMaterialTile = 0x8;
inline constexpr uint32_t kDbMaterialClamp = 0x10;
inline constexpr uint32_t kDbMaterialMirror = 0x20;
inline constexpr uint32_t kDbMaterialMipmap = 0x40000;
// Drawn after the opaque faces, blended by the transparency colour.
inline constexpr uint32_t kDbMaterialBlended = 0x2000000;

struct CDbMaterial {
  std::string name;
  std::string secondName;
  std::string textureName;  // empty for none
  std::string secondTextureName;
  std::string fifthName;
  std::string sixthName;
  std::string seventhName;
  CColor colours[4];
  // Carried as a raw word: neither the reader nor the writer checks or changes it.
  uint32_t parameter = 0;
  float transparency = 0.0f;  // 0 opaque .. 1 clear
  uint32_t flags = 0;
  float lastParameter = 1.0f;  // records before version 4 have none

  // Floats compare by value, so a NaN transparency makes a material unequal even to its own copy.
  bool operator==(const CDbMaterial&) const = default;
};

// Lights carry no record version.
struct CDbLight {
  std::string name;
  std::string secondName;
  CQuaternion rotation;  // world
  C3DVector position;    // world
  CColor ambient;
  CColor diffuse;
  CColor specular;
  float parameters[3] = {0.0f, 0.0f, 0.0f};
  float coneAngle = 0.0f;  // radians
  float intensity = 0.0f;
  uint32_t flags = 0;

  // Exact comparison with no tolerance, field by field, names included.
  bool operator==(const CDbLight&) const = default;
};

void ReadDbMaterial(CDbReader& in, CDbMaterial& material);
void WriteDbMaterial(CDbWriter& out, const CDbMaterial& material);
void ReadDbLight(CDbReader& in, CDbLight& light);
void WriteDbLight(CDbWriter& out, const CDbLight& light);
