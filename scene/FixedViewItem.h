#pragma once

#include <cstdint>
#include <string>

#include "scene/Item.h"
#include "scene/JpegItem.h"

// What a level stream says of the fixed view of a scene.
struct FixedViewLoadData {
  std::string viewName;
  std::string picture;  // the background picture, as the file manager names it
};

// The background of a scene that is a single picture instead of a panorama:
// it draws the full-screen picture and, every frame, puts back the neutral
// cursor that a zone under the mouse then replaces.
class CFixedViewItem : public CSceneItem {
 public:
  static constexpr uint32_t kDataSize = 32;

  CFixedViewItem() : CSceneItem(kItemFixedView) {}

  static bool RegisterLoader();
  static bool Loader(int handle, void** data);
  static CItem* Creater(void* data, void* scene);
  static void Destroyer(void* data, void* scene);

  bool Create(const std::string& name, const std::string& picture, float x, float y, float width, float height);
  void Release() override {}
  void OnPaint() override;
  int Update(int gameTimeMs) override;
  bool HitTest(float, float) override { return false; }
  void Refresh() override;
  CJpegItem& GetPicture() { return m_picture; }

 private:
  // Placed at the top-left corner and sized by the picture.
  CJpegItem m_picture;
};
