#pragma once

#include <string>

#include "scene/Item.h"

// A sprite item; the engine core makes the cursors from them. Sprite items
// come with the scenes subsystem, which installs the factory.
class CSprItem : public CItem {
 public:
  using Factory = CSprItem* (*)();
  static void SetFactory(Factory factory) { s_factory = factory; }
  static CSprItem* Make() { return s_factory != nullptr ? s_factory() : nullptr; }

  using CItem::CItem;
  // Loads the sprite file for a reference screen of the given size.
  virtual bool Create(const std::string& name, const std::string& spriteFile, int referenceWidth,
                      int referenceHeight) = 0;
  // When clear the animation stops on its last frame.
  virtual void SetLooping(bool looping) = 0;

 private:
  static inline Factory s_factory = nullptr;
};
