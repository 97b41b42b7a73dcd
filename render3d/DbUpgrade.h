#pragma once

#include "render3d/DbAnimation.h"
#include "render3d/DbMesh.h"

// The tool side of the format: bringing loaded content to the form of the
// current version before it is written again (CDbScene::Upgrade). Indices
// read from a file are checked: a corner naming no vertex, or a face naming
// no material, takes part in no table.

// Fills the faces per material and the render-vertex tables when they are
// missing, and drops the vertices no corner uses.
void UpgradeDbMesh(CDbMesh& mesh);
// Empties what the runtime mesh rebuilds: planes, face materials, corner normals.
void StripDbMesh(CDbMesh& mesh);
// Kochanek-Bartels tangents of the TCB rotation and position keys.
void ComputeDbTcbTangents(CDbAnimation& animation);
// The TCB keys become plain keys.
void ConvertDbKeysToPlain(CDbAnimation& animation);
