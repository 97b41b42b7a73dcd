#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "scene/Widget.h"

class CTxtItem;

// A widget that shows a log of the game's texts, each appended on a line of
// its own, in a text item it owns.
class CTextLogWidget : public CWidget {
 public:
  // The log is formed in a buffer of 512 bytes: what an append would add
  // past this many bytes is cut off.
  static constexpr size_t kCapacity = 511;

  CTextLogWidget(const std::string& name, float x, float y, float width, float height, int layoutMode, int textId,
                 bool resizable, bool drawFrame);

  // The text table's text of the id on a line of its own, after a blank line
  // when asked; the item shows the log and takes its height. An id without a
  // text adds an empty line.
  void AppendTextId(int textId, bool blankLine);
  // Empties the log; the item shows the old text until the next append.
  void Clear() { m_log.clear(); }
  // Texts do not animate.
  void Update(unsigned /*gameTimeMs*/) override {}

  const std::string& GetLog() const { return m_log; }
  CTxtItem* GetTextItem() const;

 private:
  std::string m_log;
  std::array<uint32_t, 3> m_colours;
};
