#include "game/ScreenBackground.h"

#include <algorithm>

#include "core/Core.h"
#include "scene/JpegItem.h"

void CScreenBackground::Set(const std::string& file) {
  Clear();
  auto* picture = new CJpegItem;
  if (!picture->Create("JPG_CanonFOND", file, GetCore()->GetWindow(), 0, 0)) {
    delete picture;
    return;
  }
  picture->SetVisible(true);
  GetCore()->AddItem(picture);
  m_picture = picture;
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
