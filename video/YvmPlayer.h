#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CBigFile;

// Error codes of the movie player; each failing operation keeps its code in
// the player and gives it as its result.
enum YvmError {
  kYvmOk = 0,
  kYvmOutOfMemory = 1,
  kYvmWrongState = 2,
  kYvmReadFailure = 3,
  kYvmNoPicture = 4,
  kYvmBadVersion = 5,
  kYvmSoundFailure = 6,
  kYvmDirectDrawFailure = 7,
  kYvmWindowFailure = 8,
  kYvmEndOfFrames = 9,
  kYvmInvalidArgument = 10,
  kYvmThreadFailure = 11,
  kYvmAdpcmFailure = 12,
  kYvmWaveOutFailure = 13,
};

enum YvmSourceKind { kYvmDiskFile = 0, kYvmArchiveEntry = 1, kYvmMemoryBlock = 2 };

constexpr int kYvmHeaderSize = 64;

// Handed to the owner for every chunk the player does not read itself:
// tag (two characters), payload and payload length.
using YvmChunkCallback = std::function<void(const char* tag, const uint8_t* payload, int length)>;

// One frame record in memory: its chunks back to back, each at a multiple of
// 4 bytes from the start.
class CYvmFrame {
 public:
  CYvmFrame(int number, std::vector<uint8_t> data) : m_number(number), m_data(std::move(data)) {}

  // The payload of the first chunk with that tag and channel, or null. The
  // walk fixes each chunk's padding byte in place, so two threads never walk
  // one frame at once. Chunks whose padding leaves no payload are passed over.
  const uint8_t* FindChunk(const char tag[2], int& payloadLength, int channel = 0);
  // Calls back for every chunk whose tag is not "IX", "AA" or "BB", in file order.
  void DispatchOtherChunks(const YvmChunkCallback& callback);

  int Number() const { return m_number; }
  size_t Size() const { return m_data.size(); }

 private:
  template <typename Visit>
  void WalkChunks(Visit&& visit);

  int m_number;
  std::vector<uint8_t> m_data;
};

// The reading half of the movie player: the source (disk file, archive entry
// or memory block), the 64-byte header, and the read-ahead ring of frame
// records that the decode step takes frames from.
class CYvmPlayer {
 public:
  CYvmPlayer() = default;
  ~CYvmPlayer();
  CYvmPlayer(const CYvmPlayer&) = delete;
  CYvmPlayer& operator=(const CYvmPlayer&) = delete;

  // Sources: only while not running and with no source open.
  bool SetSource(int kind, CBigFile* archive = nullptr);
  bool OpenSource(const char* path);                   // disk file or archive entry
  bool OpenSource(const void* block, size_t length);  // memory block: the movie's bytes
  void SeekSource(int64_t position);
  int ReadSource(void* destination, size_t count);  // 1 when all bytes were read
  void CloseSource();

  int ReadHeader(int pixelFormat);

  // Playing starts the reader with a ring of at most `ringSize` frames (at
  // most the frame count); stopping frees the ring.
  void StartReading(int ringSize);
  void StopReading();
  bool IsRunning() const { return m_running; }

  bool SetLoop(bool loop);
  bool SetFrameLimit(int count);
  bool SelectAudioTrack(int track);

  int ReadFrame();
  CYvmFrame* FindFrame(int number);
  bool HasFrame(int number) { return FindFrame(number) != nullptr; }
  bool ReleaseFrame(int number);
  int GetFramesAhead() const;

  // Bytes of ADPCM sound per frame, from the payload length of frame 0's
  // sound chunk (32-byte header and 32 portions); 0, and no sound, when that
  // chunk is too short to hold them.
  static int SoundPortionLength(int firstPayloadLength);

  int Error() const { return m_error; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int FrameCount() const { return m_frameCount; }
  float FrameRate() const { return m_frameRate; }
  bool HasSound() const { return m_soundPresent; }
  int TrackCount() const { return m_trackCount; }
  int Channel() const { return m_channel; }
  bool RgbOrder() const { return m_rgbOrder; }
  int PixelFormat() const { return m_pixelFormat; }
  int RingSize() const { return static_cast<int>(m_ring.size()); }
  int CurrentFrame() const { return m_currentFrame; }
  void SetCurrentFrame(int frame) { m_currentFrame = frame; }

 private:
  bool IsOpen() const;
  int Fail(int error) { return m_error = error; }

  int m_kind = kYvmDiskFile;
  CBigFile* m_archive = nullptr;
  std::FILE* m_file = nullptr;
  int m_handle = -1;
  const uint8_t* m_block = nullptr;
  int64_t m_length = 0;    // bytes of the movie, for every kind of source
  int64_t m_position = 0;  // the next byte to read

  int m_error = kYvmOk;
  int m_width = 0, m_height = 0, m_frameCount = 0;
  float m_frameRate = 15.0f;
  bool m_soundPresent = false, m_rgbOrder = false;
  int m_trackCount = 1, m_channel = 0, m_pixelFormat = 0;

  bool m_running = false, m_loop = false;
  int m_nextToRead = 0, m_currentFrame = 0;
  std::mutex m_ringLock;  // the reader thread fills slots, the decode step empties them
  std::vector<std::unique_ptr<CYvmFrame>> m_ring;
};
