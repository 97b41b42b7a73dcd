#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "scene/Item.h"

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

  // Makes the picture item that draws `file` at the top-left corner, sized by
  // the picture; JPEG pictures install it. Null while there is none: the
  // view then draws nothing.
  using PictureMaker = CItem* (*)(const std::string& name, const std::string& file);
  static void SetPictureMaker(PictureMaker maker) { s_pictureMaker = maker; }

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
  CItem* GetPicture() const { return m_picture.get(); }

 private:
  static inline PictureMaker s_pictureMaker = nullptr;

  std::unique_ptr<CItem> m_picture;
};
