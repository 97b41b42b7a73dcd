#include "platform/jpeg/JpegDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace plat {

namespace {

JpegConverters g_converters;

// Rows decoded at a time before a conversion: the scratch strip stays small
// whatever the picture's size.
constexpr int kStripRows = 16;

}  // namespace

void SetJpegConverters(const JpegConverters& converters) { g_converters = converters; }

struct CJpegDecoder::State {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  std::jmp_buf failed;
  int lastWarning = 0;
  // Kept here rather than in locals, which the jump back may clobber.
  JpegRowConverter convert = nullptr;
  std::vector<uint8_t> strip;
};

namespace {

// libjpeg reports a broken stream by calling this; it must not return.
[[noreturn]] void LeaveDecode(j_common_ptr info) {
  std::longjmp(*static_cast<std::jmp_buf*>(info->client_data), 1);
}

// Warnings (level -1) are kept by their code; trace messages are dropped.
void KeepWarning(j_common_ptr info, int level) {
  if (level < 0) {
    ++info->err->num_warnings;
    info->err->last_jpeg_message = info->err->msg_code;
  }
}

// The 16-bit layouts go through a converter; the others are the library's
// own output spaces (the 32-bit one with its fourth byte 0xFF) and are
// written straight into the target's rows.
bool IsSixteenBit(JpegPixels format) { return format == JpegPixels::Rgb555 || format == JpegPixels::Rgb565; }

JpegRowConverter ConverterFor(JpegPixels format) {
  return format == JpegPixels::Rgb555 ? g_converters.rgb555 : g_converters.rgb565;
}

J_COLOR_SPACE OutputSpaceOf(JpegPixels format) {
  switch (format) {
    case JpegPixels::Rgb24: return JCS_RGB;
    case JpegPixels::Argb32: return JCS_EXT_BGRX;
    default: return JCS_EXT_BGR;
  }
}

// Reads up to `count` rows into consecutive row pointers.
void ReadRows(jpeg_decompress_struct& info, uint8_t* first, ptrdiff_t pitchBytes, int count) {
  JSAMPROW rows[kStripRows];
  for (int done = 0; done < count && info.output_scanline < info.output_height;) {
    const int want = std::min(count - done, kStripRows);
    for (int i = 0; i < want; ++i) rows[i] = first + (done + i) * pitchBytes;
    const int got = int(jpeg_read_scanlines(&info, rows, JDIMENSION(want)));
    if (got == 0) return;
    done += got;
  }
}

}  // namespace

CJpegDecoder::CJpegDecoder() : m_state(std::make_unique<State>()) {
  m_state->info.err = jpeg_std_error(&m_state->errors);
  m_state->errors.error_exit = LeaveDecode;
  m_state->errors.emit_message = KeepWarning;
  m_state->info.client_data = &m_state->failed;
  jpeg_create_decompress(&m_state->info);
}

CJpegDecoder::~CJpegDecoder() { jpeg_destroy_decompress(&m_state->info); }

int CJpegDecoder::LastWarning() const { return m_state->lastWarning; }

int CJpegDecoder::ReadInfo(const uint8_t* data, size_t size, JpegInfo& info) {
  if (data == nullptr || size == 0) return kJpegNoData;
  return Run(data, size, nullptr, &info);
}

int CJpegDecoder::Decode(const uint8_t* data, size_t size, const JpegTarget& target) {
  if (data == nullptr || size == 0 || target.pixels == nullptr || target.width <= 0 || target.height <= 0) {
    return kJpegNoData;
  }
  m_state->convert = IsSixteenBit(target.format) ? ConverterFor(target.format) : nullptr;
  if (IsSixteenBit(target.format)) {
    if (m_state->convert == nullptr) return kJpegNoConverter;
    m_state->strip.resize(size_t(kStripRows) * size_t(target.width) * 3);
  }
  return Run(data, size, &target, nullptr);
}

int CJpegDecoder::Run(const uint8_t* data, size_t size, const JpegTarget* target, JpegInfo* info) {
  jpeg_decompress_struct& jpeg = m_state->info;
  m_state->lastWarning = 0;
  m_state->errors.last_jpeg_message = 0;
  // Only plain values live between here and the jump: nothing to unwind.
  if (setjmp(m_state->failed) != 0) {
    jpeg_abort_decompress(&jpeg);
    return std::max(m_state->errors.msg_code, 1);
  }
  jpeg_mem_src(&jpeg, data, static_cast<unsigned long>(size));
  jpeg_read_header(&jpeg, TRUE);
  if (info != nullptr) {
    info->width = int(jpeg.image_width);
    info->height = int(jpeg.image_height);
    info->components = jpeg.num_components;
    jpeg_abort_decompress(&jpeg);
    m_state->lastWarning = m_state->errors.last_jpeg_message;
    return 0;
  }
  if (jpeg.image_width != JDIMENSION(target->width) || jpeg.image_height != JDIMENSION(target->height)) {
    jpeg_abort_decompress(&jpeg);
    return kJpegSizeMismatch;
  }
  DecodeRows(*target);
  jpeg_finish_decompress(&jpeg);
  m_state->lastWarning = m_state->errors.last_jpeg_message;
  return 0;
}

void CJpegDecoder::DecodeRows(const JpegTarget& target) {
  jpeg_decompress_struct& jpeg = m_state->info;
  jpeg.out_color_space = OutputSpaceOf(target.format);
  jpeg_start_decompress(&jpeg);
  uint8_t* out = static_cast<uint8_t*>(target.pixels);
  if (m_state->convert == nullptr) {
    ReadRows(jpeg, out, target.pitchBytes, target.height);
  } else {
    // The first strip takes the odd rows, so that every later strip starts
    // a multiple of 16 rows before the end: the converters' dither runs by
    // the rows still to write, and the picture comes out as one conversion
    // of the whole would make it.
    const int pitchPixels = int(target.pitchBytes / 2);
    int rows = target.height % kStripRows;
    if (rows == 0) rows = kStripRows;
    for (int y = 0; y < target.height; y += rows, rows = kStripRows) {
      ReadRows(jpeg, m_state->strip.data(), ptrdiff_t(target.width) * 3, rows);
      m_state->convert(m_state->strip.data(), out + y * target.pitchBytes, target.width, rows, pitchPixels);
    }
  }
}

}  // namespace plat
