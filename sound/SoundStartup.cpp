/*
 * Starts and stops the engine's sound library and keeps three volume lines beside it. Start-up
 * saves the lines, silences wave-out, prepares the ADPCM decoder, opens the library on its first
 * device and then restores the lines, which brings the sound back. Each line is a number held
 * here; only wave-out is also passed on, as the device's master gain. Failures are logged and
 * returned as false.
 */
#include "sound/SoundStartup.h"

#include <string>

#include "base/Log.h"
#include "core/Core.h"
#include "platform/system/Time.h"
#include "sound/Adpcm.h"
#include "sound/SoundManager.h"

namespace {

constexpr uint32_t kStartupOpenFlags = kSoundOpen3D | kSoundOpenNoCueThread | kSoundOpenCueTimer |
                                       kSoundOpenNoMuteAtMaxDistance;

// The engine's mixer lines, each the 16-bit uniform value a mixer control
// holds (v + v x 256 for a fraction of v / 255).
struct MixerLines {
  // Full volume: the high byte 255 reads back as 1.0.
  unsigned waveOut = 0xFFFF;
  unsigned lineIn = 0xFFFF;
  unsigned compactDisc = 0xFFFF;
};

// Built on first use, so the lines are ready even if another static object's constructor asks for
// them.
MixerLines& Lines() {
  static MixerLines lines;
  return lines;
}

// The setter and the getter both look lines up here, so a component type unknown to this switch
// makes both return false.
unsigned* LineOf(unsigned componentType) {
  switch (componentType) {
    case kMixerLineWaveOut: return &Lines().waveOut;
    case kMixerLineIn: return &Lines().lineIn;
    case kMixerLineCompactDisc: return &Lines().compactDisc;
    default: return nullptr;
  }
}

// Only the high byte counts, as the low byte repeats it: 0x7F7F gives 127 / 255, about 0.498.
float Fraction(unsigned value) { return float(value >> 8) * (1.0f / 255.0f); }

// The wave-out line is what every sound of the engine goes out through.
void ApplyWaveOut() {
  // Without an audio device the value simply stays in the line, which is why the volume has to be
  // applied again once the library is open.
  if (plat::CAudioDevice* device = GetSoundLibrary().GetAudioDevice()) device->SetMasterGain(Fraction(Lines().waveOut));
}

// The volumes found when the process started, put back when it ends.
MixerVolumes& SavedVolumes() {
  static MixerVolumes volumes = [] {
    MixerVolumes saved;
    SaveMixerVolumes(saved);
    return saved;
  }();
  return volumes;
}

// Returns false so that a caller can log and leave in a single statement.
bool Fail(const char* format, const char* text) {
  LogMessage(format, text);
  LogMessage("\n");
  return false;
}

}  // namespace

CSoundManager& GetSoundLibrary() {
  static CSoundManager library;
  return library;
}

bool InitializeSoundLibrary(void* window) {
  MixerVolumes& saved = SavedVolumes();
  // The static copy is filled only on its first use, so it is refreshed here for a later start. It
  // must come before the silencing below, or 0 would be saved as the volume.
  SaveMixerVolumes(saved);
  SetWaveOutVolume(0.0f);
  // Zero means success; for any other result the decoder library supplies the text itself.
  if (const int result = AdpcmInit(kAdpcmCheckNumber); result != 0) {
    char text[256];
    AdpcmGetErrorText(result, text, sizeof text);
    return Fail("Erreur donné par AdpcmInit : %s", text);
  }
  CSoundManager& library = GetSoundLibrary();
  if (!library.Initialize(kSoundLibraryVersion, 0))
    return Fail("Erreur donné par CSoundManager::Initialize : %s", library.GetErrorText());
  SoundDeviceInfo* device = library.GetDevice(0);
  if (!device) return Fail("Erreur donné par CSoundManager::GetDevice(0) : %s", library.GetErrorText());
  uint32_t flags = kStartupOpenFlags;
  std::string mixing;
  // A missing key leaves the flags as they are, as does any value but these two letters.
  if (GetCore()->GetMemoVar("Mixing", mixing) && (mixing == "s" || mixing == "S")) flags |= kSoundOpenSoftwareMixing;
  if (!library.Open(window, device, flags)) return Fail("Erreur donné par CSoundManager::Open :%s", library.GetErrorText());
  // The listener is placed only after Open has succeeded.
  library.ResetListener();
  library.SetListenerOrientationXYZ(0, 0, 1, 0, 1, 0);
  library.SetListenerPositionXYZ(0, 0, 0);
  plat::Sleep(50);
  // Ends the silence on the device that is now open; its result is also the result of the whole
  // start-up.
  return RestoreMixerVolumes(saved);
}

void CloseSoundLibrary() {
  CSoundManager& library = GetSoundLibrary();
  // The caller gets no result, so a failed close shows only in the log.
  if (!library.Close()) Fail("Erreur donné par CSoundManager::Close() : %s", library.GetErrorText());
}

bool SetMixerLineVolume(unsigned componentType, float fraction) {
  unsigned* line = LineOf(componentType);
  // Written as a negated range test so that NaN, which fails every comparison, is refused too.
  if (!line || !(fraction >= 0.0f && fraction <= 1.0f)) return false;
  // Truncates to 8 bits and doubles the byte: 0.5 gives 127, stored as 127 + 127 x 256 = 32639.
  // Reading it back gives about 0.498, not 0.5.
  const auto v = unsigned(fraction * 255.0f);
  *line = v + v * 256;
  if (componentType == kMixerLineWaveOut) ApplyWaveOut();
  return true;
}

bool GetMixerLineVolume(unsigned componentType, float* fraction) {
  const unsigned* line = LineOf(componentType);
  if (!line || !fraction) return false;
  *fraction = Fraction(*line);
  return true;
}

bool SetWaveOutVolume(float fraction) { return SetMixerLineVolume(kMixerLineWaveOut, fraction); }

bool SaveMixerVolumes(MixerVolumes& volumes) {
  return GetMixerLineVolume(kMixerLineWaveOut, &volumes.waveOut) &&
         GetMixerLineVolume(kMixerLineCompactDisc, &volumes.compactDisc) &&
         GetMixerLineVolume(kMixerLineIn, &volumes.lineIn);
}

// Stops at the first value outside 0 to 1, leaving the lines after it unchanged.
bool RestoreMixerVolumes(const MixerVolumes& volumes) {
  return SetMixerLineVolume(kMixerLineWaveOut, volumes.waveOut) &&
         SetMixerLineVolume(kMixerLineCompactDisc, volumes.compactDisc) &&
         SetMixerLineVolume(kMixerLineIn, volumes.lineIn);
}
