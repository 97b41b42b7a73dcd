/*
 * Shows the save thumbnail as an item: Create turns its pixel size into fractions of the screen,
 * and OnPaint turns the position back into pixels.
 */
#include "scene/SaveItem.h"

#include "core/Core.h"

bool CSaveItem::Create(const std::string& name, float x, float y) {
  CCore* core = GetCore();
  m_saveManager = core->GetSaveManager();
  if (m_saveManager == nullptr) return false;
  int width = 0, height = 0;
  core->GetSaveThumbnailSize(width, height);
  return CItem::Init(name, x, y, float(width) / float(core->GetScreenWidth()),
                     float(height) / float(core->GetScreenHeight()));
}

void CSaveItem::OnPaint() {
  if (m_saveManager == nullptr) return;
  CCore* core = GetCore();
  // Rounds to the nearest pixel: 0.7 of 1024 is 716.8, which gives 717.
  const int x = int(float(core->GetScreenWidth()) * m_x + 0.5f);
  const int y = int(float(core->GetScreenHeight()) * m_y + 0.5f);
  core->DrawSaveThumbnail(x, y, m_drawSurface);
}
