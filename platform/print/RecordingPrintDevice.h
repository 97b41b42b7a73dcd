#pragma once

#include <string>
#include <vector>

#include "platform/print/PrintDevice.h"

namespace plat {

// A printer for tests: it keeps every call as a record, and its font is a
// fixed-advance one (every byte as wide as a set fraction of the font's
// height), so that layouts can be worked out by hand.
class RecordingPrintDevice : public PrintDevice {
 public:
  enum class Kind { StartDocument, EndDocument, StartPage, EndPage, Fill, Frame, Font, Text, Image };
  struct Record {
    Kind kind;
    PrintRect rect;      // Fill, Frame, Image; Text: its top-left corner and extent
    std::string text;    // StartDocument: the name; Text: the run
    int value = 0;       // Font: the height; Fill, Frame: 1 for black; Image: the picture's width
    int extra = 0;       // Image: the picture's height
  };

  // `advancePercent`: a byte's advance in percent of the font's height.
  RecordingPrintDevice(int width, int height, int advancePercent = 50)
      : m_width(width), m_height(height), m_advancePercent(advancePercent) {}

  int Width() const override { return m_width; }
  int Height() const override { return m_height; }
  bool StartDocument(const std::string& name) override;
  bool EndDocument() override;
  bool StartPage() override;
  bool EndPage() override;
  void FillRect(const PrintRect& rect, PrintColour colour) override;
  void FrameRect(const PrintRect& rect, PrintColour colour) override;
  bool DrawImage(const PrintImage& image, const PrintRect& rect) override;

  const std::vector<Record>& Records() const { return m_records; }
  std::vector<Record> RecordsOf(Kind kind) const;
  int PageCount() const;
  // Every text run in order, each followed by a line break.
  std::string AllText() const;

 protected:
  void OnSelectFont(int height) override;
  int TextWidth(std::string_view text) override;
  void DrawTextRun(int x, int y, std::string_view text) override;

 private:
  int m_width;
  int m_height;
  int m_advancePercent;
  std::vector<Record> m_records;
};

}  // namespace plat
