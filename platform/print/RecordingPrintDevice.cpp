/*
 * Appends a record for each printing call to one list and draws nothing, so a test can read back
 * what was printed and in which order. The queries at the end filter that list, and nothing here
 * clears it between documents.
 */
#include "platform/print/RecordingPrintDevice.h"

namespace plat {

bool RecordingPrintDevice::StartDocument(const std::string& name) {
  m_records.push_back({Kind::StartDocument, {}, name});
  return true;
}

bool RecordingPrintDevice::EndDocument() {
  m_records.push_back({Kind::EndDocument, {}, {}});
  return true;
}

bool RecordingPrintDevice::StartPage() {
  m_records.push_back({Kind::StartPage, {}, {}});
  return true;
}

bool RecordingPrintDevice::EndPage() {
  m_records.push_back({Kind::EndPage, {}, {}});
  return true;
}

void RecordingPrintDevice::FillRect(const PrintRect& rect, PrintColour colour) {
  m_records.push_back({Kind::Fill, rect, {}, colour == PrintColour::Black ? 1 : 0});
}

void RecordingPrintDevice::FrameRect(const PrintRect& rect, PrintColour colour) {
  m_records.push_back({Kind::Frame, rect, {}, colour == PrintColour::Black ? 1 : 0});
}

bool RecordingPrintDevice::DrawImage(const PrintImage& image, const PrintRect& rect) {
  m_records.push_back({Kind::Image, rect, {}, image.width, image.height});
  return true;
}

// SelectFont stores the height before calling this, so later text records use the new height.
void RecordingPrintDevice::OnSelectFont(int height) { m_records.push_back({Kind::Font, {}, {}, height}); }

int RecordingPrintDevice::TextWidth(std::string_view text) {
  // Four bytes at height 20 and 50 percent are 40 pixels wide. Dividing last means the fraction is
  // cut only once, for the whole run.
  return int(text.size()) * FontHeight() * m_advancePercent / 100;
}

void RecordingPrintDevice::DrawTextRun(int x, int y, std::string_view text) {
  const PrintRect extent{x, y, x + TextWidth(text), y + FontHeight()};
  m_records.push_back({Kind::Text, extent, std::string(text)});
}

std::vector<RecordingPrintDevice::Record> RecordingPrintDevice::RecordsOf(Kind kind) const {
  std::vector<Record> found;
  for (const Record& record : m_records) {
    if (record.kind == kind) found.push_back(record);
  }
  return found;
}

// Counts the pages started, whether or not they were ended.
int RecordingPrintDevice::PageCount() const { return int(RecordsOf(Kind::StartPage).size()); }

std::string RecordingPrintDevice::AllText() const {
  std::string text;
  for (const Record& record : RecordsOf(Kind::Text)) text += record.text + "\n";
  return text;
}

}  // namespace plat
