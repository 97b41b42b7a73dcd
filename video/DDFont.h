#pragma once

#include <memory>
#include <string>

#include "platform/text/Font.h"
#include "video/DirectDrawRecords.h"

// The display library's one GDI font, made through the text layer from a
// font record and made again only when a record asks for another font.
class CDDFont {
 public:
  // False, keeping the font it had, when no font file serves the record.
  bool Select(const DDFontRecord& record);
  plat::CFont* Get() const { return m_font.get(); }
  void Release() { m_font.reset(); }

 private:
  bool Matches(const DDFontRecord& record) const;

  DDFontRecord m_record;
  std::string m_face;  // the record's face name, which the caller may free
  std::unique_ptr<plat::CFont> m_font;
};
