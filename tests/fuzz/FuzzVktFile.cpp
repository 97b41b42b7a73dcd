// VKT sounds from outside, read as the game reads them through the file
// manager: loaded whole, then streamed in portions of varying sizes past
// the end of the file (the stream starts over there) and sought.
#include <vector>

#include "files/FileManager.h"
#include "sound/VktFile.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

void LoadWhole(CFileManager& files) {
  VktContext vkt(&files);
  uint32_t dataBytes = 0, rate = 0, bits = 0, channels = 0;
  if (!VktLoadOpen("FUZZ.VKT", &dataBytes, &rate, &bits, &channels, &vkt)) return;
  // The open checked the frame count against the file's own size.
  std::vector<uint8_t> pcm(dataBytes);
  VktLoadRead(pcm.data(), dataBytes, &vkt);
  VktClose(&vkt);
}

void Stream(CFileManager& files, uint32_t portionFrames) {
  VktContext vkt(&files);
  uint32_t dataBytes = 0, rate = 0, bits = 0, channels = 0;
  if (!VktStreamOpen("FUZZ.VKT", &dataBytes, &rate, &bits, &channels, &vkt)) return;
  const uint32_t portion = portionFrames * 2 * channels;
  std::vector<uint8_t> pcm(portion);
  // One portion past the end: the stream reads its header again there.
  uint32_t done = 0;
  while (done <= dataBytes && VktStreamRead(pcm.data(), portion, &vkt)) done += portion;
  VktStreamSeek(int(kVktHeaderBytes), kSoundSeekStart, &vkt);
  VktStreamRead(pcm.data(), portion, &vkt);
  VktStreamSeek(0, kSoundSeekEnd, &vkt);
  VktStreamRead(pcm.data(), portion, &vkt);
  VktClose(&vkt);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder("VktFile");
  CFileManager& files = FuzzCore(folder).GetFileManager();
  static const bool ready = AdpcmInit(kAdpcmCheckNumber) == kAdpcmOk;
  if (!ready) return 0;
  folder.Write("CMN/CMN/FUZZ.VKT", Bytes(data, size));
  LoadWhole(files);
  Stream(files, uint32_t(size % 97) + 1);
  return 0;
}
