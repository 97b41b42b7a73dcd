#pragma once

// Tiny Ogg Vorbis files encoded in the test with libvorbisenc.
#include "tools/OggEncoder.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

// The file with its last page claiming `granule` samples, its checksum made
// again so that the page still reads.
inline std::vector<uint8_t> WithLastGranule(std::vector<uint8_t> ogg, int64_t granule) {
  const std::string_view bytes(reinterpret_cast<const char*>(ogg.data()), ogg.size());
  const size_t at = bytes.rfind("OggS");
  if (at == std::string_view::npos || at + 27 > ogg.size()) return ogg;
  ogg_page page;
  page.header = ogg.data() + at;
  page.header_len = 27 + page.header[26];
  page.body = page.header + page.header_len;
  page.body_len = long(ogg.size() - at) - page.header_len;
  for (int i = 0; i < 8; ++i) page.header[6 + i] = uint8_t(uint64_t(granule) >> (8 * i));
  ogg_page_checksum_set(&page);
  return ogg;
}
