/*
 * Reads a movie from a disk file, an archive entry or a memory block, and cuts its frame records
 * into tagged chunks. SetSource picks the kind, OpenSource opens it, ReadHeader takes size, rate
 * and tracks, and StartReading makes the ring. Each ReadFrame call then puts at most one record
 * into an empty slot. FindFrame lends a record out and ReleaseFrame empties its slot for the
 * reader. m_ringLock covers the slots, not the record a caller is still using.
 */
#include "video/YvmPlayer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/ByteReader.h"
#include "files/BigFile.h"
#include "sound/Adpcm.h"

namespace {

// Bytes 0 to 3 hold the chunk's size with this header included, 4 and 5 the tag, 6 the channel and
// 7 the padding count.
constexpr int kChunkHeader = 8;

bool IsTag(const uint8_t* chunk, const char* tag) { return chunk[4] == tag[0] && chunk[5] == tag[1]; }

}  // namespace

// Visits each chunk as (chunk start, payload length); the visitor returns
// true to stop. A chunk whose size is below its own header or whose padded
// size passes the end of the frame ends the walk.
template <typename Visit>
void CYvmFrame::WalkChunks(Visit&& visit) {
  size_t at = 0;
  while (at + kChunkHeader <= m_data.size()) {
    uint8_t* chunk = m_data.data() + at;
    const uint32_t size = LoadLe32(chunk);
    // Rounded up in 64 bits, as a size near 0xFFFFFFFF would wrap to 0 in 32.
    const uint64_t aligned = (uint64_t(size) + 3) & ~uint64_t(3);
    if (size < kChunkHeader || aligned > m_data.size() - at) return;
    // A size that is not a multiple of 4 names its padding itself; otherwise
    // byte 7 says how many of the last bytes are padding.
    if (size % 4 != 0) chunk[7] = static_cast<uint8_t>(4 - size % 4);
    chunk[7] &= 3;
    // Size 21 has its 3 padding bytes outside the size, so the payload is 21 - 8 = 13. Size 24
    // with 3 in byte 7 has them inside: 24 - 8 - 3 = 13 as well.
    const int64_t payload = int64_t(size) - kChunkHeader - (size % 4 != 0 ? 0 : chunk[7]);
    if (payload >= 0 && visit(chunk, static_cast<int>(payload))) return;
    at += aligned;
  }
}

// The result points into the frame's own bytes and dies with the frame. When nothing matches,
// payloadLength is left as it was.
const uint8_t* CYvmFrame::FindChunk(const char tag[2], int& payloadLength, int channel) {
  const uint8_t* found = nullptr;
  WalkChunks([&](const uint8_t* chunk, int length) {
    if (!IsTag(chunk, tag) || chunk[6] != channel) return false;
    payloadLength = length;
    found = chunk + kChunkHeader;
    return true;
  });
  return found;
}

void CYvmFrame::DispatchOtherChunks(const YvmChunkCallback& callback) {
  if (!callback) return;
  WalkChunks([&](const uint8_t* chunk, int length) {
    if (!IsTag(chunk, "IX") && !IsTag(chunk, "AA") && !IsTag(chunk, "BB")) {
      // The tag is not zero-terminated: the channel and padding bytes follow its two characters
      // directly.
      callback(reinterpret_cast<const char*>(chunk + 4), chunk + kChunkHeader, length);
    }
    return false;
  });
}

bool CYvmPlayer::IsOpen() const { return m_file || m_handle != -1 || m_block; }

bool CYvmPlayer::SetSource(int kind, CBigFile* archive) {
  if (m_running || IsOpen()) return false;
  if (kind < kYvmDiskFile || kind > kYvmMemoryBlock) {
    Fail(kYvmInvalidArgument);
    return false;
  }
  if (kind == kYvmArchiveEntry && !archive) return false;
  m_kind = kind;
  m_archive = kind == kYvmArchiveEntry ? archive : nullptr;
  return true;
}

bool CYvmPlayer::OpenSource(const char* path) {
  if (!path || IsOpen()) return false;
  m_position = 0;
  if (m_kind == kYvmDiskFile) {
    m_file = std::fopen(path, "rb");
    if (!m_file) return false;
    // ReadSource checks every read against m_length, so a file whose length cannot be found is
    // closed again.
    if (std::fseek(m_file, 0, SEEK_END) != 0 || (m_length = std::ftell(m_file)) < 0 || std::fseek(m_file, 0, SEEK_SET) != 0) {
      CloseSource();
      return false;
    }
    return true;
  }
  if (m_kind != kYvmArchiveEntry) return false;
  int handle = -1;
  if (!m_archive->OpenFile(path, &handle, kBigFileBinary)) return false;
  m_handle = handle;
  m_length = m_archive->GetFileSize(handle);
  return true;
}

bool CYvmPlayer::OpenSource(const void* block, size_t length) {
  if (m_kind != kYvmMemoryBlock || !block || IsOpen()) return false;
  // The block is borrowed, not copied: it must stay alive and unchanged until CloseSource.
  m_block = static_cast<const uint8_t*>(block);
  m_length = static_cast<int64_t>(length);
  m_position = 0;
  return true;
}

// A memory block needs only m_position, while a file or archive entry has a cursor of its own that
// must move along. The position is not checked here; ReadSource refuses one outside the movie.
void CYvmPlayer::SeekSource(int64_t position) {
  m_position = position;
  if (m_file) std::fseek(m_file, static_cast<long>(position), SEEK_SET);
  if (m_handle != -1) m_archive->Seek(m_handle, static_cast<int>(position), SEEK_SET);
}

int CYvmPlayer::ReadSource(void* destination, size_t count) {
  // The movie's own length bounds every read: a record size past the end of
  // the source is a read failure, never a read past a memory block.
  if (m_position < 0 || int64_t(count) > m_length - m_position) return 0;
  bool whole = false;
  if (m_block) {
    std::memcpy(destination, m_block + m_position, count);
    whole = true;
  } else if (m_file) {
    whole = std::fread(destination, 1, count, m_file) == count;
  } else if (m_handle != -1) {
    int done = 0;
    whole = m_archive->ReadFile(m_handle, destination, static_cast<int>(count), &done) && done == int(count);
  }
  if (whole) m_position += int64_t(count);
  return whole ? 1 : 0;
}

void CYvmPlayer::CloseSource() {
  if (m_file) std::fclose(m_file);
  if (m_handle != -1) m_archive->CloseFile(m_handle);
  m_file = nullptr;
  m_handle = -1;
  m_block = nullptr;
  m_length = m_position = 0;
}

int CYvmPlayer::ReadHeader(int pixelFormat) {
  m_error = kYvmOk;
  uint8_t header[kYvmHeaderSize];
  if (!ReadSource(header, sizeof header)) return Fail(kYvmReadFailure);
  m_width = LoadLe16(header + 8);
  m_height = LoadLe16(header + 10);
  m_frameCount = LoadLe16(header + 16);
  m_soundPresent = header[6] != 0;
  // Without a working ADPCM decoder the movie goes on as a silent one. The rest of the header is
  // still read, and the error is given at the end.
  if (m_soundPresent && AdpcmInit(kAdpcmCheckNumber) != kAdpcmOk) {
    m_soundPresent = false;
    m_error = kYvmAdpcmFailure;
  }
  m_trackCount = header[5] != 0 ? header[5] : 1;
  // Channels count down as tracks count up, so track 0, the default, has the highest channel.
  m_channel = m_trackCount - 1;
  m_rgbOrder = header[4] != 0;
  const uint32_t period = LoadLe16(header + 24);
  // The period counts units of 5 ms: 8 means 40 ms, or 25 frames per second. A period of 0 would
  // divide by zero and takes 15 instead.
  m_frameRate = period != 0 ? 200.0f / static_cast<float>(period) : 15.0f;
  if (pixelFormat == 0 || pixelFormat == 15 || pixelFormat == 16 || pixelFormat == 32) m_pixelFormat = pixelFormat;
  if (m_opened && pixelFormat != 0) {
    // Without picture buffers only JPEG and MPEG-4 pictures can be shown;
    // that is the caller's choice, not a failure of the header.
    const int error = m_error;
    SetPixelFormat(pixelFormat);
    m_error = error;
  }
  return m_error;
}

void CYvmPlayer::StartReading(int ringSize) {
  std::lock_guard<std::mutex> guard(m_ringLock);
  // Cleared first, because resize alone would keep frames of an earlier run in their slots.
  m_ring.clear();
  // At least one slot, and no more than there are frames: asking for 10 with a movie of 4 frames
  // gives 4.
  m_ring.resize(static_cast<size_t>(std::max(1, std::min(ringSize, m_frameCount))));
  m_nextToRead = m_currentFrame = 0;
  m_running = true;
}

void CYvmPlayer::StopReading() {
  std::lock_guard<std::mutex> guard(m_ringLock);
  m_running = false;
  // Frees every record, so pointers got from FindFrame are dead after this.
  m_ring.clear();
}

bool CYvmPlayer::SetLoop(bool loop) {
  if (m_running) return false;
  m_loop = loop;
  return true;
}

bool CYvmPlayer::SetFrameLimit(int count) {
  // The limit can only shorten the movie. It is fixed while running because ReadFrame wraps on
  // equality with m_frameCount, and a count lowered below m_nextToRead would be stepped over.
  if (m_running || count < 1 || count >= m_frameCount) return false;
  m_frameCount = count;
  return true;
}

bool CYvmPlayer::SelectAudioTrack(int track) {
  if (track < 0 || track >= m_trackCount) return false;
  // With 3 tracks, track 0 is channel 2 and track 2 is channel 0.
  m_channel = m_trackCount - 1 - track;
  return true;
}

int CYvmPlayer::ReadFrame() {
  // In a looping movie whose frames all fit in the ring, the next number may still be there from
  // the last pass. So kYvmOk does not promise that a record was read.
  if (!m_running || FindFrame(m_nextToRead)) return kYvmOk;
  size_t freeSlot;
  {
    std::lock_guard<std::mutex> guard(m_ringLock);
    // The slot is used after the lock is dropped, which holds only with one reader: other threads
    // may empty slots but must not fill them.
    freeSlot = 0;
    while (freeSlot < m_ring.size() && m_ring[freeSlot]) ++freeSlot;
    if (freeSlot == m_ring.size()) return kYvmOk;
  }
  uint8_t word[4];
  if (!ReadSource(word, 4)) return Fail(kYvmReadFailure);
  const uint32_t size = LoadLe32(word) & 0xFFFFFF;  // the fourth byte is not the size's
  if (size == 0) return Fail(kYvmEndOfFrames);
  // A record shorter than its own size word, or longer than what is left of
  // the movie, is a read failure before anything is allocated for it.
  if (size < 4 || int64_t(size) - 4 > m_length - m_position) return Fail(kYvmReadFailure);
  std::vector<uint8_t> data;
  try {
    // The size word counts itself: a size of 100 leaves 96 bytes of chunks.
    data.resize(size - 4);
  } catch (const std::bad_alloc&) {
    return Fail(kYvmOutOfMemory);
  }
  if (!data.empty() && !ReadSource(data.data(), data.size())) return Fail(kYvmReadFailure);
  {
    std::lock_guard<std::mutex> guard(m_ringLock);
    if (freeSlot >= m_ring.size()) return kYvmOk;  // stopped while reading
    m_ring[freeSlot] = std::make_unique<CYvmFrame>(m_nextToRead, std::move(data));
  }
  if (++m_nextToRead == m_frameCount && m_loop) {
    m_nextToRead = 0;
    // Back to just behind the header, where the record of frame 0 starts.
    SeekSource(kYvmHeaderSize);
  }
  return kYvmOk;
}

// The lock ends with the call, so the pointer is good only until ReleaseFrame or StopReading frees
// the record.
CYvmFrame* CYvmPlayer::FindFrame(int number) {
  std::lock_guard<std::mutex> guard(m_ringLock);
  for (const auto& slot : m_ring) {
    if (slot && slot->Number() == number) return slot.get();
  }
  return nullptr;
}

bool CYvmPlayer::ReleaseFrame(int number) {
  std::lock_guard<std::mutex> guard(m_ringLock);
  for (auto& slot : m_ring) {
    if (slot && slot->Number() == number) {
      // Destroys the record, and the empty slot is what ReadFrame looks for.
      slot.reset();
      return true;
    }
  }
  return false;
}

int CYvmPlayer::GetFramesAhead() const {
  const int ahead = m_nextToRead - m_currentFrame;
  // After the reader has wrapped the difference is negative: next 2 and current 28 of 30 frames
  // give -26 + 30 = 4.
  return ahead < 0 ? ahead + m_frameCount : ahead;
}

int CYvmPlayer::SoundPortionLength(int firstPayloadLength) {
  constexpr int kVktHeader = 32, kPortions = 32;
  if (firstPayloadLength < kVktHeader + kPortions) return 0;
  // A payload of 16032 bytes gives portions of 500, and so does 16040, the 8 bytes left over being
  // dropped. The check above ensures at least one byte per portion.
  return (firstPayloadLength - kVktHeader) / kPortions;
}
