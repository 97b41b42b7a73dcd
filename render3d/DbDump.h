#pragma once

#include <ostream>
#include <string>

class CDbScene;

// A readable summary of a scene: version, environment, then one line per
// material, mesh, node (indented by depth), animation, camera and light.
// Nodes that no root reaches follow the hierarchy under a heading of their
// own.
std::ostream& DumpDbScene(std::ostream& out, const CDbScene& scene);
// The nodes whose parent name is `parentName`, each followed by its children
// one level deeper; each node is listed once, below the first listed node
// that bears its parent's name.
void DumpDbHierarchy(std::ostream& out, const CDbScene& scene, const std::string& parentName, int depth);
// Per mesh: each material with its face count, and how many corner normals
// and texture coordinates the mesh carries.
std::ostream& DumpDbMeshDetails(std::ostream& out, const CDbScene& scene);
