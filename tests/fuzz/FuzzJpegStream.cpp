// JPEG pictures from outside, read as the picture items and the panorama
// loader read them: through the file manager, header first, then decoded
// into a surface of the picture's own size in one of the screen formats,
// and into one a row too short, which must be refused untouched.
#include <cstdint>
#include <string>

#include "core/Core.h"
#include "display/Surface.h"
#include "files/FileManager.h"
#include "panorama/JpegStream.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

// Keeps the fuzzer on the decoder, not on allocating huge pictures.
constexpr uint64_t kMaxPixels = 1u << 20;
const int kFormats[] = {PIXEL_R8G8B8, PIXEL_R5G6B5, PIXEL_R5G5B5, PIXEL_X8R8G8B8};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder("JpegStream");
  CFileManager& files = FuzzCore(folder).GetFileManager();
  folder.Write("CMN/CMN/FUZZ.JPG", Bytes(data, size));
  int handle = -1;
  if (!files.Open(handle, "FUZZ.JPG", "rb")) return 0;
  CJpegStream stream;
  stream.Open(handle).ReadHeader();
  stream.Seek(0, false);
  if (stream.ReadParams() && uint64_t(stream.GetWidth()) * uint64_t(stream.GetHeight()) <= kMaxPixels) {
    const CPixelFormat format(kFormats[size % 4]);
    CMemorySurface picture(uint32_t(stream.GetWidth()), uint32_t(stream.GetHeight()), format);
    stream.ReadImage(picture);
    stream.Seek(0, false);
    stream.ReadParams();
    CMemorySurface shorter(uint32_t(stream.GetWidth()), uint32_t(stream.GetHeight()) - 1, format);
    if (!shorter.IsEmpty()) stream.ReadImage(shorter);
  }
  files.Close(handle);
  return 0;
}
