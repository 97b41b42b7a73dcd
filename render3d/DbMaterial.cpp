/*
 * Converts material and light records between memory and the .db byte stream. The fields carry no
 * tags or offsets, so a reader and its writer must go through them in the same order. A material
 * opens with its own version word, which decides how much follows, while the writer stamps the
 * current version and emits the whole record.
 */
#include "render3d/DbMaterial.h"

#include <array>

#include "render3d/DbReader.h"
#include "render3d/DbVersion.h"
#include "render3d/DbWriter.h"

namespace {

// The seven names in file order, for reading and for writing.
template <typename Material>
auto Names(Material& m) {
  // The list holds pointers so that one order serves both assignment and output; a const material
  // yields pointers to const strings.
  return std::array{&m.name,      &m.secondName, &m.textureName, &m.secondTextureName,
                    &m.fifthName, &m.sixthName,  &m.seventhName};
}

}  // namespace

void ReadDbMaterial(CDbReader& in, CDbMaterial& material) {
  const uint32_t version = in.U32();
  // A version 0 record is the version word alone, so these fields keep what they held before.
  if (version >= 1) {
    for (std::string* text : Names(material)) *text = in.String();
    for (CColor& colour : material.colours) colour = in.Colour();
    material.parameter = in.U32();
    material.transparency = in.Float();
    material.flags = in.U32();
  }
  // A version 3 record ends at the flags and gets 1.0 here; a version 4 record has one more float
  // to consume.
  material.lastParameter = version >= 4 ? in.Float() : 1.0f;
}

void WriteDbMaterial(CDbWriter& out, const CDbMaterial& material) {
  out.U32(kDbCurrentVersion);
  for (const std::string* text : Names(material)) out.String(*text);
  for (const CColor& colour : material.colours) out.Colour(colour);
  out.U32(material.parameter);
  out.Float(material.transparency);
  out.U32(material.flags);
  out.Float(material.lastParameter);
}

void ReadDbLight(CDbReader& in, CDbLight& light) {
  light.name = in.String();
  light.secondName = in.String();
  light.rotation = in.Quaternion();
  light.position = in.Vector();
  light.ambient = in.Colour();
  light.diffuse = in.Colour();
  light.specular = in.Colour();
  for (float& parameter : light.parameters) parameter = in.Float();
  light.coneAngle = in.Float();
  light.intensity = in.Float();
  light.flags = in.U32();
}

void WriteDbLight(CDbWriter& out, const CDbLight& light) {
  out.String(light.name);
  out.String(light.secondName);
  out.Quaternion(light.rotation);
  out.Vector(light.position);
  out.Colour(light.ambient);
  out.Colour(light.diffuse);
  out.Colour(light.specular);
  for (float parameter : light.parameters) out.Float(parameter);
  out.Float(light.coneAngle);
  out.Float(light.intensity);
  out.U32(light.flags);
}
