#pragma once

#include <cstdint>
#include <string>

#include "scene/Item.h"

// A TGA picture item; the engine core makes the full-screen mask from one.
// TGA items come with the scenes subsystem, which installs the factory.
class CTgaItem : public CItem {
 public:
  using Factory = CTgaItem* (*)();
  static void SetFactory(Factory factory) { s_factory = factory; }
  static CTgaItem* Make() { return s_factory != nullptr ? s_factory() : nullptr; }

  using CItem::CItem;
  // Over the display window; pixels of `colorKey` are transparent.
  virtual bool Create(const std::string& name, const std::string& file, uint32_t colorKey) = 0;
  virtual void Release() = 0;

 private:
  static inline Factory s_factory = nullptr;
};
