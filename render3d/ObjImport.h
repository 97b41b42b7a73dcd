#pragma once

#include <string>
#include <vector>

class CDbScene;

// A picture an imported material names: where the author's file is, and the
// name the scene gives it (in the engine's "tga" folder).
struct CObjTexture {
  std::string sourcePath;
  std::string name;
};

// Reads a Wavefront OBJ file with the MTL libraries it names into a scene:
// one mesh and one root node per object ("o"), one material per MTL
// material, polygons split into fans of triangles. Pictures keep their base
// name with the extension ".tga". The file has no lights: the scene gets a
// point light in front of its open (+z) side and an ambient light. False,
// with the reason in `error`, for a file that cannot be read or an index
// out of range; the scene is then left empty.
bool ImportObj(const std::string& objPath, CDbScene& scene, std::vector<CObjTexture>& textures, std::string& error);
