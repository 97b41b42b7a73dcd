#pragma once

#include <ostream>
#include <string>

class CDbScene;

// A readable summary of a scene: version, environment, then one line per
// material, mesh, node (indented by depth), animation, camera and light.
std::ostream& DumpDbScene(std::ostream& out, const CDbScene& scene);
// The nodes whose parent name is `parentName`, each followed by its children
// one level deeper.
void DumpDbHierarchy(std::ostream& out, const CDbScene& scene, const std::string& parentName, int depth);
