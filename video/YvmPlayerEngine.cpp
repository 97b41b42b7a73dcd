// The playing half of the movie player: opening, the reader and sound-feeder
// threads, the decode step and the pacing.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>

#include "platform/system/DebugOutput.h"
#include "sound/SoundManager.h"
#include "video/DXInfo.h"
#include "video/DirectDrawManager.h"
#include "video/YvmJpegDecoder.h"
#include "video/YvmPlayer.h"
#include "video/YvmXvidDecoder.h"

namespace {

// Every wait of the player's threads ends this often to look at the run and
// close flags, so that a thread whose peer died never blocks for ever.
constexpr uint32_t kPollMs = 20;
// Length in bytes of the header in front of frame 0's sound data. DecodeSound steps over it in the
// chunk and in m_savedSound, so portion offsets are counted from behind it.
constexpr int kVktHeader = 32;

void Pause1ms() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

}  // namespace

bool IsDirectX5OrLater() {
  DXInfo info;
  info.Init(DXInfo::kVersionText);
  const int level = info.GetDirectXVersion();
  info.Shutdown();
  return level > 4;
}

CYvmPlayer::CYvmPlayer() = default;

CYvmPlayer::~CYvmPlayer() { Close(); }

// A wrong version returns before anything changes. Otherwise the current movie is closed and the
// settings go back to their defaults. Libraries passed in are only borrowed; the player makes and
// owns one only when the pointer is null and the matching flag is set.
int CYvmPlayer::Attach(int version, uint32_t flags, CSoundManager* soundLibrary, DirectDrawManager* directDraw) {
  if (version != kYvmLibraryVersion) return kYvmBadVersion;
  Close();
  m_error = kYvmOk;
  m_scaleTarget = 0;
  m_useLibraries = 255;
  m_keepDisplayMode = false;
  m_blitX = m_blitY = 0;
  m_ownSoundLibrary.reset();
  m_soundLibrary = soundLibrary;
  if (m_soundLibrary == nullptr && (flags & kYvmMakeSoundLibrary) != 0) {
    m_ownSoundLibrary = std::make_unique<CSoundManager>();
    m_ownSoundLibrary->Initialize(kSoundLibraryVersion, 0);
    m_soundLibrary = m_ownSoundLibrary.get();
  }
  m_ownDirectDraw.reset();
  m_directDraw = directDraw;
  if (m_directDraw == nullptr && (flags & kYvmMakeDirectDraw) != 0) {
    m_ownDirectDraw = std::make_unique<DirectDrawManager>();
    m_ownDirectDraw->Open(DirectDrawManager::kVersion, false);
    m_directDraw = m_ownDirectDraw.get();
  }
  return kYvmOk;
}

// Close returns at once when another thread is already closing, so the wait for m_closing is what
// ensures that the old movie is really gone before a new one is opened.
int CYvmPlayer::BeginOpen() {
  if (m_running || m_opened) return Fail(kYvmWrongState);
  while (m_closing) std::this_thread::yield();
  Close();
  return kYvmOk;
}

int CYvmPlayer::Open(const char* path, int pixelFormat) {
  if (const int error = BeginOpen()) return error;
  if (!OpenSource(path)) return Fail(kYvmWrongState);
  return FinishOpen(pixelFormat);
}

int CYvmPlayer::Open(const void* block, size_t length, int pixelFormat) {
  if (const int error = BeginOpen()) return error;
  if (!SetSource(kYvmMemoryBlock) || !OpenSource(block, length)) return Fail(kYvmWrongState);
  return FinishOpen(pixelFormat);
}

int CYvmPlayer::FinishOpen(int pixelFormat) {
  m_opened = true;
  if (const int error = ReadHeader(pixelFormat)) {
    Close();
    return Fail(error);
  }
  m_jpeg = std::make_unique<CYvmJpegDecoder>();
  m_xvid = std::make_unique<CYvmXvidDecoder>();
  return m_error;
}

// Sets the output format and allocates both pictures anew, filled with zeros. PrepareOutput calls
// this too, so a start may replace the format chosen at opening. For 640 x 480 at 16 bits each
// picture takes 640 * 480 * 2 = 614400 bytes.
int CYvmPlayer::SetPixelFormat(int format) {
  if (!m_opened) return kYvmWrongState;
  if (format != 15 && format != 16 && format != 32) return kYvmInvalidArgument;
  m_pixelFormat = format;
  m_bytesPerPixel = format == 32 ? 4 : 2;
  m_ix.SetOutputFormat(format == 15 ? ix::Format::Rgb555 : format == 16 ? ix::Format::Rgb565 : ix::Format::Rgb32,
                       m_height, m_width);
  // A scale target is the output width, and the height follows as 4:3: 800 gives 800 * 3 / 4 =
  // 600, and 1024 gives 768.
  m_outputWidth = m_scaleTarget == 0 ? m_width : m_scaleTarget;
  m_outputHeight = m_scaleTarget == 0 ? m_height : m_scaleTarget * 3 / 4;
  FreePictures();
  const size_t bytes = size_t(m_width) * size_t(m_height) * size_t(m_bytesPerPixel);
  if (bytes > kYvmMaxPictureBytes) return Fail(kYvmOutOfMemory);
  try {
    m_pictureB.assign(bytes, 0);
    m_pictureA.assign(bytes, 0);
  } catch (const std::bad_alloc&) {
    FreePictures();
    return Fail(kYvmOutOfMemory);
  }
  // The first picture is decoded into B against A, which was just zeroed, so its reference has a
  // known content.
  m_targetIsA = false;
  return m_error;
}

// Swapping with an empty vector gives the memory back; clear() would keep the capacity.
void CYvmPlayer::FreePictures() {
  std::vector<uint8_t>().swap(m_pictureA);
  std::vector<uint8_t>().swap(m_pictureB);
}

// Returns only once frame 0 is in the ring, because the sound format is taken from that frame.
// Failures of the output, the reader thread or the first read close the movie, so it must be
// opened again before another try.
int CYvmPlayer::Start(void* target, int mode, int ringSize) {
  m_error = kYvmOk;
  // A movie that ended by itself leaves its reader thread joinable until Close joins it, so it
  // cannot be started again before that.
  if (m_running || !m_opened || m_reader.joinable()) return Fail(kYvmReadFailure);
  while (m_closing) std::this_thread::yield();
  if (const int error = PrepareOutput(target, mode)) {
    Fail(error);
    Close();
    return error;
  }
  m_pictureKind = kYvmPictureNone;
  StartReading(ringSize);
  // Counts the free places of the ring and starts with all of them free. The reader takes one
  // before each read, and DecodeFrame gives one back for each finished frame.
  m_framesInAdvance = std::make_unique<plat::CSemaphore>(RingSize(), RingSize());
  m_loopCount = 0;
  m_decodeBusy = false;
  try {
    m_reader = std::thread(&CYvmPlayer::ReaderThread, this);
  } catch (const std::system_error& failure) {
    char text[256];
    std::snprintf(text, sizeof text, "Erreur Thread no %d,%d,%d\n", failure.code().value(), 0, 0);
    plat::OutputDebugText(text);
    Fail(kYvmThreadFailure);
    Close();
    return kYvmThreadFailure;
  }
  while (!HasFrame(0)) {
    if (!m_running || m_closing) {
      // The reader has stopped before delivering frame 0; its error is kept here and returned
      // after the cleanup.
      const int error = m_error;
      Close();
      return error;
    }
    Pause1ms();
  }
  if (m_soundPresent) return StartSound();
  StartTimer(m_frameRate);
  return m_error;
}

// Takes the sound's properties from frame 0. If there is no usable portion or the decoder does not
// open, m_soundPresent is cleared and StartSound falls back to the timer.
bool CYvmPlayer::PrepareSound() {
  CYvmFrame* first = FindFrame(0);
  int length = 0;
  const uint8_t* chunk = first ? FindSoundChunk(*first, length) : nullptr;
  m_portionBytes = chunk ? SoundPortionLength(length) : 0;
  if (m_portionBytes == 0) {
    m_soundPresent = false;
    return false;
  }
  if (AdpcmOpenDecoder(chunk, size_t(length), &m_adpcm) != kAdpcmOk) {
    Fail(kYvmAdpcmFailure);
    m_soundPresent = false;
    m_portionBytes = 0;
    return false;
  }
  m_sampleRate = int(m_adpcm.rate);
  m_stereo = (m_adpcm.stereo & 1) != 0;
  // Each compressed byte becomes two 16-bit samples, that is 4 bytes: a portion of 1000 bytes
  // fills a 4000-byte buffer.
  m_pcmBytesPerFrame = 4 * m_portionBytes;
  return true;
}

// Chooses what paces the movie: the sound library's stream, the player's own sound output with its
// feeder thread, or the timer when there is no sound. Just one of them drives DecodeFrame during
// play.
int CYvmPlayer::StartSound() {
  if (!PrepareSound()) {
    StartTimer(m_frameRate);
    return m_error;
  }
  if (m_soundLibrary != nullptr && m_useLibraries != 0) return StartLibrarySound();
  // Starts at zero because all buffers are filled and queued below. The output's callback releases
  // one for each buffer it has finished, which wakes the feeder. The callback holds a bare
  // pointer, so the output must be closed before this semaphore is destroyed.
  m_freeSoundBuffers = std::make_unique<plat::CSemaphore>(0, kYvmSoundBuffers);
  plat::CSemaphore* freeBuffers = m_freeSoundBuffers.get();
  if (!SoundOut().Open(m_sampleRate, m_stereo, m_pcmBytesPerFrame, kYvmSoundBuffers,
                       [freeBuffers] { freeBuffers->Release(); })) {
    // No sound output: the movie plays silently, paced by the timer.
    m_soundPresent = false;
    Fail(kYvmWaveOutFailure);
    StartTimer(m_frameRate);
    return kYvmWaveOutFailure;
  }
  m_soundOpen = true;
  // A volume set before the start was only stored; with m_soundOpen now true, SetVolume passes it
  // on to the output.
  if (m_volume < 100) SetVolume(m_volume);
  std::vector<uint8_t> first;
  try {
    m_soundBuffers.assign(kYvmSoundBuffers, std::vector<uint8_t>(size_t(m_pcmBytesPerFrame)));
    first.resize(size_t(m_pcmBytesPerFrame) * kYvmSoundBuffers);
  } catch (const std::bad_alloc&) {
    Fail(kYvmOutOfMemory);
    Close();
    return kYvmOutOfMemory;
  }
  // Frame 0 carries the sound of the first 32 display periods.
  DecodeFrame(0, first.data(), int(first.size()));
  for (int i = 0; i < kYvmSoundBuffers; ++i) {
    // Cuts frame 0's long sound into buffers of one display period each, so that every finished
    // buffer later asks for exactly one new frame.
    std::memcpy(m_soundBuffers[size_t(i)].data(), first.data() + size_t(i) * size_t(m_pcmBytesPerFrame),
                size_t(m_pcmBytesPerFrame));
    if (!SoundOut().Write(i, m_soundBuffers[size_t(i)].data())) {
      Fail(kYvmWaveOutFailure);
      break;
    }
  }
  m_nextSoundBuffer = 0;
  try {
    m_feeder = std::thread(&CYvmPlayer::SoundFeederThread, this);
  } catch (const std::system_error&) {
    Fail(kYvmThreadFailure);
    Close();
    return kYvmThreadFailure;
  }
  return m_error;
}

// The stream reads frame 0's 32 portions first (one read of the whole
// ring), then one portion, that is one frame, each time the cursor leaves one.
int CYvmPlayer::StartLibrarySound() {
  constexpr uint32_t kLibraryOpenFlags = 0xC2;
  constexpr uint32_t kStreamFlags = kSoundPlayWithParameters | kSoundStreamLooping | kSoundStreamManagerGeometry;
  // Only a library the player made itself is opened here; one lent by the caller is used in the
  // state it is in.
  if (m_ownSoundLibrary && !m_soundLibrary->IsOpen() &&
      !m_soundLibrary->Open(m_display, m_soundLibrary->GetDevice(0), kLibraryOpenFlags)) {
    plat::OutputDebugText(m_soundLibrary->GetErrorText());
    Fail(kYvmSoundFailure);
    Close();
    return kYvmSoundFailure;
  }
  m_soundLibrary->SetStreamBuffer(kYvmSoundBuffers, m_pcmBytesPerFrame);
  if (!m_soundLibrary->SetPlayParameters(0, m_volume, 0, 0) ||
      !m_soundLibrary->PlayStream("", kStreamFlags, &m_stream, &StreamInfo, &StreamRead,
                                  [](int, int, void*) { return 0; }, [](void*) { return 1; }, this)) {
    m_stream = nullptr;
    Fail(kYvmSoundFailure);
    Close();
    return kYvmSoundFailure;
  }
  m_soundThroughLibrary = true;
  return m_error;
}

// Tells the library the stream's length and format. With 4000 bytes per frame and 100 frames the
// length is 4000 * (100 + 32) = 528000 bytes.
int CYvmPlayer::StreamInfo(const char*, uint32_t* bytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
                           void* user) {
  const auto* player = static_cast<const CYvmPlayer*>(user);
  *bytes = uint32_t(player->m_pcmBytesPerFrame) * uint32_t(player->m_frameCount + kYvmSoundBuffers);
  *rate = uint32_t(player->m_sampleRate);
  *bits = 16;
  *channels = player->m_stereo ? 2 : 1;
  return 1;
}

int CYvmPlayer::StreamRead(void* destination, uint32_t count, void* user) {
  auto* player = static_cast<CYvmPlayer*>(user);
  // DecodeFrame can return without writing any sound, for example when the movie is closing; the
  // zeros then play as silence.
  std::memset(destination, 0, count);
  const int error = player->DecodeFrame(player->m_currentFrame, destination, int(count));
  player->SignalFrame();
  return error == kYvmOk ? 1 : 0;
}

// Tries the chosen channel first, then channel 0, and the other chunk type last. Returns null when
// the frame has none of them.
const uint8_t* CYvmPlayer::FindSoundChunk(CYvmFrame& frame, int& length) {
  if (const uint8_t* chunk = frame.FindChunk("AA", length, m_channel)) return chunk;
  if (const uint8_t* chunk = frame.FindChunk("AA", length, 0)) return chunk;
  return frame.FindChunk("BB", length, 0);
}

// Polls until the reader has delivered the frame. False means that the movie ended or is closing,
// and `frame` is then null.
bool CYvmPlayer::WaitForFrame(int number, CYvmFrame*& frame) {
  while (!(frame = FindFrame(number))) {
    if (m_closing || !m_running) return false;
    Pause1ms();
  }
  return true;
}

// Decodes one frame and moves the movie on by one. Calls do not overlap: a second caller gets
// kYvmOk at once with nothing decoded, so callers compare m_framesDecoded before and after to
// learn whether a frame was made.
int CYvmPlayer::DecodeFrame(int number, void* sound, int soundBytes) {
  if (!m_running || m_decodeBusy.exchange(true)) return kYvmOk;
  // Clears the flag on every way out, early errors included. Close spins on m_decodeBusy and would
  // never finish if a return left it set.
  struct BusyUntilReturn {
    std::atomic<bool>& busy;
    ~BusyUntilReturn() { busy = false; }
  } busy{m_decodeBusy};
  m_error = kYvmOk;
  CYvmFrame* frame = nullptr;
  if (!WaitForFrame(number, frame)) return kYvmOk;
  // An error leaves before the frame is released or m_currentFrame moves, so a failed frame is not
  // counted.
  if (const int error = DecodePicture(*frame)) return error;
  // The timer passes no sound buffer, so this step is skipped for a movie paced by it.
  if (m_soundPresent && m_portionBytes > 0 && sound && soundBytes > 0) {
    if (const int error = DecodeSound(*frame, number, static_cast<uint8_t*>(sound), soundBytes)) return error;
  }
  if (m_chunkCallback) frame->DispatchOtherChunks(m_chunkCallback);
  // A looping movie that fits the ring is read once and kept.
  if (!(m_loop && RingSize() >= m_frameCount)) ReleaseFrame(number);
  // In a looping movie of 100 frames, frame 99 is followed by 0 and the loop count rises. Without
  // looping the number reaches 100, which ends the reader's loop.
  int next = m_currentFrame + 1;
  if (m_loop && next >= m_frameCount) {
    next = 0;
    ++m_loopCount;
  }
  // Counted before the reader can see the last frame done and end the movie.
  ++m_framesDecoded;
  m_currentFrame = next;
  if (m_framesInAdvance) m_framesInAdvance->Release();
  return kYvmOk;
}

// For plain memory output the pixel layout depends on the chunk found, and m_pictureKind tells the
// owner which one was written last. A JPEG or MPEG-4 picture that fails to decode is passed over
// without an error; only a frame with no picture chunk fails.
int CYvmPlayer::DecodePicture(CYvmFrame& frame) {
  if (UsesOwnPictures()) return DecodeOwnPicture(frame) ? kYvmOk : Fail(kYvmNoPicture);
  int length = 0;
  if (const uint8_t* payload = frame.FindChunk("IX", length)) {
    // Only with picture buffers of the player's own format (not format 0).
    if (m_pictureA.empty() || !m_output) return kYvmOk;
    // The two pictures take turns: the one finished last is the reference for the next, so it must
    // stay unchanged until that one is decoded.
    std::vector<uint8_t>& target = m_targetIsA ? m_pictureA : m_pictureB;
    const std::vector<uint8_t>& reference = m_targetIsA ? m_pictureB : m_pictureA;
    m_ix.DecodeFrame(payload, size_t(length), reference.data(), target.data());
    // The output gets a copy, so the owner may draw over it without spoiling the reference of the
    // next frame.
    std::memcpy(m_output, target.data(), target.size());
    m_targetIsA = !m_targetIsA;
    m_pictureKind = kYvmPictureOwnFormat;
  } else if (const uint8_t* payload = frame.FindChunk("JP", length)) {
    if (m_jpeg && m_output && m_jpeg->Decode(payload, size_t(length), m_output, m_width, m_height, m_rgbOrder)) {
      m_pictureKind = kYvmPictureRgb24;
    }
  } else if (const uint8_t* payload = frame.FindChunk("XV", length)) {
    if (m_xvid && m_output && m_xvid->Decode(payload, size_t(length), m_output, m_width, m_height)) {
      m_pictureKind = kYvmPictureArgb32;
    }
  } else {
    return Fail(kYvmNoPicture);
  }
  return kYvmOk;
}

// Frame 0 holds the header and 32 portions, each later frame one portion, so sound runs 31 frames
// ahead of the picture: frame n carries the sound of period n + 31. The splice for looping movies
// below rests on this lead.
int CYvmPlayer::DecodeSound(CYvmFrame& frame, int number, uint8_t* sound, int soundBytes) {
  const int remaining = m_frameCount - number;
  const bool spliced = !m_savedSound.empty();
  const uint8_t* data = nullptr;
  int dataBytes = 0;
  if (spliced && number != 0 && remaining < kYvmSoundBuffers) {
    // The last 31 frames of a looping movie play the start of the next pass
    // from frame 0's saved sound, so the sound runs on without a gap.
    if (remaining == kYvmSoundBuffers - 1 &&
        AdpcmOpenDecoder(m_savedSound.data(), m_savedSound.size(), &m_adpcm) != kAdpcmOk) {
      return Fail(kYvmAdpcmFailure);
    }
    // With 100 frames, frame 69 has 31 remaining and takes portion 0, and frame 99 has 1 remaining
    // and takes portion 30. The decoder is opened afresh at frame 69 because the sound starts over
    // there.
    data = m_savedSound.data() + kVktHeader + size_t(kYvmSoundBuffers - 1 - remaining) * size_t(m_portionBytes);
    dataBytes = m_portionBytes;
  } else {
    int length = 0;
    const uint8_t* chunk = FindSoundChunk(frame, length);
    if (!chunk) {
      // A frame without sound plays as silence and is not an error.
      std::memset(sound, 0, size_t(soundBytes));
      return kYvmOk;
    }
    data = chunk;
    dataBytes = length;
    if (number == 0 && spliced) {
      // From the second pass on, portions 0 to 30 have already been played by the end of the last
      // pass, so frame 0 supplies only portion 31.
      data = m_savedSound.data() + kVktHeader + size_t(kYvmSoundBuffers - 1) * size_t(m_portionBytes);
      dataBytes = m_portionBytes;
    } else if (number == 0) {
      // Kept with its header, because the splice opens the decoder on it again. It is filled in
      // the first pass only, and being non-empty is what marks later passes.
      if (m_loop) m_savedSound.assign(chunk, chunk + length);
      data = chunk + kVktHeader;
      // A chunk shorter than its header counts as empty instead of giving a negative length.
      dataBytes = std::max(0, length - kVktHeader);
    }
  }
  const uint32_t channels = m_stereo ? 2 : 1;
  // Samples per channel, at 2 bytes each: 4000 bytes are 1000 samples in stereo or 2000 in mono.
  const uint32_t wanted = uint32_t(soundBytes) / (2 * channels);
  // Short sound data (the stream's end, or a chunk shorter than its portion)
  // leaves silence where samples are missing, never a read past the chunk.
  std::memset(sound, 0, size_t(soundBytes));
  AdpcmSetDecoderData(m_adpcm, data, size_t(dataBytes));
  int16_t* pcm = reinterpret_cast<int16_t*>(sound);
  uint32_t shortfall = 0;
  if (wanted > 0 && AdpcmDecode(&pcm, &m_adpcm, wanted, &shortfall) != kAdpcmOk) return Fail(kYvmAdpcmFailure);
  return kYvmOk;
}

// Fills the ring until the movie has been shown to its end, a read fails or m_running is cleared.
// It outlives the last read, since the movie ends only when the last frame has been decoded.
void CYvmPlayer::ReaderThread() {
  int error = kYvmOk;
  while (m_currentFrame < m_frameCount && error == kYvmOk && m_running) {
    if (m_nextToRead >= m_frameCount) {
      Pause1ms();
      continue;
    }
    if (!m_framesInAdvance->WaitFor(kPollMs)) continue;
    // The flag may have been cleared during the wait, so it is looked at again before touching the
    // source.
    if (m_running) error = ReadFrame();
    std::this_thread::yield();
  }
  EndMovie();
}

// The exchange lets only one caller end the movie. Setting the event wakes an owner waiting for a
// frame, who then finds the movie no longer running.
void CYvmPlayer::EndMovie() {
  if (m_running.exchange(false) && m_frameEvent) m_frameEvent->Set();
}

// Runs on the thread that decoded the frame, so the callback is called from the feeder, the timer
// or the sound library.
void CYvmPlayer::SignalFrame() {
  if (m_frameEvent) m_frameEvent->Set();
  if (m_frameCallback) m_frameCallback();
}

// Refills one buffer for each one the output has finished. Buffers come back in the order they
// were queued, so a running index is enough to find the free one.
void CYvmPlayer::SoundFeederThread() {
  int error = kYvmOk;
  while (m_running && error == kYvmOk) {
    if (!m_freeSoundBuffers->WaitFor(kPollMs) || !m_running) continue;
    std::vector<uint8_t>& buffer = m_soundBuffers[size_t(m_nextSoundBuffer)];
    const uint32_t decoded = m_framesDecoded;
    error = DecodeFrame(m_currentFrame, buffer.data(), m_pcmBytesPerFrame);
    if (!SoundOut().Write(m_nextSoundBuffer, buffer.data())) error = Fail(kYvmWaveOutFailure);
    m_nextSoundBuffer = (m_nextSoundBuffer + 1) % kYvmSoundBuffers;
    if (error == kYvmOk && m_framesDecoded != decoded) SignalFrame();
  }
  // A feeder that stops on an error ends the movie: nothing would pace the
  // frames any more, and the owner waiting for the next one must learn it.
  if (error != kYvmOk) EndMovie();
}

bool CYvmPlayer::StartTimer(float framesPerSecond) {
  if (framesPerSecond <= 0.0f) return false;
  // Must come before the lock below: StopTimer takes the same mutex, which cannot be locked twice
  // by one thread.
  StopTimer();
  m_skipTick = true;
  // Whole milliseconds, rounded down: 25 frames a second give 40, and 15 give 66.
  const auto period = static_cast<uint32_t>(1000.0 / framesPerSecond);
  std::lock_guard<std::mutex> guard(m_timerLock);
  m_timerId = FrameTimer().Start(period, [this] { TimerTick(); });
  return m_timerId != 0;
}

void CYvmPlayer::StopTimer() {
  std::lock_guard<std::mutex> guard(m_timerLock);
  if (m_timerId != 0) FrameTimer().Stop(m_timerId);
  m_timerId = 0;
}

void CYvmPlayer::TimerTick() {
  if (!m_running) return;
  // The first tick comes one period after the start, when frame 0 is due.
  if (m_skipTick.exchange(false)) return;
  const uint32_t decoded = m_framesDecoded;
  DecodeFrame(m_currentFrame, nullptr, m_pcmBytesPerFrame);
  if (m_framesDecoded != decoded) SignalFrame();
}

// Makes the default output on first use, unless SetPacing supplied one; a null passed there also
// leads to the default.
IYvmSoundOut& CYvmPlayer::SoundOut() {
  if (!m_soundOut) m_soundOut = std::make_unique<CYvmDeviceSoundOut>(MovieAudioDevice());
  return *m_soundOut;
}

IYvmFrameTimer& CYvmPlayer::FrameTimer() {
  if (!m_timer) m_timer = std::make_unique<CYvmSystemTimer>();
  return *m_timer;
}

bool CYvmPlayer::SetPacing(std::unique_ptr<IYvmSoundOut> soundOut, std::unique_ptr<IYvmFrameTimer> timer) {
  if (m_running || m_reader.joinable()) return false;
  m_soundOut = std::move(soundOut);
  m_timer = std::move(timer);
  return true;
}

// Stops everything in a fixed order and can be called in any state. Clearing m_running first makes
// the polling threads leave their loops. A second caller returns at once, possibly before the
// first has finished, which is why opening and starting wait for m_closing.
void CYvmPlayer::Close() {
  m_running = false;
  if (m_closing.exchange(true)) return;  // another close runs
  while (m_decodeBusy) std::this_thread::yield();
  StopDisplay();
  StopTimer();
  // The feeder writes to the sound output, so it is joined before that is closed; the output in
  // turn goes before the semaphore its callback releases.
  if (m_feeder.joinable()) m_feeder.join();
  if (m_soundOpen) SoundOut().Close();
  if (m_stream != nullptr) m_soundLibrary->CloseStream(m_stream);
  m_stream = nullptr;
  m_soundThroughLibrary = false;
  if (m_ownSoundLibrary) m_ownSoundLibrary->Close();
  m_soundOpen = false;
  m_soundPresent = false;
  // The reader uses the semaphore, the ring and the source, so it must be gone before any of them
  // is freed.
  if (m_reader.joinable()) m_reader.join();
  m_framesInAdvance.reset();
  m_freeSoundBuffers.reset();
  StopReading();
  CloseSource();
  std::vector<uint8_t>().swap(m_savedSound);
  std::vector<std::vector<uint8_t>>().swap(m_soundBuffers);
  FreePictures();
  m_jpeg.reset();
  m_xvid.reset();
  m_output = nullptr;
  m_portionBytes = m_pcmBytesPerFrame = 0;
  m_opened = false;
  // Cleared last, because it lets a waiting open or start go ahead.
  m_closing = false;
}

// The player keeps ownership: the pointer is valid until the event is replaced or SetFrameCallback
// removes it. Event and callback exclude each other, and neither can change while the movie runs.
plat::CEvent* CYvmPlayer::CreateFrameEvent() {
  if (m_running) return nullptr;
  m_frameEvent = std::make_unique<plat::CEvent>(false);
  m_frameCallback = nullptr;
  return m_frameEvent.get();
}

bool CYvmPlayer::SetFrameCallback(std::function<void()> callback) {
  if (m_running) return false;
  m_frameCallback = std::move(callback);
  m_frameEvent.reset();
  return true;
}

bool CYvmPlayer::SetChunkCallback(YvmChunkCallback callback) {
  if (m_running) return false;
  m_chunkCallback = std::move(callback);
  return true;
}

// Holding whatever paces the movie is enough: no more frames are decoded, and the reader stops by
// itself once the ring is full.
void CYvmPlayer::Pause() {
  if (!m_running) return;
  if (m_soundThroughLibrary) {
    m_soundLibrary->PauseStream(m_stream);
  } else if (m_soundOpen) {
    SoundOut().Pause();
  } else {
    StopTimer();
  }
}

void CYvmPlayer::Resume() {
  if (!m_running) return;
  if (m_soundThroughLibrary) {
    m_soundLibrary->ResumeStream(m_stream);
  } else if (m_soundOpen) {
    SoundOut().Restart();
  } else {
    StartTimer(m_frameRate);
  }
}

void CYvmPlayer::SetRate(float framesPerSecond) {
  if (m_soundThroughLibrary) {
    // Speed follows the sample rate: a 15-frame movie with 22050 Hz sound set to 30 frames plays
    // at 44100 Hz.
    m_soundLibrary->SetStreamFrequency(m_stream, uint32_t(double(m_sampleRate) * framesPerSecond / m_frameRate));
  } else if (m_soundOpen) {
    const double speed = double(framesPerSecond) / double(m_frameRate);
    // The rate is 16.16 fixed point, where 65536 is normal speed; twice the speed is 131072.
    SoundOut().SetPlaybackRate(uint32_t(speed * 65536.0));
  } else if (framesPerSecond != 0.0f && m_running) {
    StartTimer(framesPerSecond);
  }
}

// Accepts 0 to 99. While sound plays, the value goes straight to the output; otherwise it is
// stored for the next start.
bool CYvmPlayer::SetVolume(int volume) {
  if (volume >= 100 || volume < 0) return false;
  if (m_soundThroughLibrary && m_running) {
    m_soundLibrary->SetStreamVolume(m_stream, volume);
  } else if (m_soundOpen && m_running) {
    // Scales to 16 bits: 50 gives 32750, and 99 gives 64845, which still fits. The same level then
    // goes into the low and high halves, one for each channel.
    const uint32_t level = uint32_t(volume) * 655;
    SoundOut().SetVolume(level | level << 16);
  } else {
    m_volume = volume;
  }
  return true;
}

// False for a movie that is stopped or paced by the timer; the arguments are then left untouched.
bool CYvmPlayer::GetAudioFormat(bool& stereo, int& rate) const {
  if (!(m_soundOpen || m_soundThroughLibrary) || !m_running) return false;
  stereo = m_stereo;
  rate = m_sampleRate;
  return true;
}
