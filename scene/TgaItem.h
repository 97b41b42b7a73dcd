#pragma once

#include <cstdint>
#include <string>

#include "display/DirectDrawSurface.h"
#include "scene/Item.h"

class CDirectDrawWindow;

// A TGA picture, stretched from the design size to the screen when painted;
// it only paints. Scripts make them, and the engine core makes its
// full-screen mask from one. A missing or unreadable file shows a 32 x 32
// checkerboard and still creates the item.
class CTgaItem : public CItem {
 public:
  // Make() builds a plain TGA item; tests install their own maker (one that
  // gives null stands for a failed allocation). A null factory restores the
  // plain one.
  using Factory = CTgaItem* (*)();
  static void SetFactory(Factory factory) { s_factory = factory; }
  static CTgaItem* Make() { return s_factory != nullptr ? s_factory() : new CTgaItem; }

  CTgaItem() : CItem(kItemTga) {}
  ~CTgaItem() override { CTgaItem::Release(); }

  // The colour is only kept; the display is ignored.
  virtual bool Create(const std::string& name, const std::string& file, CDirectDrawWindow* display, float x, float y,
                      const uint32_t* colour);
  void Release() override;
  void OnPaint() override;

  CDirectDrawSurface& GetPicture() { return m_picture; }
  uint32_t GetColour() const { return m_colour; }
  bool IsLoaded() const { return m_loaded; }

 private:
  void LoadPicture(const std::string& file);

  CDirectDrawSurface m_picture;
  uint32_t m_colour = 0;
  bool m_loaded = false;

  static inline Factory s_factory = nullptr;
};
