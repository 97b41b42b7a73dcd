#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/system/Threads.h"
#include "sound/Adpcm.h"
#include "video/IxCodec.h"
#include "video/YvmPacing.h"

class CBigFile;
class CMemorySurface;
class CSoundManager;
struct SoundStream;
class CSurface;
class CYvmJpegDecoder;
class CYvmXvidDecoder;
class DirectDrawManager;
namespace plat {
class IDisplay;
}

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
constexpr int kYvmLibraryVersion = 20300;
constexpr int kYvmSoundBuffers = 32;
// A picture larger than this is refused instead of allocated: its size comes
// from the movie's header.
constexpr size_t kYvmMaxPictureBytes = size_t(64) << 20;

// Asks the DirectX information library for the installed level.
bool IsDirectX5OrLater();

// Where decoded pictures go: a surface of the caller (a CSurface, the picture
// copied at the blit offset and clipped to it), the player's own picture
// shown on a display (a plat::IDisplay) by its display thread, or memory of
// the caller.
enum YvmOutputMode { kYvmOutputSurface = 0, kYvmOutputWindow = 1, kYvmOutputMemory = 2 };
// Attach flags: bit 0 makes the player a sound library of its own, bit 1 a
// DirectDraw library.
constexpr uint32_t kYvmMakeSoundLibrary = 1;
constexpr uint32_t kYvmMakeDirectDraw = 2;

// What the output memory holds after a decode: the player's own pixel format
// ("IX"), packed 24-bit rows ("JP", B, G, R unless the movie's colour order
// is R, G, B) or 32-bit pixels ("XV", B, G, R, A).
enum YvmPictureKind { kYvmPictureNone = 0, kYvmPictureOwnFormat, kYvmPictureRgb24, kYvmPictureArgb32 };

// A movie's mask plane ("AL" chunks) lays each own-format picture over a
// background the owner gives: at stage 0 the mask callback gets the picture
// chunk's payload length and fills the record (the background's pixels and
// their pitch in pixels; no background, no mask); at stage 1 it gets the
// output's address, the record's pitch set to the picture's width.
struct YvmMaskInfo {
  int pitch = 0;
  const void* background = nullptr;
};
using YvmMaskCallback = std::function<void(uintptr_t data, int stage, YvmMaskInfo& info)>;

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

// The movie player. Its reading half: the source (disk file, archive entry
// or memory block), the 64-byte header, and the read-ahead ring of frame
// records that the decode step takes frames from. Its playing half: a reader
// thread filling the ring, the decode step (picture into the owner's memory,
// sound into the sound output's next buffer), and the pacing, one frame per
// sound buffer heard or one per timer tick for a movie without sound.
class CYvmPlayer {
 public:
  CYvmPlayer();
  ~CYvmPlayer();
  CYvmPlayer(const CYvmPlayer&) = delete;
  CYvmPlayer& operator=(const CYvmPlayer&) = delete;

  // A library version other than kYvmLibraryVersion: 5, nothing changes.
  // Given libraries are used; without them the flags make ones the player
  // owns. With a sound library (and libraries in use) a movie's sound plays
  // as a stream of that library, which paces the frames.
  int Attach(int version, uint32_t flags = 0, CSoundManager* soundLibrary = nullptr,
             DirectDrawManager* directDraw = nullptr);
  bool SoundThroughLibrary() const { return m_soundThroughLibrary; }
  // Opens a disk file or archive entry (as SetSource chose), or a memory
  // block, and reads the header; pixel format 0 (pictures only as the JPEG
  // and MPEG-4 decoders give them), 15, 16 or 32.
  int Open(const char* path, int pixelFormat);
  int Open(const void* block, size_t length, int pixelFormat);
  int SetPixelFormat(int format);
  // Memory output: `target` holds width x height pixels of 4 bytes (JPEG
  // pictures take 3 of them, own-format pictures their own size; with a scale
  // target, the output size in the player's format). Surface output:
  // `target` is a CSurface, whose format becomes the player's. Window
  // output: `target` is a plat::IDisplay.
  int Start(void* target, int mode, int ringSize);
  // Opens the movie in 16 bits and shows it on `display` by a thread of its
  // own: through the DirectDraw library when it uses one, else in a picture
  // of its own. Ends by itself with the movie; Close stops it. The display
  // takes frames from that thread (the SDL window wants them from the thread
  // that made it: this output is for displays that allow it).
  int OpenInWindow(const char* path, plat::IDisplay* display, int frameLimit);
  // Stops and frees everything the movie used; safe from any thread but the
  // sound feeder (so not from a frame callback of a movie with sound), and
  // while another Close runs.
  void Close();
  // One frame: its picture to the output, its sound into `sound`. Never runs
  // twice at once: a second caller gets 0 at once, with nothing done.
  int DecodeFrame(int number, void* sound, int soundBytes);
  // Sets the decoder on frame 0's sound (which must be in the ring) and
  // sizes the sound buffers; Start does it, tests driving the decode by
  // hand call it. False, and no sound, when frame 0 has none usable.
  bool PrepareSound();

  // The auto-reset event set after each frame (and when the movie ends);
  // null while running. It replaces the frame callback.
  plat::CEvent* CreateFrameEvent();
  bool SetFrameCallback(std::function<void()> callback);
  bool SetChunkCallback(YvmChunkCallback callback);
  // Null removes it; ignored while running. With one, memory and window
  // outputs take every picture in the player's own format, so it needs
  // SetPixelFormat.
  void SetMaskCallback(YvmMaskCallback callback) {
    if (!m_running) m_maskCallback = std::move(callback);
  }
  // Tests put their own sound output and timer in; null restores the real ones.
  bool SetPacing(std::unique_ptr<IYvmSoundOut> soundOut, std::unique_ptr<IYvmFrameTimer> timer);

  // 0, 800 or 1024: pictures of 640 pixels are stretched to 800 x 600 or
  // 1024 x 768. False while running; another value is error 10.
  bool SetScaleTarget(int target);
  // With the display mode kept, the DirectDraw library opens its device in a
  // window, else in full screen. False while running.
  bool SetWindowPlacement(bool keepDisplayMode);
  // 0, 1, or 255 (decided at OpenInWindow by whether a DirectDraw library is
  // there). False while running.
  bool SetUseLibraries(int use);
  // Where the surface output puts the picture's top-left corner.
  void SetBlitOffset(int x, int y) {
    m_blitX = x;
    m_blitY = y;
  }
  int OutputWidth() const { return m_outputWidth; }
  int OutputHeight() const { return m_outputHeight; }

  void Pause();
  void Resume();
  void SetRate(float framesPerSecond);
  bool SetVolume(int volume);
  bool GetAudioFormat(bool& stereo, int& rate) const;
  int PcmBytesPerFrame() const { return m_pcmBytesPerFrame; }
  YvmPictureKind PictureKind() const { return m_pictureKind; }
  int LoopCount() const { return m_loopCount; }
  // Frames decoded since Start: tells the owner whether a new one came.
  uint32_t FramesDecoded() const { return m_framesDecoded; }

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
  bool IsOpened() const { return m_opened; }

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

  // The playing half (YvmPlayerEngine.cpp).
  int BeginOpen();
  int FinishOpen(int pixelFormat);
  void DecodeAndSignal(void* sound);
  int StartSound();
  int StartLibrarySound();
  // The sound library's stream callbacks (the player is the user data).
  static int StreamInfo(const char* name, uint32_t* bytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
                        void* user);
  static int StreamRead(void* destination, uint32_t count, void* user);
  void ReaderThread();
  void SoundFeederThread();
  void TimerTick();
  bool StartTimer(float framesPerSecond);
  void StopTimer();
  void EndMovie();
  void SignalFrame();
  bool WaitForFrame(int number, CYvmFrame*& frame);
  int DecodePicture(CYvmFrame& frame);
  // The surface and window outputs, and scaled output (YvmPlayerOutput.cpp).
  bool UsesOwnPictures() const {
    return m_outputMode != kYvmOutputMemory || m_scaleTarget != 0 || m_maskCallback != nullptr;
  }
  int PrepareOutput(void* target, int mode);
  bool DecodeOwnPicture(CYvmFrame& frame);
  void OutputPicture(const uint8_t* picture, const uint8_t* mask, int maskLength, int pictureLength);
  bool ComposeOverBackground(const uint8_t* picture, const uint8_t* mask, int maskLength, int pictureLength,
                             uint8_t* output);
  void ScalePicture(const uint8_t* picture, void* destination, int pitch, int rows) const;
  void DisplayThread();
  void PresentOwnPicture();
  void StopDisplay();
  int DecodeSound(CYvmFrame& frame, int number, uint8_t* sound, int soundBytes);
  const uint8_t* FindSoundChunk(CYvmFrame& frame, int& length);
  void FreePictures();
  IYvmSoundOut& SoundOut();
  IYvmFrameTimer& FrameTimer();

  int m_kind = kYvmDiskFile;
  CBigFile* m_archive = nullptr;
  std::FILE* m_file = nullptr;
  int m_handle = -1;
  const uint8_t* m_block = nullptr;
  int64_t m_length = 0;    // bytes of the movie, for every kind of source
  int64_t m_position = 0;  // the next byte to read

  std::atomic<int> m_error{kYvmOk};
  int m_width = 0, m_height = 0, m_frameCount = 0;
  float m_frameRate = 15.0f;
  bool m_soundPresent = false, m_rgbOrder = false;
  int m_trackCount = 1, m_channel = 0, m_pixelFormat = 0;

  std::atomic<bool> m_running{false};  // the movie runs: set by the reader, cleared at its end or by Close
  bool m_loop = false;
  std::atomic<int> m_nextToRead{0}, m_currentFrame{0};
  std::mutex m_ringLock;  // the reader thread fills slots, the decode step empties them
  std::vector<std::unique_ptr<CYvmFrame>> m_ring;

  // Playing.
  bool m_opened = false;
  std::atomic<bool> m_closing{false};
  std::atomic<bool> m_decodeBusy{false};
  std::atomic<int> m_loopCount{0};
  std::atomic<uint32_t> m_framesDecoded{0};  // tells a pacer whether its decode did anything
  int m_outputMode = kYvmOutputMemory;
  uint8_t* m_output = nullptr;
  std::atomic<YvmPictureKind> m_pictureKind{kYvmPictureNone};
  int m_bytesPerPixel = 2;
  std::vector<uint8_t> m_pictureA, m_pictureB;
  bool m_targetIsA = false;
  CIxDecoder m_ix;
  std::unique_ptr<CYvmJpegDecoder> m_jpeg;
  std::unique_ptr<CYvmXvidDecoder> m_xvid;

  std::unique_ptr<plat::CEvent> m_frameEvent;
  std::function<void()> m_frameCallback;
  YvmChunkCallback m_chunkCallback;
  YvmMaskCallback m_maskCallback;
  std::unique_ptr<plat::CSemaphore> m_framesInAdvance;
  std::unique_ptr<plat::CSemaphore> m_freeSoundBuffers;
  std::thread m_reader, m_feeder;

  // Sound: one continuous ADPCM stream, 32 portions ahead of the pictures.
  std::unique_ptr<IYvmSoundOut> m_soundOut;
  std::unique_ptr<IYvmFrameTimer> m_timer;
  bool m_soundOpen = false;
  int m_portionBytes = 0, m_pcmBytesPerFrame = 0, m_sampleRate = 0;
  bool m_stereo = false;
  VktDecoder m_adpcm;
  std::vector<uint8_t> m_savedSound;  // frame 0's sound chunk, for the next pass of a looping movie
  std::vector<std::vector<uint8_t>> m_soundBuffers;
  int m_nextSoundBuffer = 0;
  int m_volume = 100;

  // The sound library's stream.
  CSoundManager* m_soundLibrary = nullptr;
  std::unique_ptr<CSoundManager> m_ownSoundLibrary;
  SoundStream* m_stream = nullptr;
  bool m_soundThroughLibrary = false;

  // The surface and window outputs.
  DirectDrawManager* m_directDraw = nullptr;
  std::unique_ptr<DirectDrawManager> m_ownDirectDraw;
  CSurface* m_surface = nullptr;              // mode 0: the caller's or the library's
  plat::IDisplay* m_display = nullptr;        // mode 1 and the display thread
  CMemorySurface* m_librarySurface = nullptr;  // the library's surface the display thread shows
  std::vector<uint8_t> m_windowPicture;       // mode 1: the picture the display thread shows
  std::vector<uint8_t> m_scratch;             // JPEG and MPEG-4 pictures before conversion
  std::mutex m_outputLock;                    // the decode's output against the display thread
  std::thread m_displayThread;
  int m_scaleTarget = 0;
  int m_outputWidth = 0, m_outputHeight = 0;
  int m_blitX = 0, m_blitY = 0;
  int m_useLibraries = 255;
  bool m_keepDisplayMode = false;

  // The timer of movies without sound.
  std::mutex m_timerLock;
  uint32_t m_timerId = 0;
  std::atomic<bool> m_skipTick{false};
};
