// 2D and 3D playback, the per-copy settings, the listener and the reverb query.
#include <algorithm>
#include <cmath>

#include "platform/system/Time.h"
#include "sound/SoundManager.h"

namespace {

constexpr uint32_t kSound3DParamsSize = 68;

// The size field marks a block as set up: a null pointer or another size is refused before the
// other fields are used.
bool Valid3D(const Sound3DParams* params) { return params && params->size == kSound3DParamsSize; }

}  // namespace

// Volume 50 under a master of 80 becomes 40 percent, which is then turned into the buffer's level.
// The division drops the fraction, so volume 1 under a master of 50 becomes 0.
int32_t CSoundManager::ScaledVolume(int32_t volume) const {
  // The master volume scales the level itself: a lower master never raises
  // a sound above its own volume (scaling the attenuation would).
  return PercentToVolume(0, 100, volume * m_masterVolume / 100);
}

// Maps -100..100 to a signed level that is the same on both sides apart from its sign. Pan 30
// gives q = 130 and the negated level of 70 percent; pan -30 gives q = 70 and the same level
// without the minus. The centre is exactly 0, and reversed stereo swaps the sides before anything
// else.
int32_t CSoundManager::PanLevel(int32_t pan) const {
  if (m_reverseStereo) pan = -pan;
  const int32_t q = pan + 100;
  if (q > 100) return -PercentToPanLevel(0, 100, 200 - q);
  if (q < 100) return PercentToPanLevel(0, 100, q);
  return 0;
}

// Stores the values unchecked for later plays that carry kSoundPlayWithParameters, and they stay
// until replaced. The ranges are tested when StartInstance applies them.
int CSoundManager::SetPlayParameters(int32_t pan, int32_t volume, uint32_t frequency, uint32_t position) {
  ClearError();
  m_playPan = pan;
  m_playVolume = volume;
  m_playFrequency = frequency;
  m_playPosition = position;
  return 1;
}

// Prepares a copy from the pool and starts it. Bit 0x01 of `keepFlags` leaves the pan as it is and
// bit 0x02 the volume, but stored parameters override both. All settings are made before the
// buffer starts, so nothing is heard with those of the copy's last use.
int CSoundManager::StartInstance(SoundInstance* instance, uint32_t playFlags, uint32_t keepFlags) {
  if (!instance || !instance->buffer) return Fail(kSoundBadArgument, 1);
  // The play flags stay in the instance, where later calls look for the loop and held bits.
  instance->flags |= playFlags;
  const bool stored = (playFlags & kSoundPlayWithParameters) != 0;
  if (stored || !(keepFlags & 0x01)) SetInstancePan(instance, stored ? m_playPan : 0);
  if (stored || !(keepFlags & 0x02)) SetInstanceVolume(instance, stored ? m_playVolume : 100);
  SetInstanceFrequency(instance, stored ? m_playFrequency : 0);
  SetInstancePosition(instance, stored ? m_playPosition : 0);
  // Forgets errors from the setters above: a refused pan or volume does not keep the sound from
  // playing.
  ClearError();
  instance->buffer->Play((playFlags & kSoundPlayLoop) != 0);
  instance->startTime = plat::TimeMilliseconds();
  return 1;
}

int CSoundManager::PlayInstanceOf(LoadedSound* sound, uint32_t type, const Sound3DParams* params, uint32_t playFlags) {
  SoundInstance* instance = GetBufferForSound(sound, type);
  if (!instance) return 0;
  uint32_t keep = 0;
  if (params) {
    // The position is set and committed before the start, so the sound begins in its place.
    SetInstance3D(instance, params);
    CommitListener();
    // In software mode Emulate3D has just written the pan and volume, and StartInstance would
    // reset them to 0 and 100 without these bits.
    if (m_openFlags & kSoundOpenSoftware3D) keep = 0x03;
  }
  if (!StartInstance(instance, playFlags, keep)) return 0;
  // The held variants read the index from here right after the play returns.
  m_lastInstance = IndexOf(instance);
  Debug("Playing DS %s sound buffer at %p. Sound instance=%d", params ? "3D" : "2D",
        static_cast<void*>(instance->buffer.get()), m_lastInstance);
  return 1;
}

int CSoundManager::Play2D(LoadedSound* sound, uint32_t playFlags) {
  ClearError();
  if (!RequireOpen()) return 0;
  if (!sound || sound->size != 96) return Fail(kSoundBadArgument, 1);
  Debug("Playing 2D sound %s", sound->name.c_str());
  return PlayInstanceOf(sound, kSoundBuffer2D, nullptr, playFlags);
}

int CSoundManager::Play3D(LoadedSound* sound, const Sound3DParams* params, uint32_t playFlags) {
  ClearError();
  if (!RequireOpen()) return 0;
  if (!sound || sound->size != 96) return Fail(kSoundBadArgument, 1);
  if (!Valid3D(params)) return Fail(kSoundBadArgument, 2);
  if (!Require3D()) return 0;
  Debug("Playing 3D sound %s", sound->name.c_str());
  // Software 3D plays through an ordinary 2D buffer, marked so that CommitListener can find it and
  // work out its pan and volume again.
  const uint32_t type = (m_openFlags & kSoundOpenSoftware3D) ? kSoundBuffer2D | kSoundBufferEmulated3D : kSoundBuffer3D;
  return PlayInstanceOf(sound, type, params, playFlags);
}

// The held flag travels with the play flags into the instance. A failed play leaves the index at
// 0, which is also a valid index, so the caller must go by the return value.
int CSoundManager::Play2DHeld(LoadedSound* sound, uint32_t playFlags, int32_t* index) {
  if (!index) return ClearError(), Fail(kSoundBadArgument, 3);
  *index = 0;
  if (!Play2D(sound, playFlags | kSoundInstanceHeld)) return 0;
  *index = m_lastInstance;
  return 1;
}

int CSoundManager::Play3DHeld(LoadedSound* sound, const Sound3DParams* params, uint32_t playFlags, int32_t* index) {
  // ClearError normally runs inside Play3D, which this path does not reach, so it is called here
  // before the new error is set.
  if (!index) return ClearError(), Fail(kSoundBadArgument, 4);
  *index = 0;
  if (!Play3D(sound, params, playFlags | kSoundInstanceHeld)) return 0;
  *index = m_lastInstance;
  return 1;
}

int CSoundManager::StopInstance(SoundInstance* instance) {
  if (!instance || !instance->buffer) return Fail(kSoundBadArgument, 1);
  instance->buffer->Stop();
  // A stopped copy must not look paused, or ResumeInstance would start it again.
  instance->flags &= ~kSoundInstancePaused;
  // Ends the poller and empties the cue list, so a later play needs its cues set again.
  if (instance->cuesActive) StopCues(instance);
  return 1;
}

// To the buffer a pause is a plain stop; the flag is what tells ResumeInstance and HeldInstance
// that the sound has not ended.
int CSoundManager::PauseInstance(SoundInstance* instance) {
  if (!instance || !instance->buffer) return Fail(kSoundBadArgument, 1);
  instance->buffer->Stop();
  instance->flags |= kSoundInstancePaused;
  return 1;
}

int CSoundManager::ResumeInstance(SoundInstance* instance) {
  if (!instance || !instance->buffer) return Fail(kSoundBadArgument, 1);
  if (!(instance->flags & kSoundInstancePaused)) return Fail(kSoundResumeFailed, 0);
  // A stream is restarted looping even when it was not played with kSoundPlayLoop.
  instance->buffer->Play((instance->flags & (kSoundPlayLoop | kSoundInstanceStream)) != 0);
  instance->flags &= ~kSoundInstancePaused;
  return 1;
}

// Takes the sound's own volume from 0 to 100; the master volume is worked in by ScaledVolume, so
// callers must not apply it themselves.
int CSoundManager::SetInstanceVolume(SoundInstance* instance, int32_t volume) {
  if (!instance || !instance->buffer) return Fail(kSoundBadArgument, 1);
  if (volume < 0 || volume > 100) return Fail(kSoundBadArgument, 2);
  // The `||` gives 1 when the buffer accepts the level and otherwise the result of Fail, which
  // records the error.
  return instance->buffer->SetVolume(ScaledVolume(volume)) || Fail(kSoundSetVolumeFailed);
}

int CSoundManager::SetInstancePan(SoundInstance* instance, int32_t pan) {
  if (!instance || !instance->buffer) return Fail(kSoundBadArgument, 1);
  if (pan < -100 || pan > 100) return Fail(kSoundBadArgument, 2);
  return instance->buffer->SetPan(PanLevel(pan)) || Fail(kSoundSetPanFailed);
}

int CSoundManager::SetInstanceFrequency(SoundInstance* instance, uint32_t hertz) {
  if (!instance || !instance->buffer) return Fail(kSoundBadArgument, 1);
  // 0 is passed on unclamped, because StartInstance uses it when there is no stored frequency to
  // apply.
  if (hertz != 0) hertz = std::clamp(hertz, plat::AudioFormat::kMinRate, plat::AudioFormat::kMaxRate);
  instance->buffer->SetFrequency(hertz);
  return 1;
}

int CSoundManager::SetInstancePosition(SoundInstance* instance, uint32_t offset) {
  if (!instance || !instance->buffer) return Fail(kSoundBadArgument, 1);
  // The length comes from the sound's description where there is one, otherwise from the buffer
  // itself.
  const uint32_t bytes =
      instance->sound && instance->sound->desc ? instance->sound->desc->bytes : instance->buffer->GetBytes();
  // Offset 5000 in a sound of 4000 bytes becomes 3999. The test for 0 keeps `bytes - 1` from
  // wrapping round to a huge offset.
  if (offset > bytes && bytes > 0) offset = bytes - 1;
  return instance->buffer->SetCurrentPosition(offset) || Fail(kSoundSetPositionFailed);
}

int CSoundManager::GetInstancePosition(SoundInstance* instance, uint32_t* position) {
  if (!instance || !instance->buffer) return Fail(kSoundBadArgument, 1);
  if (!position) return Fail(kSoundBadArgument, 2);
  uint32_t write = 0;
  instance->buffer->GetCurrentPosition(position, &write);
  return 1;
}

int CSoundManager::SetInstance3D(SoundInstance* instance, const Sound3DParams* params) {
  if (!instance || !instance->buffer) return Fail(kSoundBadArgument, 1);
  if (!Valid3D(params)) return Fail(kSoundBadArgument, 2);
  if (m_openFlags & kSoundOpenSoftware3D) {
    // The instance keeps its own copy of the parameters, because CommitListener works out the pan
    // and volume from them again whenever it runs.
    instance->params3D = *params;
    Emulate3D(instance);
    return 1;
  }
  return instance->buffer->Set3DParams(params->buffer);
}

int CSoundManager::SetReverbMix(SoundInstance* instance, float) {
  // No property set on any buffer: the reverb mix is never settable.
  if (!instance) return Fail(kSoundBadArgument, 1);
  return 0;
}

int CSoundManager::GetBufferFormat(SoundInstance* instance, SoundBufferFormat* format) {
  if (!instance || !instance->buffer) return Fail(kSoundBadArgument, 1);
  if (!format) return Fail(kSoundBadArgument, 2);
  format->format = instance->buffer->GetFormat();
  format->capsSize = 20;
  format->capsFlags = instance->has3DBuffer ? 0x10 : 0;
  format->capsBytes = instance->buffer->GetBytes();
  return 1;
}

// Runs one operation on each copy of a sound that has a buffer, and stops at the first that fails,
// so the copies after it stay as they were. A sound without such copies succeeds with nothing
// done.
template <class Operation>
int CSoundManager::ForEachInstance(LoadedSound* sound, Operation operation) {
  ClearError();
  if (!RequireOpen()) return 0;
  if (!sound || sound->size != 96) return Fail(kSoundBadArgument, 1);
  // Walks a copy of the list, so that an operation that changes the sound's own list cannot upset
  // the loop.
  const std::vector<int32_t> indexes = sound->instances;
  for (const int32_t index : indexes) {
    SoundInstance* instance = GetInstance(index);
    if (instance && instance->buffer && !operation(instance)) return 0;
  }
  return 1;
}

int CSoundManager::StopSound(LoadedSound* sound) {
  return ForEachInstance(sound, [this](SoundInstance* i) { return StopInstance(i); });
}
int CSoundManager::PauseSound(LoadedSound* sound) {
  return ForEachInstance(sound, [this](SoundInstance* i) { return PauseInstance(i); });
}
int CSoundManager::ResumeSound(LoadedSound* sound) {
  return ForEachInstance(sound, [this](SoundInstance* i) { return ResumeInstance(i); });
}
int CSoundManager::SetSoundVolume(LoadedSound* sound, int32_t volume) {
  // Tested here as well as per copy, so that a bad volume is refused even when the sound has no
  // copy to apply it to.
  if (volume < 0 || volume > 100) return ClearError(), Fail(kSoundBadArgument, 2);
  return ForEachInstance(sound, [this, volume](SoundInstance* i) { return SetInstanceVolume(i, volume); });
}
int CSoundManager::SetSoundPan(LoadedSound* sound, int32_t pan) {
  return ForEachInstance(sound, [this, pan](SoundInstance* i) { return SetInstancePan(i, pan); });
}
int CSoundManager::SetSoundFrequency(LoadedSound* sound, uint32_t hertz) {
  return ForEachInstance(sound, [this, hertz](SoundInstance* i) { return SetInstanceFrequency(i, hertz); });
}
int CSoundManager::SetSoundPosition(LoadedSound* sound, uint32_t offset) {
  return ForEachInstance(sound, [this, offset](SoundInstance* i) { return SetInstancePosition(i, offset); });
}
// The operation reports success each time so that the loop is not cut short, and once one copy is
// found playing the others are no longer asked. A bad argument also gives 0, with the error set.
int CSoundManager::IsSoundPlaying(LoadedSound* sound) {
  bool playing = false;
  ForEachInstance(sound, [this, &playing](SoundInstance* i) {
    playing = playing || IsInstancePlaying(i);
    return true;
  });
  return playing;
}
int CSoundManager::SetSound3D(LoadedSound* sound, const Sound3DParams* params) {
  // A copy without 3D ends the loop with a failure. The parameters are checked per copy, inside
  // SetInstance3D.
  return ForEachInstance(sound,
                         [this, params](SoundInstance* i) { return HasInstance3D(i) ? SetInstance3D(i, params) : 0; });
}
int CSoundManager::SetSoundReverbMix(LoadedSound* sound, float mix) {
  return ForEachInstance(sound, [this, mix](SoundInstance* i) { return SetReverbMix(i, mix); });
}

// A held instance that has stopped is given back to the pool on the first
// operation that finds it stopped, unless the caller keeps held instances.
SoundInstance* CSoundManager::HeldInstance(int index) {
  // Common entry of the calls that take an index: returns the copy while it plays, is paused or is
  // kept by the open flag. After a null result the caller must not go on using the index.
  ClearError();
  if (!RequireOpen()) return nullptr;
  if (index < 0 || index >= GetInstanceCount()) return Fail(kSoundBadArgument, 1), nullptr;
  SoundInstance* instance = GetInstance(index);
  if (!instance || !instance->buffer) return nullptr;
  // The pause flag is tested before IsInstanceFree because a paused buffer is stopped too and
  // could be taken for one that has ended.
  if ((m_openFlags & kSoundOpenKeepHeld) || (instance->flags & kSoundInstancePaused) || !IsInstanceFree(instance))
    return instance;
  FreeInstance(index);
  // Set after the free, so that this is the error the caller finds.
  Fail(kSoundInstanceUnavailable);
  return nullptr;
}

int CSoundManager::StopHeldInstance(int index) {
  SoundInstance* instance = HeldInstance(index);
  if (!instance || !StopInstance(instance)) return 0;
  // After a successful stop the index no longer belongs to the caller, unless the library was
  // opened to keep held instances.
  if (!(m_openFlags & kSoundOpenKeepHeld)) FreeInstance(index);
  return 1;
}
int CSoundManager::PauseHeldInstance(int index) {
  SoundInstance* instance = HeldInstance(index);
  return instance && PauseInstance(instance);
}
int CSoundManager::ResumeHeldInstance(int index) {
  SoundInstance* instance = HeldInstance(index);
  return instance && ResumeInstance(instance);
}
int CSoundManager::SetHeldInstanceVolume(int index, int32_t volume) {
  SoundInstance* instance = HeldInstance(index);
  return instance && SetInstanceVolume(instance, volume);
}
int CSoundManager::SetHeldInstancePan(int index, int32_t pan) {
  SoundInstance* instance = HeldInstance(index);
  return instance && SetInstancePan(instance, pan);
}
int CSoundManager::SetHeldInstanceFrequency(int index, uint32_t hertz) {
  SoundInstance* instance = HeldInstance(index);
  return instance && SetInstanceFrequency(instance, hertz);
}
int CSoundManager::SetHeldInstancePosition(int index, uint32_t offset) {
  SoundInstance* instance = HeldInstance(index);
  return instance && SetInstancePosition(instance, offset);
}
int CSoundManager::GetHeldInstancePosition(int index, uint32_t* position) {
  SoundInstance* instance = HeldInstance(index);
  return instance && GetInstancePosition(instance, position);
}
int CSoundManager::IsHeldInstancePlaying(int index) {
  // Asking is enough to give an ended copy back to the pool. The instance is fetched again only
  // when HeldInstance has just confirmed it, so a freed index is not looked up.
  return HeldInstance(index) && IsInstancePlaying(GetInstance(index));
}
int CSoundManager::SetHeldInstance3D(int index, const Sound3DParams* params) {
  SoundInstance* instance = HeldInstance(index);
  return instance && HasInstance3D(instance) && SetInstance3D(instance, params);
}
int CSoundManager::SetHeldInstanceReverbMix(int index, float mix) {
  SoundInstance* instance = HeldInstance(index);
  return instance && SetReverbMix(instance, mix);
}
int CSoundManager::GetHeldInstanceFormat(int index, SoundBufferFormat* format) {
  SoundInstance* instance = HeldInstance(index);
  return instance && GetBufferFormat(instance, format);
}

int CSoundManager::Init3DParams(Sound3DParams* params) {
  ClearError();
  if (!params) return Fail(kSoundBadArgument, 1);
  *params = Sound3DParams{};
  // Replaces the structure's default axis: the zero vector gives the cone no direction.
  params->buffer.coneOrientation = {0, 0, 0};
  return 1;
}

// Leaves the null check to Init3DParams, then points the cone along +x with both angles at 0.
// Set3DConeAngles has to open it afterwards.
int CSoundManager::Init3DParamsDirected(Sound3DParams* params) {
  if (!Init3DParams(params)) return 0;
  params->buffer.insideConeAngle = 0;
  params->buffer.outsideConeAngle = 0;
  params->buffer.coneOrientation = {1, 0, 0};
  return 1;
}

// Body shared by the parameter setters. They change the caller's block alone; a copy that is
// already playing hears nothing until the block goes through SetInstance3D. A statement with
// several parts stands in parentheses so that its commas do not split the macro's arguments.
#define SOUND_3D_SETTER(Name, Arguments, Statement)          \
  int CSoundManager::Name Arguments {                        \
    ClearError();                                            \
    if (!Valid3D(params)) return Fail(kSoundBadArgument, 1); \
    Statement;                                               \
    return 1;                                                \
  }

// Of the two setters for the volume outside the cone, the first converts a percentage and the
// second stores a ready level as given. Orientation, position and velocity pass through
// ApplyConverter after being stored, as the listener's vectors do, so both must keep using it to
// stay comparable.
SOUND_3D_SETTER(Set3DConeAngles, (Sound3DParams * params, uint32_t inside, uint32_t outside),
                (params->buffer.insideConeAngle = inside, params->buffer.outsideConeAngle = outside))
SOUND_3D_SETTER(Set3DConeOutsideVolume, (Sound3DParams * params, int32_t percent),
                params->buffer.coneOutsideVolume = PercentToVolume(0, 100, percent))
SOUND_3D_SETTER(Set3DConeOutsideLevel, (Sound3DParams * params, int32_t level),
                params->buffer.coneOutsideVolume = level)
SOUND_3D_SETTER(Set3DMinDistance, (Sound3DParams * params, float distance), params->buffer.minDistance = distance)
SOUND_3D_SETTER(Set3DMaxDistance, (Sound3DParams * params, float distance), params->buffer.maxDistance = distance)
SOUND_3D_SETTER(Set3DMode, (Sound3DParams * params, uint32_t mode), params->buffer.mode = mode)
SOUND_3D_SETTER(Set3DConeOrientation, (Sound3DParams * params, float x, float y, float z),
                (params->buffer.coneOrientation = {x, y, z}, ApplyConverter(&params->buffer.coneOrientation)))
SOUND_3D_SETTER(Set3DPosition, (Sound3DParams * params, float x, float y, float z),
                (params->buffer.position = {x, y, z}, ApplyConverter(&params->buffer.position)))
SOUND_3D_SETTER(Set3DVelocity, (Sound3DParams * params, float x, float y, float z),
                (params->buffer.velocity = {x, y, z}, ApplyConverter(&params->buffer.velocity)))
#undef SOUND_3D_SETTER

int CSoundManager::Set3DConeOrientationVector(Sound3DParams* params, const plat::AudioVector* v) {
  // A null vector is argument 2; the parameter block is checked by the setter this calls.
  return v ? Set3DConeOrientation(params, v->x, v->y, v->z) : (ClearError(), Fail(kSoundBadArgument, 2));
}
int CSoundManager::Set3DPositionVector(Sound3DParams* params, const plat::AudioVector* v) {
  return v ? Set3DPosition(params, v->x, v->y, v->z) : (ClearError(), Fail(kSoundBadArgument, 2));
}
int CSoundManager::Set3DVelocityVector(Sound3DParams* params, const plat::AudioVector* v) {
  return v ? Set3DVelocity(params, v->x, v->y, v->z) : (ClearError(), Fail(kSoundBadArgument, 2));
}

// Puts listener and reverb back to their defaults and marks both as changed. Nothing is sent to
// the device here; that waits for CommitListener.
int CSoundManager::ResetListener() {
  m_listener = plat::AudioListenerParams{};
  m_reverb = SoundReverbProperties{};
  m_listenerPending = true;
  m_reverbPending = true;
  return 1;
}

// Every listener setter: 3D mode and a listener, then the change waits for
// the commit.
#define SOUND_LISTENER_SETTER(Name, Arguments, Statement) \
  int CSoundManager::Name Arguments {                     \
    ClearError();                                         \
    if (!Require3D()) return 0;                           \
    if (!m_hasListener) return Fail(kSoundNoListener);    \
    Statement;                                            \
    m_listenerPending = true;                             \
    return 1;                                             \
  }

// The vectors are converted once, on the way in, so m_listener holds converted values. In software
// mode the position and the front axis are all that Emulate3D reads from it; velocity, top and the
// three factors have no effect there.
SOUND_LISTENER_SETTER(SetListenerPositionXYZ, (float x, float y, float z),
                      (m_listener.position = {x, y, z}, ApplyConverter(&m_listener.position)))
SOUND_LISTENER_SETTER(SetListenerVelocityXYZ, (float x, float y, float z),
                      (m_listener.velocity = {x, y, z}, ApplyConverter(&m_listener.velocity)))
SOUND_LISTENER_SETTER(SetListenerOrientationXYZ, (float fx, float fy, float fz, float tx, float ty, float tz),
                      (m_listener.front = {fx, fy, fz}, m_listener.top = {tx, ty, tz},
                       ApplyConverter(&m_listener.front), ApplyConverter(&m_listener.top)))
SOUND_LISTENER_SETTER(SetDistanceFactor, (float factor), m_listener.distanceFactor = factor)
SOUND_LISTENER_SETTER(SetRolloffFactor, (float factor), m_listener.rolloffFactor = factor)
SOUND_LISTENER_SETTER(SetDopplerFactor, (float factor), m_listener.dopplerFactor = factor)
#undef SOUND_LISTENER_SETTER

int CSoundManager::SetListenerPosition(const plat::AudioVector* v) {
  return v ? SetListenerPositionXYZ(v->x, v->y, v->z) : (ClearError(), Fail(kSoundBadArgument, 1));
}
int CSoundManager::SetListenerVelocity(const plat::AudioVector* v) {
  return v ? SetListenerVelocityXYZ(v->x, v->y, v->z) : (ClearError(), Fail(kSoundBadArgument, 1));
}
int CSoundManager::SetListenerOrientation(const plat::AudioVector* front, const plat::AudioVector* top) {
  ClearError();
  // The two pointers are tested apart so that the error number tells which one was null.
  if (!front) return Fail(kSoundBadArgument, 1);
  if (!top) return Fail(kSoundBadArgument, 2);
  return SetListenerOrientationXYZ(front->x, front->y, front->z, top->x, top->y, top->z);
}

int CSoundManager::CommitListener() {
  ClearError();
  if (!Require3D()) return 0;
  if (!m_hasListener) return Fail(kSoundNoListener);
  if (m_openFlags & kSoundOpenSoftware3D) {
    // No device listener is used in software mode. The pan and volume of each emulated copy are
    // worked out again on every commit, whether or not the listener has changed, which also picks
    // up new source parameters.
    for (const auto& instance : m_instances) {
      if (instance && instance->buffer && (instance->flags & kSoundInstanceEmulated3D)) Emulate3D(instance.get());
    }
    return 1;
  }
  // Several setters in a row cost one device call, and a commit with no change costs none.
  if (m_listenerPending) {
    m_device->SetListener(m_listener);
    m_listenerPending = false;
  }
  // No buffer has a reverb property set: a pending reverb stays pending.
  return 1;
}

// Replaces the whole set at once. An open library is enough here, while the listener setters also
// demand 3D mode and a listener.
int CSoundManager::SetReverbProperties(const SoundReverbProperties* properties) {
  ClearError();
  if (!RequireOpen()) return 0;
  if (!properties) return Fail(kSoundBadArgument, 1);
  m_reverb = *properties;
  m_reverbPending = true;
  return 1;
}

// Changes one member and leaves the others as they were last set.
#define SOUND_REVERB_SETTER(Name, Type, Member) \
  int CSoundManager::Name(Type value) {         \
    ClearError();                               \
    if (!RequireOpen()) return 0;               \
    m_reverb.Member = value;                    \
    m_reverbPending = true;                     \
    return 1;                                   \
  }
SOUND_REVERB_SETTER(SetReverbEnvironment, uint32_t, environment)
SOUND_REVERB_SETTER(SetReverbVolume, float, volume)
SOUND_REVERB_SETTER(SetReverbDecayTime, float, decayTime)
SOUND_REVERB_SETTER(SetReverbDamping, float, damping)
#undef SOUND_REVERB_SETTER

// Run on the first 3D buffer: the device has no reverb property sets.
void CSoundManager::QueryEaxSupport() { m_eaxState = 0; }

// Bit 0 gives -1 whatever the other bits hold; otherwise the result counts bits 1 and 2, so a
// state of 2 or 4 gives 1 and a state of 6 gives 2. After QueryEaxSupport the state is 0 and so is
// the answer.
int CSoundManager::GetEaxSupport() const {
  if (m_eaxState & 1) return -1;
  return ((m_eaxState >> 1) & 1) + ((m_eaxState >> 2) & 1);
}

// Stands in for 3D hardware: from the source's place relative to the listener it works out one
// volume and one pan for a 2D buffer. It overwrites what was set on the copy before, so a volume
// given to a software 3D copy lasts until the next commit.
void CSoundManager::Emulate3D(SoundInstance* instance) {
  const plat::Audio3DBufferParams& source = instance->params3D.buffer;
  const plat::AudioVector d{source.position.x - m_listener.position.x, source.position.y - m_listener.position.y,
                            source.position.z - m_listener.position.z};
  double dist = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
  double fx = m_listener.front.x;
  const double fz = m_listener.front.z;
  // A front axis that is zero or points straight up or down has no horizontal direction. Taking +x
  // keeps `n` above 0 for the divisions below.
  if (fx == 0 && fz == 0) fx = 1;
  const double n = std::sqrt(fx * fx + fz * fz);
  // Signed distance of the source from the listener's line of sight, seen from above. With front
  // (0, 0, 1) and the source at (3, 0, 4) from the listener it is -3; the distance is 5, so the
  // pan below becomes -3 / 5 * -100 = 60.
  const double side = (fx * d.z - fz * d.x) / n;
  // A source exactly at the listener would divide by zero. `side` is 0 in that case, so the sound
  // comes out centred.
  if (dist == 0) dist = 0.00005;
  // Positive when the source lies behind the listener; in the example above it is -4 / 5 = -0.8,
  // so the source is in front.
  const double behind = (fx * -d.x + fz * -d.z) / (n * dist);
  double volume = 0;
  // With distances 2 and 50, a source at 1 plays at 100, at 8 it plays at 200 / 8 = 25, and from
  // 50 on it stays at 200 / 50 = 4 instead of fading to silence. A maximum of 0 gives silence from
  // the minimum distance on.
  if (dist < source.minDistance) {
    volume = 100;
  } else if (dist < source.maxDistance) {
    volume = source.minDistance * 100 / dist;
  } else if (source.maxDistance != 0) {
    volume = source.minDistance * 100 / source.maxDistance;
  }
  // Sources mirrored in front and behind get the same pan, so a slight drop tells them apart: 25
  // becomes 23.75 and is cut to 23.
  if (behind > 0) volume *= 0.95;
  SetInstanceVolume(instance, int32_t(volume));
  // `side` cannot be longer than `dist`, so the pan stays within the -100 to 100 that
  // SetInstancePan accepts.
  SetInstancePan(instance, int32_t(side / dist * -100));
}
