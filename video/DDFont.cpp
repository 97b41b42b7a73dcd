/*
 * Keeps one font and creates another only when a record differs from the one it was made from.
 */
#include "video/DDFont.h"

#include <tuple>

namespace {

// The face name is left out because it is a pointer; Matches compares its text instead.
auto Fields(const DDFontRecord& r) {
  return std::tie(r.height, r.width, r.escapement, r.orientation, r.weight, r.italic, r.underline, r.strikeOut,
                  r.charSet, r.outPrecision, r.clipPrecision, r.quality, r.pitchAndFamily);
}

}  // namespace

bool CDDFont::Matches(const DDFontRecord& record) const {
  return m_font != nullptr && Fields(record) == Fields(m_record) && m_face == (record.faceName ? record.faceName : "");
}

bool CDDFont::Select(const DDFontRecord& record) {
  if (Matches(record)) return true;
  plat::FontRequest request;
  request.height = record.height;
  request.width = record.width;
  request.weight = record.weight;
  request.italic = record.italic != 0;
  request.charSet = int(record.charSet);
  if (record.faceName != nullptr) request.faceName = record.faceName;
  std::unique_ptr<plat::CFont> font = plat::CreateFont(request);
  if (!font) return false;
  m_font = std::move(font);
  m_record = record;
  m_face = record.faceName ? record.faceName : "";
  // The caller's pointer may not stay valid, so only the copy in m_face is kept.
  m_record.faceName = nullptr;
  return true;
}
