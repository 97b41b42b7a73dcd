#pragma once

// JPEG streams to and from rows of 8-bit R, G, B bytes through libjpeg-turbo,
// for the movie builder, its tests and its benchmarks.

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "tools/PictureSize.h"

namespace jpeg {

// libjpeg reports a fault by calling error_exit, which must not return: it
// jumps back to the call that started the work. Only C objects live between
// the jump and its target.
struct Failure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] inline void Fail(j_common_ptr info) {
  Failure* failure = reinterpret_cast<Failure*>(info->err);
  (*info->err->format_message)(info, failure->message);
  std::longjmp(failure->jump, 1);
}

// libjpeg reads on past damage with a warning (a picture cut short gets grey
// rows); an authoring tool refuses a damaged picture instead.
inline void FailOnWarning(j_common_ptr info, int level) {
  if (level < 0) Fail(info);
}

inline jpeg_error_mgr* Install(Failure& failure) {
  jpeg_error_mgr* manager = jpeg_std_error(&failure.manager);
  manager->error_exit = Fail;
  failure.message[0] = '\0';
  return manager;
}

// Compresses a picture at quality 1-100; false with `error` set on failure.
inline bool Compress(const uint8_t* rgb, int width, int height, int quality, std::vector<uint8_t>& out,
                     std::string& error) {
  jpeg_compress_struct info{};
  Failure failure;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  info.err = Install(failure);
  if (setjmp(failure.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    error = failure.message;
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(rgb + size_t(info.next_scanline) * size_t(width) * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  out.assign(buffer, buffer + size);
  std::free(buffer);
  return true;
}

// Decompresses a stream into rows of R, G, B bytes (grey pictures too);
// false with `error` set for a damaged stream, one libjpeg warns about, or
// one the limit refuses.
inline bool Decompress(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgb,
                       std::string& error) {
  jpeg_decompress_struct info{};
  Failure failure;
  info.err = Install(failure);
  info.err->emit_message = FailOnWarning;
  if (setjmp(failure.jump)) {
    jpeg_destroy_decompress(&info);
    error = failure.message;
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  const int64_t pixels = int64_t(info.output_width) * info.output_height;
  if (info.output_components != 3 || picture::TooLarge(info.output_width, info.output_height)) {
    jpeg_destroy_decompress(&info);
    error = info.output_components != 3 ? "not an RGB or grey picture" : "picture too large";
    return false;
  }
  width = static_cast<int>(info.output_width);
  height = static_cast<int>(info.output_height);
  rgb.resize(size_t(pixels) * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rgb.data() + size_t(info.output_scanline) * size_t(width) * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace jpeg
