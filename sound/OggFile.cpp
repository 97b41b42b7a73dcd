#include "sound/OggFile.h"

#include <cerrno>
#include <algorithm>
#include <climits>

#include "files/FileManager.h"

namespace {

// libvorbisfile tells the end of the file from a failed read by errno.
size_t ReadHandle(void* buffer, size_t size, size_t count, void* source) {
  auto& ogg = *static_cast<OggContext*>(source);
  errno = 0;
  const size_t bytes = size * count;
  if (size == 0 || bytes / size != count || bytes > INT_MAX) {
    errno = 1;
    return 0;
  }
  const int done = ogg.files->Read(ogg.handle, buffer, int(bytes));
  if (done == 0) errno = ogg.files->IsEof(ogg.handle) ? 0 : 1;
  return size_t(done) / size;
}

int SeekHandle(void* source, ogg_int64_t offset, int whence) {
  auto& ogg = *static_cast<OggContext*>(source);
  const int origin = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? 1 : whence == SEEK_END ? 2 : -1;
  if (origin < 0 || offset < INT_MIN || offset > INT_MAX) return -1;
  return ogg.files->Seek(ogg.handle, int(offset), origin) ? 0 : -1;
}

int CloseHandle(void* source) {
  auto& ogg = *static_cast<OggContext*>(source);
  ogg.files->Close(ogg.handle);
  ogg.handle = -1;
  return 0;
}

long TellHandle(void* source) {
  auto& ogg = *static_cast<OggContext*>(source);
  return ogg.files->Tell(ogg.handle);
}

// The most samples per channel that `fileBytes` of Ogg Vorbis can give: an
// audio packet takes two bytes at least (its lacing value and one of its
// own) and gives at most half of its stream's long block.
ogg_int64_t MostSamples(OggVorbis_File& vorbis, int fileBytes) {
  int longBlock = 0;
  for (long link = 0; link < ov_streams(&vorbis); ++link) {
    longBlock = std::max(longBlock, vorbis_info_blocksize(ov_info(&vorbis, int(link)), 1));
  }
  return ogg_int64_t(fileBytes / 2) * (longBlock / 2);
}

// What the sound buffers play: one or two channels at 100 to 100,000 Hz,
// with a PCM size that a 32-bit count holds. The sample count is the last
// page's claim, and a whole load allocates it before reading: a claim
// beyond what the file's bytes can give refuses the file.
bool IsPlayable(OggContext& ogg, uint32_t& pcmBytes) {
  const vorbis_info* info = ov_info(&ogg.vorbis, -1);
  const ogg_int64_t samples = ov_pcm_total(&ogg.vorbis, -1);
  if (!info || info->channels < 1 || info->channels > 2 || info->rate < 100 || info->rate > 100000) return false;
  if (samples <= 0 || samples * info->channels * 2 > INT32_MAX) return false;
  if (samples > MostSamples(ogg.vorbis, ogg.files->GetFileSize(ogg.handle))) return false;
  pcmBytes = uint32_t(samples * info->channels * 2);
  return true;
}

}  // namespace

const ov_callbacks kOggFileManagerCallbacks = {ReadHandle, SeekHandle, CloseHandle, TellHandle};

int OggOpen(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
            void* context) {
  auto* ogg = static_cast<OggContext*>(context);
  if (!ogg || !name || !ogg->files) return 0;
  if (!ogg->files->Open(ogg->handle, name, "rb") ||
      ov_open_callbacks(ogg, &ogg->vorbis, nullptr, 0, kOggFileManagerCallbacks) < 0) {
    OggClose(ogg);
    return 0;
  }
  ogg->opened = true;
  uint32_t pcmBytes = 0;
  if (!IsPlayable(*ogg, pcmBytes)) {
    OggClose(ogg);
    return 0;
  }
  const vorbis_info* info = ov_info(&ogg->vorbis, -1);
  *dataBytes = pcmBytes;
  *rate = uint32_t(info->rate);
  *bits = 16;
  *channels = uint32_t(info->channels);
  return 1;
}

int OggRead(void* destination, uint32_t count, void* context) {
  auto* ogg = static_cast<OggContext*>(context);
  if (!ogg || !ogg->opened || !destination) return 0;
  auto* out = static_cast<char*>(destination);
  uint32_t done = 0;
  while (done < count) {
    int section = 0;
    const uint32_t want = std::min<uint32_t>(count - done, INT_MAX);
    const long got = ov_read(&ogg->vorbis, out + done, int(want), 0, 2, 1, &section);
    if (got <= 0) return 0;
    done += uint32_t(got);
  }
  return 1;
}

int OggSeek(int offset, int mode, void* context) {
  auto* ogg = static_cast<OggContext*>(context);
  if (mode != kSoundSeekStart) return -1;
  if (!ogg || !ogg->opened) return 0;
  return ov_raw_seek(&ogg->vorbis, offset) == 0 ? offset : 0;
}

int OggClose(void* context) {
  auto* ogg = static_cast<OggContext*>(context);
  if (!ogg) return 0;
  if (ogg->opened) ov_clear(&ogg->vorbis);
  ogg->opened = false;
  if (ogg->files && ogg->handle != -1) ogg->files->Close(ogg->handle);
  ogg->handle = -1;
  return 1;
}
