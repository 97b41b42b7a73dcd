/*
 * Plays one sound file through the sound library, loaded whole or streamed. Create and
 * CreateStream record the settings, and the format is resolved from the file name when the sound
 * is loaded or a stream starts. Playing hands pan, volume and frequency to the library first, then
 * starts the sound and applies the channel factor. Later calls act on either the stream or the
 * loaded sound, depending on how the object was created. Stop, Pause and Resume change their flags
 * only after the library has agreed.
 */
#include "sound/Sound.h"

#include <cmath>
#include <cstring>

#include "base/Log.h"
#include "core/Core.h"
#include "sound/FastIoProc.h"

namespace {

float g_channelFactors[kSoundChannelCount] = {1.0f, 1.0f, 1.0f, 1.0f};

CFileManager& Files() { return GetCore()->GetFileManager(); }

// The size test comes first, so the pointer to the tail never lies before the start of a short
// name.
bool EndsWithNoCase(const std::string& text, const char* suffix) {
  const size_t length = std::strlen(suffix);
  return text.size() >= length && strncasecmp(text.c_str() + text.size() - length, suffix, length) == 0;
}

}  // namespace

float GetSoundChannelFactor(int channel) {
  // A script may name any channel; one outside the four plays unscaled.
  return channel >= 0 && channel < kSoundChannelCount ? g_channelFactors[channel] : 1.0f;
}

// Only stores the factor: a sound already playing takes it up the next time ApplyVolume runs for
// it.
void SetSoundChannelFactor(int channel, float factor) {
  if (channel >= 0 && channel < kSoundChannelCount) g_channelFactors[channel] = factor;
}

CSound::CSound() { AcquireFastIoProc(Files()); }

CSound::~CSound() {
  // Comes before the procedure is given up, so an open stream is closed while this object still
  // counts as a user of it.
  Release();
  ReleaseFastIoProc();
}

// Touches no file and accepts a null library; Load and StartPlay refuse that later. A null name
// leaves the object as it was.
bool CSound::Store(const char* file, int channel, bool autoDestroy, bool streamed, CSoundManager* library) {
  if (!file) return false;
  m_library = library;
  m_fileName = file;
  m_autoDestroy = autoDestroy;
  m_channel = channel;
  m_streamed = streamed;
  return true;
}

// Without loadNow a missing file still gives true, and the failure shows at the first Load or
// Play.
bool CSound::Create(const char* file, int channel, bool autoDestroy, bool loadNow, CSoundManager* library) {
  return Store(file, channel, autoDestroy, false, library) && (!loadNow || Load());
}

bool CSound::CreateStream(const char* file, int channel, bool autoDestroy, CSoundManager* library) {
  return Store(file, channel, autoDestroy, true, library);
}

int CSound::IsADPCM() const {
  if (EndsWithNoCase(m_fileName, ".wav")) return kSoundFormatWave;
  if (EndsWithNoCase(m_fileName, ".vkt")) return kSoundFormatVkt;
  if (EndsWithNoCase(m_fileName, ".ogg")) return kSoundFormatOgg;
  LogMessage(" Erreur ( CSound \\ IsADPCM ) : extension de son invalide (ni .wav ni .vkt ni.ogg)!\n");
  return kSoundFormatNone;
}

// Needs a name ending in ".wav", which ResolveFormat has checked. If "Sfx\Door.wav" is missing,
// the part after the last slash is "Door.wav", cutting four characters leaves "Door", and the name
// becomes "ogg\Door.ogg". As the name itself is replaced, later calls resolve straight to Ogg.
void CSound::FallBackToOgg() {
  int handle = -1;
  const bool found = Files().Open(handle, m_fileName.c_str(), "rb");
  Files().Close(handle);
  if (found) return;
  const size_t slash = m_fileName.find_last_of("\\/");
  std::string base = slash == std::string::npos ? m_fileName : m_fileName.substr(slash + 1);
  base.resize(base.size() - 4);  // ".wav"
  m_fileName = "ogg\\" + base + ".ogg";
  m_format = kSoundFormatOgg;
}

int CSound::ResolveFormat() {
  m_format = IsADPCM();
  if (m_format == kSoundFormatWave) FallBackToOgg();
  return m_format;
}

bool CSound::Load() {
  if (!m_library || ResolveFormat() == kSoundFormatNone) return false;
  int loaded = 0;
  if (m_format == kSoundFormatWave) {
    // The reader is a local here and in the branches below, so the library must have finished with
    // it when LoadSoundUser returns.
    WaveContext wave(kGameWaveFormatBytes);
    loaded = m_library->LoadSoundUser(m_fileName.c_str(), &m_loadedSound, GameWaveOpen, WaveRead, WaveClose, &wave, 0);
  } else if (m_format == kSoundFormatVkt) {
    VktContext vkt(&Files());
    loaded = m_library->LoadSoundUser(m_fileName.c_str(), &m_loadedSound, VktLoadOpen, VktLoadRead, VktClose, &vkt, 0);
  } else {
    OggContext ogg(&Files());
    loaded = m_library->LoadSoundUser(m_fileName.c_str(), &m_loadedSound, OggOpen, OggRead, OggClose, &ogg, 0);
  }
  if (loaded) m_loaded = true;
  return m_loaded && loaded;
}

bool CSound::Play(int loops, bool endless) { return StartPlay(nullptr, loops, endless); }

bool CSound::Play3D(const Sound3DParams& params, int loops, bool endless) { return StartPlay(&params, loops, endless); }

bool CSound::StartPlay(const Sound3DParams* params, int loops, bool endless) {
  if (m_playing) Stop();
  // Counts the plays left after this one: 3 becomes 2 and 1 becomes 0, while 0 and -1 stay as they
  // are. Only -1 together with endless makes the library loop by itself.
  m_loopsLeft = loops > 0 ? loops - 1 : loops;
  const bool libraryLoops = m_loopsLeft == -1 && endless;
  if (!m_library) return false;
  if (!m_library->SetPlayParameters(m_pan, int32_t(m_volume), uint32_t(m_frequency), 0)) return false;
  const uint32_t flags = kSoundPlayWithParameters | (libraryLoops ? kSoundPlayLoop : 0);
  if (m_streamed) {
    if (!StartStream(params, flags)) return false;
  } else {
    if (!m_loaded && !Load()) return false;
    const int played = params ? m_library->Play3D(&m_loadedSound, params, flags) : m_library->Play2D(&m_loadedSound, flags);
    if (!played) return false;
  }
  m_playing = true;
  // The parameters set before the start carry the plain volume, so the channel factor is applied
  // once there is something playing. A failure here does not undo the play.
  ApplyVolume();
  return true;
}

bool CSound::StartStream(const Sound3DParams* params, uint32_t flags) {
  if (ResolveFormat() == kSoundFormatNone) return false;
  // Callbacks and context must be chosen as a pair, because the callbacks get the context as void*
  // and cast it back to their own type. Assigning a new reader destroys the previous one, so its
  // stream has to be closed by then.
  SoundCallbacks callbacks{};
  void* context = nullptr;
  if (m_format == kSoundFormatWave) {
    m_waveStream = std::make_unique<WaveContext>(kGameWaveFormatBytes);
    callbacks = kGameWaveCallbacks;
    context = m_waveStream.get();
  } else if (m_format == kSoundFormatVkt) {
    m_vktStream = std::make_unique<VktContext>(&Files());
    callbacks = kVktStreamCallbacks;
    context = m_vktStream.get();
  } else {
    m_oggStream = std::make_unique<OggContext>(&Files());
    callbacks = kOggCallbacks;
    context = m_oggStream.get();
  }
  const char* name = m_fileName.c_str();
  const int played =
      params ? m_library->PlayStream3D(name, params, flags, &m_stream, callbacks.open, callbacks.read, callbacks.seek,
                                       callbacks.close, context)
             : m_library->PlayStream(name, flags, &m_stream, callbacks.open, callbacks.read, callbacks.seek,
                                     callbacks.close, context);
  // Keeps Release from closing a stream that never started.
  if (!played) m_stream = nullptr;
  return played != 0;
}

// A sound that isn't playing counts as stopped. If the library refuses, the flags stay set and the
// call can be repeated. A stream is closed as well and opened afresh at the next play, while a
// loaded sound keeps its data.
bool CSound::Stop() {
  if (!m_playing) return true;
  if (m_streamed) {
    if (!m_stream || !m_library->StopStream(m_stream)) return false;
    m_library->CloseStream(m_stream);
    m_stream = nullptr;
  } else if (!m_library->StopSound(&m_loadedSound)) {
    return false;
  }
  m_playing = false;
  m_paused = false;
  return true;
}

bool CSound::Pause() {
  if (m_paused || !m_playing) return false;
  if (!(m_streamed ? m_library->PauseStream(m_stream) : m_library->PauseSound(&m_loadedSound))) return false;
  m_paused = true;
  return true;
}

bool CSound::Resume() {
  // Pause sets this flag only on a playing sound, and Stop and Release clear it, so no separate
  // test of m_playing is needed.
  if (!m_paused) return false;
  if (!(m_streamed ? m_library->ResumeStream(m_stream) : m_library->ResumeSound(&m_loadedSound))) return false;
  m_paused = false;
  return true;
}

bool CSound::Update3D(const Sound3DParams& params) {
  // The parameters are dropped, not kept: the next Play3D brings its own.
  if (!m_playing) return true;
  return (m_streamed ? m_library->SetStream3D(m_stream, &params) : m_library->SetSound3D(&m_loadedSound, &params)) != 0;
}

bool CSound::SetVolume(float volume) {
  // Written as a negated range test so that NaN is refused too.
  if (!(volume >= 0.0f && volume <= 100.0f)) return false;
  m_volume = volume;
  return !m_playing || ApplyVolume() != 0;
}

// Volume 80 with factor 0.5 gives 40, and 100 with factor 1.0 is cut to 99. The clamp is needed
// because factors are stored unchecked; the fraction is dropped.
int CSound::ApplyVolume() {
  float effective = m_volume * GetSoundChannelFactor(m_channel);
  if (effective < 0.0f) effective = 0.0f;
  if (effective > 99.0f) effective = 99.0f;
  const auto volume = int32_t(effective);
  return m_streamed ? m_library->SetStreamVolume(m_stream, volume) : m_library->SetSoundVolume(&m_loadedSound, volume);
}

bool CSound::SetPan(int pan) {
  if (pan < -100 || pan > 100) return false;
  m_pan = pan;
  if (!m_playing) return true;
  return (m_streamed ? m_library->SetStreamPan(m_stream, pan) : m_library->SetSoundPan(&m_loadedSound, pan)) != 0;
}

bool CSound::SetPitch(int semitones) {
  if (semitones < -5 || semitones > 5) return false;
  m_pitch = semitones;
  // A stream has no loaded format: its pitch starts from 0, the file's own rate.
  const double rate = m_loadedSound.desc ? m_loadedSound.desc->format.rate : 0.0;
  // Twelve semitones double the rate. From 22050 Hz, +5 gives 29433 and -5 gives 16518. Working
  // from the loaded rate, not from m_frequency, keeps repeated calls from adding up.
  const double factor = std::pow(2.0, std::abs(semitones) / 12.0);
  m_frequency = int(semitones >= 0 ? rate * factor : rate / factor);
  if (m_playing && !m_streamed) return m_library->SetSoundFrequency(&m_loadedSound, uint32_t(m_frequency)) != 0;
  return true;
}

// A stream reports success without moving. For a loaded sound the time becomes a byte offset: 500
// ms of 16-bit stereo at 22050 Hz is 2 * 2 * 22050 * 0.5 = 44100. The product is taken in double
// because it would pass 32 bits after some seconds of sound.
bool CSound::SetPlayPosition(int milliseconds) {
  if (m_streamed) return true;
  if (!m_library || !m_loadedSound.desc) return false;
  const plat::AudioFormat& format = m_loadedSound.desc->format;
  const auto offset =
      uint32_t(double(format.channels) * (format.bits / 8) * format.rate * milliseconds * 0.001);
  return m_library->SetSoundPosition(&m_loadedSound, offset) != 0;
}

// Asks the library because m_playing stays true after a sound has run out, until Stop or Release
// clears it.
bool CSound::IsLibraryPlaying() {
  if (!m_library) return false;
  return (m_streamed ? m_library->IsStreamPlaying(m_stream) : m_library->IsSoundPlaying(&m_loadedSound)) != 0;
}

// Can be called twice: the first call clears m_library, so the second skips the library. Load and
// Play then fail until Create or CreateStream supplies a library again.
void CSound::Release() {
  if (m_library) {
    if (m_stream) {
      m_library->CloseStream(m_stream);
      m_stream = nullptr;
    } else if (m_loaded) {
      m_library->FreeSound(&m_loadedSound);
    }
  }
  // The readers go only after CloseStream, since the library reads through them while the stream
  // is open.
  m_vktStream.reset();
  m_waveStream.reset();
  m_oggStream.reset();
  m_autoDestroy = true;
  m_loaded = m_playing = m_paused = false;
  m_pan = 0;
  m_volume = 100.0f;
  m_loopsLeft = 0;
  m_library = nullptr;
}
