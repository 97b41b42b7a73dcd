#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math3d/3DVector.h"
#include "math3d/DbCamera.h"
#include "math3d/Quaternion.h"

class CDbReader;
class CDbWriter;

// Two 32-bit values carried unchanged by hierarchy nodes.
struct CDbWordPair {
  uint32_t first = 0;
  uint32_t second = 0;
  bool operator==(const CDbWordPair&) const = default;
};

// A named frame of the scene's hierarchy.
struct CDbNode {
  std::string name;
  std::string meshName;    // empty, or a name no mesh carries, for none
  std::string parentName;  // empty at the root
  std::string fourthName;  // carried unchanged
  CQuaternion rotation;    // relative to the parent
  C3DVector position;
  float scale = 1.0f;
  uint32_t flags = 0;
  std::vector<uint32_t> words;
  std::vector<CDbWordPair> pairs;
  std::vector<std::string> names;
  std::vector<uint16_t> indices;

  bool operator==(const CDbNode&) const = default;
};

void ReadDbNode(CDbReader& in, CDbNode& node);
void WriteDbNode(CDbWriter& out, const CDbNode& node);
// Cameras carry no record version.
void ReadDbCamera(CDbReader& in, CDbCamera& camera);
void WriteDbCamera(CDbWriter& out, const CDbCamera& camera);
