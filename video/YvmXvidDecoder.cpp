#include "video/YvmXvidDecoder.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

#include <xvid.h>

namespace {

// The decoder's bit reader fetches whole 32-bit words ahead of the bit it is
// at, so it reads a few bytes past the end of the stream it is given; the
// payload is handed over in a copy with this many zero bytes after it.
constexpr size_t kBitstreamPadding = 16;

// The decoder's colour conversion writes past the right edge and the last
// row of a picture that is no whole number of macroblocks (16 x 16 pixels),
// by hundreds of bytes for a narrow one: it always writes into a picture of
// its own, whole macroblocks wide and high, which is then cut to the movie's
// size. A stream larger than this is refused rather than given one.
constexpr int kBlock = 16;
constexpr int64_t kMaxStreamPixels = int64_t(4096) * 4096;

int WholeBlocks(int pixels) { return (pixels + kBlock - 1) / kBlock * kBlock; }

void InitialiseXvid() {
  static std::once_flag once;
  std::call_once(once, [] {
    xvid_gbl_init_t init{};
    init.version = XVID_VERSION;
    init.cpu_flags = 0;  // detect
    xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
  });
}

}  // namespace

CYvmXvidDecoder::CYvmXvidDecoder() {
  InitialiseXvid();
  xvid_dec_create_t create{};
  create.version = XVID_VERSION;
  if (xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr) >= 0) m_handle = create.handle;
}

CYvmXvidDecoder::~CYvmXvidDecoder() {
  if (m_handle) xvid_decore(m_handle, XVID_DEC_DESTROY, nullptr, nullptr);
}

// One call of the decoder: the stream's header (which gives its size) or a
// picture. Before the size is known nothing is written anywhere.
bool CYvmXvidDecoder::DecodeInto(const uint8_t*& stream, int& length, void* target, int stride, bool& pictureOut) {
  xvid_dec_frame_t frame{};
  frame.version = XVID_VERSION;
  frame.bitstream = const_cast<uint8_t*>(stream);
  frame.length = length;
  frame.output.csp = target ? XVID_CSP_BGRA : XVID_CSP_NULL;
  frame.output.plane[0] = target;
  frame.output.stride[0] = stride;
  xvid_dec_stats_t stats{};
  stats.version = XVID_VERSION;
  const int used = xvid_decore(m_handle, XVID_DEC_DECODE, &frame, &stats);
  if (used <= 0) return false;
  if (stats.type == XVID_TYPE_VOL) {
    m_streamWidth = stats.data.vol.width;
    m_streamHeight = stats.data.vol.height;
  }
  pictureOut = stats.type > 0;
  stream += std::min(used, length);
  length -= std::min(used, length);
  return true;
}

bool CYvmXvidDecoder::Decode(const uint8_t* payload, size_t length, uint8_t* output, int width, int height) {
  if (!m_handle || !payload || !output || length == 0 || length > size_t(INT_MAX) || width <= 0 || height <= 0) {
    return false;
  }
  m_bitstream.assign(payload, payload + length);
  m_bitstream.resize(length + kBitstreamPadding, 0);
  const uint8_t* stream = m_bitstream.data();
  int left = static_cast<int>(length);
  while (left > 0) {
    const int streamWidth = m_streamWidth, streamHeight = m_streamHeight;
    const int stride = WholeBlocks(streamWidth) * 4;
    void* target = nullptr;
    if (streamWidth > 0 && streamHeight > 0) {
      if (int64_t(WholeBlocks(streamWidth)) * WholeBlocks(streamHeight) > kMaxStreamPixels) return false;
      m_scratch.resize(size_t(stride) * size_t(WholeBlocks(streamHeight)));
      target = m_scratch.data();
    }
    bool picture = false;
    if (!DecodeInto(stream, left, target, stride, picture)) return false;
    if (!picture) continue;
    if (!target) return false;  // a picture before the stream said its size
    const size_t rowBytes = size_t(std::min(width, streamWidth)) * 4;
    for (int y = 0; y < std::min(height, streamHeight); ++y) {
      std::memcpy(output + size_t(y) * size_t(width) * 4, m_scratch.data() + size_t(y) * size_t(stride), rowBytes);
    }
    return true;
  }
  return false;
}
