#include "video/YvmJpegDecoder.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

struct CYvmJpegDecoder::State {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  std::jmp_buf failed;
};

namespace {

// libjpeg reports a broken stream by calling this; it must not return.
[[noreturn]] void LeaveDecode(j_common_ptr info) {
  std::longjmp(*static_cast<std::jmp_buf*>(info->client_data), 1);
}

void KeepQuiet(j_common_ptr) {}

}  // namespace

CYvmJpegDecoder::CYvmJpegDecoder() : m_state(std::make_unique<State>()) {
  m_state->info.err = jpeg_std_error(&m_state->errors);
  m_state->errors.error_exit = LeaveDecode;
  m_state->errors.output_message = KeepQuiet;
  m_state->info.client_data = &m_state->failed;
  jpeg_create_decompress(&m_state->info);
}

CYvmJpegDecoder::~CYvmJpegDecoder() { jpeg_destroy_decompress(&m_state->info); }

bool CYvmJpegDecoder::Decode(const uint8_t* payload, size_t length, uint8_t* output, int width, int height,
                             bool rgbOrder) {
  jpeg_decompress_struct& info = m_state->info;
  if (!payload || length == 0 || !output || width <= 0 || height <= 0) return false;
  // Only plain locals live between here and the jump: nothing to unwind.
  if (setjmp(m_state->failed) != 0) {
    jpeg_abort_decompress(&info);
    return false;
  }
  jpeg_mem_src(&info, payload, static_cast<unsigned long>(length));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_abort_decompress(&info);
    return false;
  }
  if (info.image_width != JDIMENSION(width) || info.image_height != JDIMENSION(height)) {
    jpeg_abort_decompress(&info);
    return false;
  }
  info.out_color_space = rgbOrder ? JCS_RGB : JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  const size_t rowBytes = size_t(width) * 3;
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = output + size_t(info.output_scanline) * rowBytes;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  return true;
}
