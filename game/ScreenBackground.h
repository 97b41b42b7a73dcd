#pragma once

#include <string>

class CJpegItem;

// A screen's background picture kept in the core's item list, as the
// gallery and the cannon game set it from their scripts: a new picture
// replaces the old one, which leaves the list and is deleted.
class CScreenBackground {
 public:
  CScreenBackground() = default;
  ~CScreenBackground() { Clear(); }
  CScreenBackground(const CScreenBackground&) = delete;
  CScreenBackground& operator=(const CScreenBackground&) = delete;

  // A picture that cannot be loaded leaves the screen without one.
  void Set(const std::string& file);
  void Clear();
  void Draw() const;
  CJpegItem* Get() const { return m_picture; }

 private:
  CJpegItem* m_picture = nullptr;  // owned through the core's item list
};
