/*
 * Keeps a growing text log and shows it in a text item the widget creates and owns. AppendTextId
 * extends the log string, then hands the whole of it to the item.
 */
#include "game/TextLogWidget.h"

#include "core/Core.h"
#include "scene/TxtItem.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000;
constexpr int kFont = 1;
constexpr int kHAlign = 4;
constexpr int kVAlign = 0;
constexpr const char* kLineEnd = "\r\n";

}  // namespace

CTextLogWidget::CTextLogWidget(const std::string& name, float x, float y, float width, float height, int layoutMode,
                               int textId, bool resizable, bool drawFrame)
    : CWidget(name, x, y, width, height, layoutMode, textId, resizable, drawFrame), m_colours{kBlack, kBlack, kBlack} {
  auto text = std::make_unique<CTxtItem>();
  text->Create("Text", "", kFont, m_colours.data(), 0, 0, kHAlign, kVAlign, m_width, m_height);
  SetItem(std::move(text));
}

CTxtItem* CTextLogWidget::GetTextItem() const { return dynamic_cast<CTxtItem*>(m_item.get()); }

// Looks up the text, adds it with its line end and refreshes the item.
void CTextLogWidget::AppendTextId(int textId, bool blankLine) {
  const char* text = GetCore()->GetTextTable().GetString(uint32_t(textId));
  if (blankLine) m_log += kLineEnd;
  m_log += text != nullptr ? text : "";
  m_log += kLineEnd;
  // Once the log holds 511 bytes, further appends are cut off entirely until Clear. The cut counts
  // bytes and may fall inside a text or its line end.
  if (m_log.size() > kCapacity) m_log.resize(kCapacity);
  if (CTxtItem* item = GetTextItem()) {
    item->SetText(m_log.c_str());
    item->FitHeight(false);
  }
}
