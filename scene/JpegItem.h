#pragma once

#include <string>

#include "display/DirectDrawSurface.h"
#include "scene/Item.h"

class CDirectDrawWindow;

// A still JPEG picture in the screen's pixel format, stretched from the
// design size to the screen when painted: backgrounds of pages, module
// screens and script-made pictures. With notifications on it queues "Focus"
// once in its life and "Clic" in every frame the left button is down over it.
// A file that cannot be read leaves a 32 x 32 checkerboard.
class CJpegItem : public CItem {
 public:
  CJpegItem() : CItem(kItemJpeg) {}
  ~CJpegItem() override { CJpegItem::Release(); }

  // The size always comes from the picture: `width` and `height` are ignored,
  // as is the display.
  virtual bool Create(const std::string& name, const std::string& file, CDirectDrawWindow* display, float x, float y,
                      float width, float height);
  virtual bool Create(const std::string& name, const std::string& file, CDirectDrawWindow* display, float x,
                      float y);

  void Release() override;
  void OnPaint() override;
  int Update(int gameTimeMs) override;
  void PreRefresh() override;
  void Refresh() override;

  CDirectDrawSurface& GetPicture() { return m_picture; }
  bool IsFullScreen() const { return m_fullScreen; }
  bool IsLoaded() const { return m_loaded; }
  int GetPictureWidth() const { return m_pictureWidth; }
  int GetPictureHeight() const { return m_pictureHeight; }

 private:
  bool LoadPicture(const std::string& file);
  // Sizes and places the item by its loaded picture.
  bool Place(const std::string& name, float x, float y);
  // Whether the picture decoded is what the screen's format would decode now.
  bool PictureFitsScreen() const;
  static uint32_t PicturePlacement();
  void UseCheckerboard();

  CDirectDrawSurface m_picture;
  bool m_fullScreen = false;
  bool m_loaded = false;
  bool m_focused = false;
  std::string m_file;
  float m_savedX = 0, m_savedY = 0;
  int m_pictureWidth = 0, m_pictureHeight = 0;
};
