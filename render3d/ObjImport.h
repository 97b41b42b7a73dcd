#pragma once

#include <string>
#include <vector>

class CDbScene;

// A picture an imported material names: where the author's file is, and the
// name the scene gives it (in the engine's "tga" folder). Each picture is
// listed once, and no two pictures share a name.
struct CObjTexture {
  std::string sourcePath;
  std::string name;
  bool png = false;  // else TGA
};

// Reads a Wavefront OBJ file with the MTL libraries it names into a scene:
// one mesh and one root node per object ("o"), one material per MTL
// material, polygons split into fans of triangles. Pictures (TGA or PNG)
// keep their base name with the extension ".tga". The file has no lights:
// the scene gets a point light in front of its open (+z) side and an
// ambient light. False, with the reason in `error` (and the file and line
// where it has one), for a file that cannot be read, a line that cannot be
// read, an index out of range, two objects, materials or textures of one
// name (a name ends at a NUL byte, as the scene file keeps it, and texture
// names are one whatever their case, as the engine's file names), or a
// library or picture named outside the OBJ file's folder; the scene is then
// left empty.
bool ImportObj(const std::string& objPath, CDbScene& scene, std::vector<CObjTexture>& textures, std::string& error);
