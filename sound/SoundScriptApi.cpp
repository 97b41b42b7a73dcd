/*
 * Gives scripts a set of functions over the core's sound manager. Those that act on a named sound
 * pass through one helper, which tests the arguments, fetches the manager and turns its bool into
 * a script status. The channel volumes are set through the core but read from the sound manager.
 * One macro list pairs each script name with its function and is expanded into the table that the
 * registration call hands to the script system, so a new function needs an entry in that list.
 */
#include "sound/SoundScriptApi.h"

#include <iterator>

#include "core/Core.h"
#include "script/ScriptApi.h"
#include "script/ScriptBinding.h"
#include "sound/SoundManagerEx.h"

namespace {

// Argument tests come first (the name, then the ranges), the core's sound
// manager last; each failure is -1 without a log line.
constexpr int kFailed = -1;

// Scripts see 0 for success and -1 for failure, the reverse of how the manager's bool would read
// as a number.
int Status(bool success) { return success ? 0 : kFailed; }

// Both ends are allowed. Callers test this before casting to unsigned, where -1 would become a
// huge volume.
bool IsVolume(int volume) { return volume >= 0 && volume <= 100; }

// The result may be null, so callers test it. The core itself is taken to exist.
CSoundManagerEx* Sounds() { return GetCore()->GetSoundManager(); }

// Runs act with the sound manager only if there is a name, the caller's own tests held and a
// manager exists. The tests are computed before the call, so act can use its captured arguments
// without repeating them.
template <typename Act>
int WithSound(const char* name, bool argumentsHold, Act act) {
  if (!name || !argumentsHold) return kFailed;
  CSoundManagerEx* sounds = Sounds();
  return sounds ? Status(act(*sounds)) : kFailed;
}

// autoDestroy must be exactly 0 or 1; a 2 fails instead of counting as true. The manager takes
// channel before autoDestroy, the other way round from the script's order.
int CreateSnd(const char* name, const char* file, int autoDestroy, int channel) {
  return WithSound(name, file && (autoDestroy == 0 || autoDestroy == 1), [&](CSoundManagerEx& sounds) {
    return sounds.CreateSound(name, file, channel, autoDestroy == 1, true);
  });
}

int CreateStream(const char* name, const char* file, int autoDestroy, int channel) {
  // A stream accepts channels 0, 1 and 2 only; any other number fails before the manager is asked.
  const bool valid = (autoDestroy == 0 || autoDestroy == 1) && channel >= 0 && channel <= 2;
  return WithSound(name, valid,
                   [&](CSoundManagerEx& sounds) { return sounds.CreateStream(name, file, channel, autoDestroy == 1); });
}

int DestroySnd(const char* name) {
  return WithSound(name, true, [&](CSoundManagerEx& sounds) { return sounds.DestroySound(name); });
}

// -1 is the lowest loop count let through; -2 fails here.
int PlaySnd(const char* name, int loops) {
  return WithSound(name, loops >= -1, [&](CSoundManagerEx& sounds) { return sounds.PlaySound(name, loops, false); });
}

// Only the name and the loop count are tested here; entity and animation go to the manager as
// given.
int PlaySnd3dEntity(const char* name, int loops, const char* entity, const char* animation) {
  return WithSound(name, loops >= -1, [&](CSoundManagerEx& sounds) {
    return sounds.PlaySoundAtEntity(name, loops, entity, animation);
  });
}

int StopSnd(const char* name) {
  return WithSound(name, true, [&](CSoundManagerEx& sounds) { return sounds.StopSound(name); });
}

// Scripts know this function by its identifier, which the table turns into a string, so renaming
// it to match its neighbours would break scripts that call it.
int PauseSound(const char* name) {
  return WithSound(name, true, [&](CSoundManagerEx& sounds) { return sounds.PauseSound(name); });
}

int ResumeSnd(const char* name) {
  return WithSound(name, true, [&](CSoundManagerEx& sounds) { return sounds.ResumeSound(name); });
}

// Both ends of the fade must lie in 0 to 100, so the unsigned casts keep their values. The
// duration is passed on untested.
int FadeInSnd(const char* name, int milliseconds, int from, int to, int loops) {
  return WithSound(name, IsVolume(from) && IsVolume(to) && loops >= -1, [&](CSoundManagerEx& sounds) {
    return sounds.FadeInSound(name, milliseconds, unsigned(from), unsigned(to), loops);
  });
}

int FadeOutSnd(const char* name, int milliseconds, int from, int to) {
  return WithSound(name, IsVolume(from) && IsVolume(to), [&](CSoundManagerEx& sounds) {
    return sounds.FadeOutSound(name, milliseconds, unsigned(from), unsigned(to));
  });
}

int SetVolumeSnd(const char* name, int volume) {
  return WithSound(name, IsVolume(volume),
                   [&](CSoundManagerEx& sounds) { return sounds.SetSoundVolume(name, unsigned(volume)); });
}

// The pan is signed and goes from -100 to 100 inclusive; it reaches the manager without a cast.
int SetPanSnd(const char* name, int pan) {
  return WithSound(name, pan >= -100 && pan <= 100,
                   [&](CSoundManagerEx& sounds) { return sounds.SetSoundPanning(name, pan); });
}

// Returns the manager's number directly and not through Status, because 0 is a valid volume here
// and not a success code.
int GetVolumeSnd(const char* name) {
  CSoundManagerEx* sounds = Sounds();
  return name && sounds ? sounds->GetSoundVolume(name) : kFailed;
}

int GetPanSnd(const char* name) {
  CSoundManagerEx* sounds = Sounds();
  return name && sounds ? sounds->GetSoundPanning(name) : kFailed;
}

// One body for the four channel setters; the core's member function is a template argument, so
// each instance is a plain function that can be bound. A volume of 101 returns -1 and leaves the
// channel as it was.
template <void (CCore::*Set)(float)>
int SetChannelVolume(int volume) {
  if (!IsVolume(volume)) return kFailed;
  (GetCore()->*Set)(float(volume));
  return 0;
}

// The getters return float, so a missing sound manager shows as -1.0.
template <float (CSoundManagerEx::*Get)() const>
float GetChannelVolume() {
  CSoundManagerEx* sounds = Sounds();
  return sounds ? (sounds->*Get)() : float(kFailed);
}

// Each entry gives the name scripts use and then the function behind it. The two may differ, as
// with the channel volumes, whose functions are template instances.
#define SOUND_API(X)                                                    \
  X(CreateSnd, &CreateSnd)                                              \
  X(CreateStream, &CreateStream)                                        \
  X(DestroySnd, &DestroySnd)                                            \
  X(PlaySnd, &PlaySnd)                                                  \
  X(PlaySnd3dEntity, &PlaySnd3dEntity)                                  \
  X(StopSnd, &StopSnd)                                                  \
  X(PauseSound, &PauseSound)                                            \
  X(ResumeSnd, &ResumeSnd)                                              \
  X(FadeInSnd, &FadeInSnd)                                              \
  X(FadeOutSnd, &FadeOutSnd)                                            \
  X(SetVolumeSnd, &SetVolumeSnd)                                        \
  X(SetPanSnd, &SetPanSnd)                                              \
  X(GetVolumeSnd, &GetVolumeSnd)                                        \
  X(GetPanSnd, &GetPanSnd)                                              \
  X(SetVolumeSfx, &SetChannelVolume<&CCore::SetVolumeSfx>)              \
  X(SetVolumeVoice, &SetChannelVolume<&CCore::SetVolumeVoice>)          \
  X(SetVolumeAmbient, &SetChannelVolume<&CCore::SetVolumeAmbient>)      \
  X(SetVolumeSfx3d, &SetChannelVolume<&CCore::SetVolumeSfx3d>)          \
  X(GetVolumeSfx, &GetChannelVolume<&CSoundManagerEx::GetSfxVolume>)     \
  X(GetVolumeVoice, &GetChannelVolume<&CSoundManagerEx::GetVoiceVolume>) \
  X(GetVolumeAmbient, &GetChannelVolume<&CSoundManagerEx::GetAmbientVolume>) \
  X(GetVolumeSfx3d, &GetChannelVolume<&CSoundManagerEx::GetSfx3dVolume>)

// Makes one table row with its trailing comma. X(StopSnd, &StopSnd) becomes {"StopSnd",
// &script_binding::Bind<&StopSnd>}. The function is taken as variadic arguments so that a comma
// inside a template argument list would not split it.
#define SOUND_API_ENTRY(name, ...) {#name, &script_binding::Bind<__VA_ARGS__>},

// Has static storage, so the pointer given to AddScriptApi stays valid while the program runs. The
// count comes from std::size and follows the list by itself.
const ScriptBindingEntry kSoundScriptApi[] = {SOUND_API(SOUND_API_ENTRY)};

}  // namespace

void RegisterSoundScriptApi() { AddScriptApi(kSoundScriptApi, std::size(kSoundScriptApi)); }
