#include "platform/text/CodePage.h"

#include <iconv.h>

#include <array>
#include <cstring>
#include <string>

namespace plat {
namespace {

const char* IconvName(int codePage) {
  switch (codePage) {
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 932: return "CP932";
    default: return "CP1252";
  }
}

// Decodes one code of 1 or 2 bytes to a single UTF-32 value; 0 when iconv
// refuses it or it needs more than one value.
char32_t DecodeOne(iconv_t cd, const char* bytes, size_t length) {
  char in[2];
  std::memcpy(in, bytes, length);
  char32_t out[2] = {};
  char* inPtr = in;
  char* outPtr = reinterpret_cast<char*>(out);
  size_t inLeft = length;
  size_t outLeft = sizeof(out);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
      outLeft != sizeof(char32_t)) {
    return 0;
  }
  return out[0];
}

// The process page is asked for at every character step; a pointer avoids
// the lookup.
const CCodePage* g_processPage = nullptr;

}  // namespace

CCodePage::CCodePage(int number) : m_number(number), m_doubleByte(number == 932) {
  if (m_doubleByte) {
    // Shift-JIS lead bytes; everything else is a character of its own.
    for (int b = 0x81; b <= 0x9F; ++b) m_lead[b] = true;
    for (int b = 0xE0; b <= 0xFC; ++b) m_lead[b] = true;
  }
  m_unicode.assign(m_doubleByte ? 65536 : 256, 0);
  iconv_t cd = iconv_open("UTF-32LE", IconvName(number));
  if (cd == reinterpret_cast<iconv_t>(-1)) return;
  for (uint32_t code = 0; code < 256; ++code) {
    if (m_lead[code]) continue;
    const char byte = static_cast<char>(code);
    m_unicode[code] = DecodeOne(cd, &byte, 1);
  }
  m_unicode[0] = 0;
  if (m_doubleByte) {
    for (uint32_t lead = 0; lead < 256; ++lead) {
      if (!m_lead[lead]) continue;
      for (uint32_t trail = 0x40; trail <= 0xFC; ++trail) {
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        m_unicode[lead * 256 + trail] = DecodeOne(cd, pair, 2);
      }
    }
  }
  iconv_close(cd);
}

const CCodePage& CCodePage::Get(int codePage) {
  // Each table is built on first use: the double-byte one costs thousands of
  // iconv calls that a Western game never needs.
  switch (codePage) {
    case 1250: { static const CCodePage page(1250); return page; }
    case 1251: { static const CCodePage page(1251); return page; }
    case 932: { static const CCodePage page(932); return page; }
    default: { static const CCodePage page(1252); return page; }
  }
}

int CCodePage::ForCharSet(int charSet) {
  switch (charSet) {
    case 238: return 1250;
    case 204: return 1251;
    case 128: return 932;
    default: return 1252;
  }
}

void SetProcessCodePage(int codePage) { g_processPage = &CCodePage::Get(codePage); }

const CCodePage& ProcessCodePage() {
  if (g_processPage == nullptr) g_processPage = &CCodePage::Get(1252);
  return *g_processPage;
}

}  // namespace plat
