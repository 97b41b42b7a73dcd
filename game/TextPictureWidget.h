#pragma once

#include <string>

#include "scene/Widget.h"

class CJpegItem;
class CTextLogWidget;

// A panel of a text log and a picture side by side: the log "WText" first,
// the picture "WPicture" after it, spread across the panel's width.
class CTextPictureWidget : public CWidgetContainer {
 public:
  CTextPictureWidget(const std::string& name, float x, float y, float width, float height, int layoutMode,
                     int textId, bool resizable, bool drawFrame);

  // Loads the picture file as "Picture" and lays the panel out again: the
  // picture's part twice the picture's width and the panel's whole height,
  // the text centred over the same height. False when the file could not be
  // read; the panel is laid out all the same.
  bool SetPicture(const std::string& file);

  CTextLogWidget* GetTextPart() const { return m_textPart; }
  CWidget* GetPicturePart() const { return m_picturePart; }
  CJpegItem* GetPicture() const;

 private:
  CTextLogWidget* m_textPart;        // a child
  CWidget* m_picturePart = nullptr;  // a child
};
