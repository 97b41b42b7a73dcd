#pragma once

#include <string>

#include "scene/Item.h"

class CSaveManager;

// Shows, at a place of the screen, the thumbnail of the saved game the
// core's save manager has selected (nothing while none is). The load and
// save screens make it; it has no events and ignores its visible flag.
class CSaveItem : public CItem {
 public:
  CSaveItem() : CItem(kItemSave) {}

  void OnPaint() override;

  // Sized to the thumbnail; false when the core has no save manager.
  virtual bool Create(const std::string& name, float x, float y);

 private:
  CSaveManager* m_saveManager = nullptr;
};
