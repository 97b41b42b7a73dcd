/*
 * Opens RIFF WAVE files and hands their format and sample bytes to the sound code through
 * callbacks that share one WaveContext. An open callback chooses the mmio name and the archive,
 * OpenWave walks the chunks, and the file is left at the first sample byte for WaveRead and
 * WaveSeek. A successful open has to come before reads and seeks. WaveClose drops the file but
 * keeps the remembered archive, so the same context can be opened again.
 */
#include "sound/WaveFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "base/ByteReader.h"
#include "sound/BigFileIoProc.h"
#include "sound/FastIoProc.h"

namespace {

constexpr size_t kPcmFormatBytes = 16;
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Only what the sound buffers play: 8 or 16-bit PCM, one or two channels, 100 to 100,000 Hz.
bool IsPlayable(const WaveFormat& format) {
  return (format.formatTag == kFormatPcm || format.formatTag == kFormatExtensible) &&
         (format.channels == 1 || format.channels == 2) &&
         (format.bitsPerSample == 8 || format.bitsPerSample == 16) && format.samplesPerSec >= 100 &&
         format.samplesPerSec <= 100000;
}

// Reads the format chunk the file is at, as far as the context has room.
bool ReadFormat(WaveContext& wave) {
  if (wave.chunk.size < kPcmFormatBytes) return false;
  // A longer chunk is cut to the room in the context: 40 bytes with a capacity of 24 keep 24. The
  // capacity must not exceed the format array that the bytes go into.
  const auto kept = uint32_t(std::min<size_t>(wave.chunk.size, wave.formatCapacity));
  if (wave.file->Read(wave.format, int(kept)) != int(kept)) return false;
  wave.formatBytes = kept;
  return IsPlayable(GetWaveFormat(wave));
}

// Finds the format and the data of an open file and leaves it at the first data byte.
bool DescendToData(WaveContext& wave) {
  using plat::CMmioFile;
  using plat::MakeFourCC;
  plat::CMmioFile& file = *wave.file;
  if (!file.Descend(wave.riff, nullptr, CMmioFile::Find::kRiff, MakeFourCC("WAVE"))) return false;
  if (!file.Descend(wave.chunk, &wave.riff, CMmioFile::Find::kChunk, MakeFourCC("fmt "))) return false;
  // Ascend passes whatever ReadFormat left unread, so the search for "data" starts at the next
  // chunk. The same chunk record is then reused, which is why the format has to be read first.
  if (!ReadFormat(wave) || !file.Ascend(wave.chunk)) return false;
  if (!file.Descend(wave.chunk, &wave.riff, CMmioFile::Find::kChunk, MakeFourCC("data"))) return false;
  wave.dataBytes = wave.chunk.size;
  // An empty data chunk counts as a failed open.
  return wave.dataBytes > 0;
}

int OpenWave(WaveContext& wave, std::unique_ptr<plat::CMmioFile> file, uint32_t* dataBytes, uint32_t* rate,
             uint32_t* bits, uint32_t* channels) {
  wave.file = std::move(file);
  if (!wave.file || !DescendToData(wave)) {
    // After a failure the context holds no file, so WaveRead gives 0 and WaveSeek gives -1. The
    // caller's output values stay untouched.
    wave.file.reset();
    return 0;
  }
  const WaveFormat format = GetWaveFormat(wave);
  *dataBytes = wave.dataBytes;
  *rate = format.samplesPerSec;
  *bits = format.bitsPerSample;
  *channels = format.channels;
  return 1;
}

}  // namespace

WaveFormat GetWaveFormat(const WaveContext& context) {
  WaveFormat format;
  // Without a whole 16-byte record the format stays all zeros, and IsPlayable refuses its tag 0.
  if (context.formatBytes < kPcmFormatBytes) return format;
  CByteReader in(context.format, context.formatBytes);
  format.formatTag = in.U16();
  format.channels = in.U16();
  format.samplesPerSec = in.U32();
  format.avgBytesPerSec = in.U32();
  format.blockAlign = in.U16();
  format.bitsPerSample = in.U16();
  return format;
}

int GameWaveOpen(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
                 void* context) {
  if (!name || !context) return 0;
  auto& wave = *static_cast<WaveContext*>(context);
  return OpenWave(wave, plat::CMmioFile::Open(FastIoName(name)), dataBytes, rate, bits, channels);
}

int LibraryWaveOpen(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
                    void* context) {
  if (!name || !context) return 0;
  auto& wave = *static_cast<WaveContext*>(context);
  // The flag is cleared before the file is tried, so the archive is remembered even when this
  // first open fails.
  if (wave.firstOpen) {
    wave.archive = GetCurrentBigFile();
    wave.firstOpen = false;
    return OpenWave(wave, plat::CMmioFile::Open(name), dataBytes, rate, bits, channels);
  }
  // A later open (a deferred sound's reads, a reload) reads the archive of the first one.
  std::lock_guard lock(BigFileArchiveLock());
  // The current archive is shared state: it is exchanged just for the open and put back before the
  // lock is released.
  CBigFile* const current = GetCurrentBigFile();
  SetCurrentBigFile(wave.archive);
  std::unique_ptr<plat::CMmioFile> file = plat::CMmioFile::Open(name);
  SetCurrentBigFile(current);
  return OpenWave(wave, std::move(file), dataBytes, rate, bits, channels);
}

int WaveRead(void* destination, uint32_t count, void* context) {
  auto* wave = static_cast<WaveContext*>(context);
  // Read takes an int, so a count above INT32_MAX is refused before the cast could change it.
  if (!wave || !wave->file || !destination || count > INT32_MAX) return 0;
  // A short read is a failure: 4096 bytes asked with 1000 left gives 0.
  return wave->file->Read(destination, int(count)) == int(count) ? 1 : 0;
}

int WaveSeek(int offset, int mode, void* context) {
  auto* wave = static_cast<WaveContext*>(context);
  if (!wave || !wave->file) return -1;
  switch (mode) {
    case kSoundSeekStart: return wave->file->Seek(offset, SEEK_SET);
    case kSoundSeekCurrent: return wave->file->Seek(offset, SEEK_CUR);
    case kSoundSeekEnd: return wave->file->Seek(offset, SEEK_END);
    default: return -1;
  }
}

int WaveClose(void* context) {
  auto* wave = static_cast<WaveContext*>(context);
  if (!wave) return 0;
  wave->file.reset();
  return 1;
}
