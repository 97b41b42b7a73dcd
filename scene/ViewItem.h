#pragma once

#include <cstdint>
#include <string>

#include "scene/Item.h"

// What a level stream says of one named view of a panorama scene.
struct ViewLoadData {
  std::string viewName;
  float rotation[4] = {0, 0, 0, 1};  // quaternion x, y, z, w
  float position[3] = {0, 0, 0};
  float fieldOfView = 0;  // radians
};

// A named camera pose of a panorama scene, to which the scene turns its
// panorama. It neither draws nor reacts to the mouse.
class CViewItem : public CItem {
 public:
  static constexpr uint32_t kDataSize = 48;

  CViewItem() : CItem(kItemView) {}

  static bool RegisterLoader();
  static bool Loader(int handle, void** data);
  static CItem* Creater(void* data, void* scene);
  static void Destroyer(void* data, void* scene);

  bool Create(const std::string& name, const ViewLoadData* data);
  void Release() override {}
  const ViewLoadData* GetData() const { return m_data; }

 private:
  const ViewLoadData* m_data = nullptr;  // the scene's record
};
