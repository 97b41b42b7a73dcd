#include "game/ScreenBackground.h"

#include <algorithm>

#include "core/Core.h"
#include "scene/JpegItem.h"

void CScreenBackground::Set(const std::string& file) {
  Clear();
  std::unique_ptr<CJpegItem> picture = MakeItem<CJpegItem>("JPG_CanonFOND", file, GetCore()->GetWindow(), 0, 0);
  if (picture == nullptr) return;
  picture->SetVisible(true);
  // The core's item list owns it from here on.
  GetCore()->AddItem(picture.get());
  m_picture = picture.release();
}

void CScreenBackground::Clear() {
  if (m_picture == nullptr) return;
  // The core deletes only what it still lists: a picture a script destroyed is gone already.
  GetCore()->DeleteItem(m_picture);
  m_picture = nullptr;
}

void CScreenBackground::Draw() const {
  if (m_picture == nullptr) return;
  // A script may have destroyed the picture through the core's list.
  const std::vector<CItem*>& items = GetCore()->GetItems();
  if (std::find(items.begin(), items.end(), m_picture) != items.end()) m_picture->OnPaint();
}
