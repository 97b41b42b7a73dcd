/*
 * Builds a panel from two child widgets, a text log and a widget holding a JPEG item, and swaps
 * the picture shown in it. The constructor creates both parts once and keeps plain pointers to
 * them, while the container owns them. SetPicture reloads the same JPEG item in place and arranges
 * the panel again.
 */
#include "game/TextPictureWidget.h"

#include "game/TextLogWidget.h"
#include "scene/JpegItem.h"
#include "scene/TxtItem.h"

namespace {

constexpr float kPartWidth = 0.65f;
constexpr int kStackedFromTheTop = 8;
constexpr int kAtItsPosition = 0;
constexpr int kCentred = 1;
// The text item's alignments once a picture stands beside it.
constexpr int kTextHAlign = 4;
constexpr int kTextVAlign = 2;
constexpr int kEqualHeights = 0;
constexpr int kSpreadAcross = 4;

}  // namespace

CTextPictureWidget::CTextPictureWidget(const std::string& name, float x, float y, float width, float height,
                                       int layoutMode, int textId, bool resizable, bool drawFrame)
    : CWidgetContainer(name, x, y, width, height, layoutMode, textId, resizable, drawFrame),
      m_textPart(AddChild(
          std::make_unique<CTextLogWidget>("WText", 0, 0, kPartWidth, 0, kStackedFromTheTop, kNoText, true, false))) {
  auto picturePart = std::make_unique<CWidget>("WPicture", 0, 0, kPartWidth, 0, kAtItsPosition, kNoText, true, false);
  picturePart->SetItem(std::make_unique<CJpegItem>());
  picturePart->SetAlignment(kCentred);
  m_picturePart = AddChild(std::move(picturePart));
}

// Null when the picture part holds no item or one that is not a JPEG; SetPicture then changes
// nothing.
CJpegItem* CTextPictureWidget::GetPicture() const { return dynamic_cast<CJpegItem*>(m_picturePart->GetItem()); }

bool CTextPictureWidget::SetPicture(const std::string& file) {
  CJpegItem* picture = GetPicture();
  if (picture == nullptr) return false;
  picture->Release();
  const bool loaded = picture->Create("Picture", file, nullptr, 0, 0);
  // The width is read after loading, so it is the new picture's: 0.2 gives a part 0.4 wide.
  m_picturePart->SetSize(2 * picture->GetWidth(), 1.0f);
  if (CTxtItem* text = m_textPart->GetTextItem()) text->SetAlignment(kTextHAlign, kTextVAlign);
  Arrange(kEqualHeights);
  Arrange(kSpreadAcross);
  return loaded;
}
