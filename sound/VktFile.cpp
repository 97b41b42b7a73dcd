/*
 * Sound library callbacks that turn ADPCM files into 16-bit PCM, either whole or as a stream. All
 * share a VktContext holding the file handle, the header and the decoder state. The load pair
 * keeps the entire file in memory and decodes it in one read. The stream pair keeps only the
 * header, and each read fetches the codes for the PCM asked for and continues the same decoder. An
 * open must succeed before any read.
 */
#include "sound/VktFile.h"

#include <cstring>

#include "files/FileManager.h"

namespace {

// Opens the file and checks its header against the file's size; gives the format.
bool OpenVkt(VktContext& vkt, const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits,
             uint32_t* channels, bool whole) {
  // A false return may leave the file open; Open below then calls VktClose.
  if (!name || !vkt.files || !vkt.files->Open(vkt.handle, name, "rb")) return false;
  const int size = vkt.files->GetFileSize(vkt.handle);
  if (size < int(kVktHeaderBytes)) return false;
  const int readBytes = whole ? size : int(kVktHeaderBytes);
  vkt.file.resize(size_t(readBytes));
  if (vkt.files->Read(vkt.handle, vkt.file.data(), readBytes) != readBytes) return false;
  uint32_t stereo = 0;
  // Gets the size of the whole file even when only the header was read.
  if (AdpcmGetInfo(vkt.file.data(), size_t(size), &vkt.pcmBytes, rate, &stereo) != kAdpcmOk) return false;
  // Kept because a streaming read needs the header again in front of the codes when it opens the
  // decoder.
  std::memcpy(vkt.header, vkt.file.data(), kVktHeaderBytes);
  if (!whole) vkt.file.clear();
  vkt.channels = stereo ? 2 : 1;
  *dataBytes = vkt.pcmBytes;
  *bits = vkt.bits;
  *channels = vkt.channels;
  return true;
}

int Open(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
         void* context, bool whole) {
  if (!context) return 0;
  auto& vkt = *static_cast<VktContext*>(context);
  if (!OpenVkt(vkt, name, dataBytes, rate, bits, channels, whole)) {
    VktClose(&vkt);
    return 0;
  }
  // Tells the first streaming read to open the decoder; a whole load does not use it.
  vkt.headerPending = !whole;
  return 1;
}

}  // namespace

int VktLoadOpen(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
                void* context) {
  return Open(name, dataBytes, rate, bits, channels, context, true);
}

int VktStreamOpen(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
                  void* context) {
  return Open(name, dataBytes, rate, bits, channels, context, false);
}

int VktLoadRead(void* destination, uint32_t count, void* context) {
  auto* vkt = static_cast<VktContext*>(context);
  // Decoding is all or nothing, so the count must equal the PCM size the open reported.
  if (!vkt || !destination || count == 0 || count != vkt->pcmBytes) return 0;
  return AdpcmDecodeAll(vkt->file.data(), vkt->file.size(), static_cast<int16_t*>(destination)) == kAdpcmOk;
}

// Decodes the next count bytes of PCM. The decoder's state lives in the context, so successive
// reads join without a break.
int VktStreamRead(void* destination, uint32_t count, void* context) {
  auto* vkt = static_cast<VktContext*>(context);
  if (!vkt || !vkt->files || !destination || count > INT32_MAX) return 0;
  const uint32_t frames = count / (2 * vkt->channels);
  // Four bytes of PCM come from one byte of codes. A request for 5516 bytes in stereo is 1379
  // frames and 1379 code bytes.
  const uint32_t codeBytes = (count + 3) / 4;
  const uint32_t front = vkt->headerPending ? kVktHeaderBytes : 0;
  std::vector<uint8_t> buffer(front + codeBytes);
  const int got = vkt->files->Read(vkt->handle, buffer.data() + front, int(codeBytes));
  if (vkt->headerPending) {
    // The decoder expects header and codes in one block, so the saved header goes into the space
    // left at the front of the buffer.
    std::memcpy(buffer.data(), vkt->header, kVktHeaderBytes);
    if (AdpcmOpenDecoder(buffer.data(), front + size_t(got), &vkt->decoder) != kAdpcmOk) return 0;
    vkt->headerPending = false;
  } else {
    // The decoder is already running and only needs the new codes.
    AdpcmSetDecoderData(vkt->decoder, buffer.data(), size_t(got));
  }
  auto* out = static_cast<int16_t*>(destination);
  uint32_t shortfall = 0;
  if (AdpcmDecode(&out, &vkt->decoder, frames, &shortfall) != kAdpcmOk) return 0;
  // Codes missing from a damaged file play as silence, not as stale memory.
  std::memset(out, 0, size_t(shortfall) * 2 * vkt->channels);
  // The buffer is freed on return, so the decoder must not keep pointers into it.
  vkt->decoder.data = vkt->decoder.dataEnd = nullptr;
  // After the last frame the next read opens the decoder afresh from the saved header.
  if (vkt->decoder.framesLeft == 0) vkt->headerPending = true;
  return 1;
}

int VktStreamSeek(int offset, int mode, void* context) {
  auto* vkt = static_cast<VktContext*>(context);
  if (!vkt || !vkt->files) return 0;
  int origin;
  switch (mode) {
    case kSoundSeekStart: origin = 0; break;
    case kSoundSeekCurrent: origin = 1; break;
    case kSoundSeekEnd: origin = 2; break;
    // An unknown mode returns before the file is touched.
    default: return -1;
  }
  return vkt->files->Seek(vkt->handle, offset, origin) ? 1 : 0;
}

int VktClose(void* context) {
  auto* vkt = static_cast<VktContext*>(context);
  if (!vkt) return 0;
  // The handle is -1 once closed, so calling this again does not close the file twice.
  if (vkt->files && vkt->handle != -1) vkt->files->Close(vkt->handle);
  vkt->handle = -1;
  vkt->file.clear();
  // clear alone would keep the capacity, which after a whole load is the size of the file.
  vkt->file.shrink_to_fit();
  return 1;
}
