#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <ostream>
#include <span>
#include <string>

#include "math3d/DbCamera.h"
#include "render3d/DbAnimation.h"
#include "render3d/DbMaterial.h"
#include "render3d/DbMesh.h"
#include "render3d/DbNode.h"

// Upgrade option: turn the TCB keys of every animation into plain keys.
inline constexpr unsigned kDbUpgradePlainKeys = 1;

// The content of one .db scene file. Every map is keyed by the entry name
// read from the file, in byte order; records also carry their own name.
class CDbScene {
 public:
  uint32_t version = 0;  // of the file read; Upgrade makes it current
  std::map<std::string, std::string> environment;
  std::map<std::string, CDbMesh> meshes;
  std::map<std::string, CDbNode> hierarchy;
  std::map<std::string, CDbMaterial> materials;
  std::map<std::string, CDbAnimation> animations;
  std::map<std::string, CDbCamera> cameras;
  std::map<std::string, CDbLight> lights;

  // Reads the rest of the stream as one file. A bad file (unknown version,
  // truncated, counts beyond its size) leaves the maps empty and returns
  // false with the reason in Error(); nothing is thrown.
  bool Load(std::istream& in);
  bool Read(std::span<const uint8_t> bytes);
  const std::string& Error() const { return m_error; }

  // The current version's bytes: every section, sorted by name.
  std::string Write() const;
  bool Save(std::ostream& out) const;

  void Clear();
  // Brings the content to the current version's form (see DbUpgrade.h).
  void Upgrade(unsigned options);

 private:
  void ReadSections(CDbReader& in);

  std::string m_error;
};
