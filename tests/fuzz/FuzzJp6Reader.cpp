// JP6 panorama pictures from outside, read face by face as a panorama loads
// them, then split in memory as the tool does.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "FuzzFolder.h"
#include "core/Core.h"
#include "display/PixelFormat.h"
#include "display/Surface.h"
#include "panorama/JP6Loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder("Jp6Reader");
  static CCore* const core = [] {
    auto* made = new CCore;
    CCore::SetInstance(made);
    made->GetFileManager().SetDataDir((folder.Path().string() + "/").c_str());
    made->GetFileManager().LoadList("none", true);
    return made;
  }();
  folder.Write("CMN/CMN/FUZZ.JP6", std::string_view(reinterpret_cast<const char*>(data), size));
  CJP6Loader loader;
  loader.CheckVersion(CJP6Loader::kVersionText);
  if (loader.OpenRead("fuzz.jp6")) {
    // Keep the fuzzer on the container, not on allocating huge faces.
    const int width = std::min(loader.GetWidth(), 256), height = std::min(loader.GetHeight(), 256);
    CMemorySurface face{uint32_t(width), uint32_t(height), CPixelFormat(PIXEL_R8G8B8)};
    CMemorySurface alpha{uint32_t(width), uint32_t(height), CPixelFormat(PIXEL_A8R8G8B8)};
    for (int k = 0; k < 6; ++k) {
      if (face.IsEmpty() || !loader.ReadFace(face)) break;
      loader.ReadExtra(alpha, 256);
    }
    loader.Close();
  }
  std::array<std::vector<uint8_t>, 6> faces;
  Jp6::SplitFaces(data, size, faces);
  (void)core;
  return 0;
}
