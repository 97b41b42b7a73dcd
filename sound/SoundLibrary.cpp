/*
 * Forwards calls made through plain functions to a CSoundManager object: almost every function
 * here calls the manager method of the matching name through the pointer it is given. This layer
 * keeps no state of its own, so whatever carries over from one call to the next lives in the
 * manager or in the sounds, instances and streams passed in. A manager starts in SoundLibCreate
 * and ends in SoundLibDestroy, and the pointer must stay valid for the calls in between. Two
 * functions near the end do the work themselves: FillStreamFromInfo assigns fields from one
 * structure to another, and SoundLibGetInstanceBuffer reads the instance directly.
 */
#include "sound/SoundLibrary.h"

#include <new>

// The nothrow form of new returns a null pointer when the allocation fails instead of throwing
// std::bad_alloc. Callers must test the result before using it, because the forwarding functions
// below call through the pointer without a check. The object belongs to the caller until it is
// given to SoundLibDestroy.
CSoundManager* SoundLibCreate() { return new (std::nothrow) CSoundManager; }

// Pairs with the new in SoundLibCreate, so a manager may come here only once. Closing an open
// library is left to the CSoundManager destructor, as nothing but the delete runs here. Afterwards
// the pointer dangles and must not reach another function of this layer.
void SoundLibDestroy(CSoundManager* manager) { delete manager; }

// Calls Initialize with one argument, while the next function passes two. Whether the shorter call
// picks an overload or a default argument is settled in the class, so a change there can alter
// what this entry does without an edit here.
int SoundLibInitialize(CSoundManager* manager, int32_t headerVersion) { return manager->Initialize(headerVersion); }
int SoundLibInitializeChecked(CSoundManager* manager, int32_t headerVersion, int checkVersion) {
  return manager->Initialize(headerVersion, checkVersion);
}
// The window is an untyped pointer, so the compiler accepts any object pointer in its place. The
// manager receives it as it is, with no conversion in this layer.
int SoundLibOpen(CSoundManager* manager, void* window, SoundDeviceInfo* device, uint32_t flags) {
  return manager->Open(window, device, flags);
}
// Closes the library but does not free the manager, which still exists afterwards. SoundLibDestroy
// is still needed to release its memory.
int SoundLibClose(CSoundManager* manager) { return manager->Close(); }
void* SoundLibGetWindow(CSoundManager* manager) { return manager->GetWindow(); }
void SoundLibSetDebugOutput(CSoundManager* manager, bool on) { manager->SetDebugOutput(on); }
const char* SoundLibGetVersionText(CSoundManager* manager) { return manager->GetVersionText(); }
int32_t SoundLibGetLastError(CSoundManager* manager) { return manager->GetLastError(); }
// The code and the detail come from the caller, so this can be asked about an error value that was
// stored earlier.
const char* SoundLibGetErrorString(CSoundManager* manager, int32_t code, uint32_t detail) {
  return manager->GetErrorString(code, detail);
}
// Takes neither a code nor a detail, so the text can depend only on what the manager itself holds
// at the time of the call.
const char* SoundLibGetErrorText(CSoundManager* manager) { return manager->GetErrorText(); }
int SoundLibGetSpeakerConfig(CSoundManager* manager, uint32_t* config) { return manager->GetSpeakerConfig(config); }
int SoundLibSetCooperativeLevel(CSoundManager* manager, void* window, int32_t level) {
  return manager->SetCooperativeLevel(window, level);
}
// Three uint32_t values stand in a row, so swapped arguments compile without complaint. The order
// is rate, bits, channels, the same as in SoundOpenCallback: 16-bit stereo at 44100 Hz is 44100,
// 16, 2 and not 44100, 2, 16.
int SoundLibSetPrimaryFormat(CSoundManager* manager, uint32_t rate, uint32_t bits, uint32_t channels) {
  return manager->SetPrimaryFormat(rate, bits, channels);
}
int SoundLibSetCoordinateSystem(CSoundManager* manager, int32_t kind, SoundCoordinateConverter converter) {
  return manager->SetCoordinateSystem(kind, converter);
}
void SoundLibSetReverseStereo(CSoundManager* manager, bool on) { manager->SetReverseStereo(on); }
void SoundLibSetTimerTick(CSoundManager* manager, uint32_t milliseconds) { manager->SetTimerTick(milliseconds); }
int SoundLibGetDeviceCount(CSoundManager* manager) { return manager->GetDeviceCount(); }
SoundDeviceInfo* SoundLibGetDevice(CSoundManager* manager, int index) { return manager->GetDevice(index); }
int SoundLibGetDeviceCaps(CSoundManager* manager, SoundDeviceInfo* device, SoundDeviceCaps* caps) {
  return manager->GetDeviceCaps(device, caps);
}
int SoundLibGetEaxSupport(CSoundManager* manager) { return manager->GetEaxSupport(); }
int SoundLibSetBigFile(CSoundManager* manager, CBigFile* archive) { return manager->SetBigFile(archive); }
// Takes open, read and close callbacks but no seek, since seeking serves streams only. The user
// pointer is the context those callbacks receive as their last argument, so what it points to must
// live for as long as they can still be called with it.
int SoundLibLoadSoundUser(CSoundManager* manager, const char* name, LoadedSound* sound, SoundOpenCallback open,
                          SoundReadCallback read, SoundCloseCallback close, void* user, uint32_t flags) {
  return manager->LoadSoundUser(name, sound, open, read, close, user, flags);
}
// Differs from SoundLibLoadSoundUser in two places: a SoundInfoCallback stands where the other
// takes a SoundOpenCallback, and a fill callback is added between close and the user context. Code
// that moves from one entry to the other must therefore supply different callbacks, not just a
// different function name.
int SoundLibLoadSoundFill(CSoundManager* manager, const char* name, LoadedSound* sound, SoundInfoCallback info,
                          SoundReadCallback read, SoundCloseCallback close, SoundFillCallback fill, void* user,
                          uint32_t flags) {
  return manager->LoadSoundFill(name, sound, info, read, close, fill, user, flags);
}
int SoundLibLoadSoundFile(CSoundManager* manager, const char* path, LoadedSound* sound, uint32_t flags) {
  return manager->LoadSoundFile(path, sound, flags);
}
int SoundLibFreeSound(CSoundManager* manager, LoadedSound* sound) { return manager->FreeSound(sound); }
// What comes back is a SoundInstance, not the device buffer itself. SoundLibGetInstanceBuffer
// leads from that instance to its plat::CAudioBuffer. The result is a pointer, so it has to be
// tested against null rather than read as a status.
SoundInstance* SoundLibGetBufferForSound(CSoundManager* manager, LoadedSound* sound, uint32_t type) {
  return manager->GetBufferForSound(sound, type);
}
// The byte count comes before the format values, the order in which SoundOpenCallback delivers
// them. What an open callback reported can thus be passed on in sequence.
SoundInstance* SoundLibCreateStreamInstance(CSoundManager* manager, uint32_t bytes, uint32_t rate, uint32_t bits,
                                            uint32_t channels, uint32_t type) {
  return manager->CreateStreamInstance(bytes, rate, bits, channels, type);
}
// The description is taken by reference, unlike the pointer arguments around it, so the caller
// must have a real object and cannot pass null for it. The instance is also supplied by the
// caller, whereas SoundLibCreateStreamInstance returns one.
int SoundLibCreateInstanceBuffer(CSoundManager* manager, const SoundBufferDesc& desc, SoundInstance* instance,
                                 uint32_t type) {
  return manager->CreateInstanceBuffer(desc, instance, type);
}
// Offset and byte count are neighbours of the same type, with the offset first: writing 512 bytes
// from byte 4096 onwards is 4096, 512. The data pointer is const, so the source is meant only to
// be read, and it must have the stated number of bytes behind it.
int SoundLibWriteInstanceData(CSoundManager* manager, SoundInstance* instance, uint32_t offset, uint32_t bytes,
                              const void* data) {
  return manager->WriteInstanceData(instance, offset, bytes, data);
}
int SoundLibIsInstanceFree(CSoundManager* manager, SoundInstance* instance) {
  return manager->IsInstanceFree(instance);
}
int SoundLibHasInstance3D(CSoundManager* manager, const SoundInstance* instance) {
  return manager->HasInstance3D(instance);
}
// Works by index, while SoundLibIsInstanceFree works by pointer. A SoundInstance pointer cannot be
// passed here, and this layer offers no conversion between the two.
int SoundLibFreeInstance(CSoundManager* manager, int index) { return manager->FreeInstance(index); }
int SoundLibFreeAllInstaces(CSoundManager* manager, int32_t* indexes, int32_t* count, int32_t capacity) {
  return manager->FreeAllInstaces(indexes, count, capacity);
}
int SoundLibGetLastInstance(CSoundManager* manager) { return manager->GetLastInstance(); }
// Names no sound and no instance, so the four values can take effect only through the manager. Pan
// comes before volume and both are int32_t, so exchanging them is not caught by the compiler.
int SoundLibSetPlayParameters(CSoundManager* manager, int32_t pan, int32_t volume, uint32_t frequency,
                              uint32_t position) {
  return manager->SetPlayParameters(pan, volume, frequency, position);
}
int SoundLibResetPlayParameters(CSoundManager* manager) { return manager->ResetPlayParameters(); }
int SoundLibStartInstance(CSoundManager* manager, SoundInstance* instance, uint32_t playFlags, uint32_t keepFlags) {
  return manager->StartInstance(instance, playFlags, keepFlags);
}
int SoundLibPlay2D(CSoundManager* manager, LoadedSound* sound, uint32_t playFlags) {
  return manager->Play2D(sound, playFlags);
}
// The 3D parameters are passed as a const pointer, straight from the caller. Nothing in this layer
// tests it for null or fills in defaults, so the structure should be prepared before the call.
int SoundLibPlay3D(CSoundManager* manager, LoadedSound* sound, const Sound3DParams* params, uint32_t playFlags) {
  return manager->Play3D(sound, params, playFlags);
}
int SoundLibPlay2DHeld(CSoundManager* manager, LoadedSound* sound, uint32_t playFlags, int32_t* index) {
  return manager->Play2DHeld(sound, playFlags, index);
}
int SoundLibPlay3DHeld(CSoundManager* manager, LoadedSound* sound, const Sound3DParams* params, uint32_t playFlags,
                       int32_t* index) {
  return manager->Play3DHeld(sound, params, playFlags, index);
}
int SoundLibStopInstance(CSoundManager* manager, SoundInstance* instance) { return manager->StopInstance(instance); }
int SoundLibPauseInstance(CSoundManager* manager, SoundInstance* instance) { return manager->PauseInstance(instance); }
int SoundLibResumeInstance(CSoundManager* manager, SoundInstance* instance) {
  return manager->ResumeInstance(instance);
}
int SoundLibSetInstanceVolume(CSoundManager* manager, SoundInstance* instance, int32_t volume) {
  return manager->SetInstanceVolume(instance, volume);
}
int SoundLibSetInstancePan(CSoundManager* manager, SoundInstance* instance, int32_t pan) {
  return manager->SetInstancePan(instance, pan);
}
int SoundLibSetInstanceFrequency(CSoundManager* manager, SoundInstance* instance, uint32_t hertz) {
  return manager->SetInstanceFrequency(instance, hertz);
}
// The offset is unsigned. A negative number converts to a very large one on the way in: -1 arrives
// as 4294967295, not as one byte before the start.
int SoundLibSetInstancePosition(CSoundManager* manager, SoundInstance* instance, uint32_t offset) {
  return manager->SetInstancePosition(instance, offset);
}
int SoundLibGetInstancePosition(CSoundManager* manager, SoundInstance* instance, uint32_t* position) {
  return manager->GetInstancePosition(instance, position);
}
int SoundLibIsInstancePlaying(CSoundManager* manager, SoundInstance* instance) {
  return manager->IsInstancePlaying(instance);
}
int SoundLibSetInstance3D(CSoundManager* manager, SoundInstance* instance, const Sound3DParams* params) {
  return manager->SetInstance3D(instance, params);
}
int SoundLibSetReverbMix(CSoundManager* manager, SoundInstance* instance, float mix) {
  return manager->SetReverbMix(instance, mix);
}
int SoundLibGetBufferFormat(CSoundManager* manager, SoundInstance* instance, SoundBufferFormat* format) {
  return manager->GetBufferFormat(instance, format);
}
// The functions from here to SoundLibSetSoundReverbMix name a LoadedSound instead of one instance.
// Which instances a call touches is therefore decided inside the manager, and a caller that must
// affect exactly one should use the instance or held calls.
int SoundLibStopSound(CSoundManager* manager, LoadedSound* sound) { return manager->StopSound(sound); }
int SoundLibPauseSound(CSoundManager* manager, LoadedSound* sound) { return manager->PauseSound(sound); }
int SoundLibResumeSound(CSoundManager* manager, LoadedSound* sound) { return manager->ResumeSound(sound); }
int SoundLibSetSoundVolume(CSoundManager* manager, LoadedSound* sound, int32_t volume) {
  return manager->SetSoundVolume(sound, volume);
}
int SoundLibSetSoundPan(CSoundManager* manager, LoadedSound* sound, int32_t pan) {
  return manager->SetSoundPan(sound, pan);
}
int SoundLibSetSoundFrequency(CSoundManager* manager, LoadedSound* sound, uint32_t hertz) {
  return manager->SetSoundFrequency(sound, hertz);
}
int SoundLibSetSoundPosition(CSoundManager* manager, LoadedSound* sound, uint32_t offset) {
  return manager->SetSoundPosition(sound, offset);
}
int SoundLibIsSoundPlaying(CSoundManager* manager, LoadedSound* sound) { return manager->IsSoundPlaying(sound); }
int SoundLibSetSound3D(CSoundManager* manager, LoadedSound* sound, const Sound3DParams* params) {
  return manager->SetSound3D(sound, params);
}
int SoundLibSetSoundReverbMix(CSoundManager* manager, LoadedSound* sound, float mix) {
  return manager->SetSoundReverbMix(sound, mix);
}
// The functions from here to SoundLibGetHeldInstanceFormat name their target by a plain int. No
// range test is made in this layer, so a negative or outdated index reaches the manager as it
// stands.
int SoundLibStopHeldInstance(CSoundManager* manager, int index) { return manager->StopHeldInstance(index); }
int SoundLibPauseHeldInstance(CSoundManager* manager, int index) { return manager->PauseHeldInstance(index); }
int SoundLibResumeHeldInstance(CSoundManager* manager, int index) { return manager->ResumeHeldInstance(index); }
int SoundLibSetHeldInstanceVolume(CSoundManager* manager, int index, int32_t volume) {
  return manager->SetHeldInstanceVolume(index, volume);
}
int SoundLibSetHeldInstancePan(CSoundManager* manager, int index, int32_t pan) {
  return manager->SetHeldInstancePan(index, pan);
}
int SoundLibSetHeldInstanceFrequency(CSoundManager* manager, int index, uint32_t hertz) {
  return manager->SetHeldInstanceFrequency(index, hertz);
}
int SoundLibSetHeldInstancePosition(CSoundManager* manager, int index, uint32_t offset) {
  return manager->SetHeldInstancePosition(index, offset);
}
int SoundLibGetHeldInstancePosition(CSoundManager* manager, int index, uint32_t* position) {
  return manager->GetHeldInstancePosition(index, position);
}
int SoundLibIsHeldInstancePlaying(CSoundManager* manager, int index) { return manager->IsHeldInstancePlaying(index); }
int SoundLibSetHeldInstance3D(CSoundManager* manager, int index, const Sound3DParams* params) {
  return manager->SetHeldInstance3D(index, params);
}
int SoundLibSetHeldInstanceReverbMix(CSoundManager* manager, int index, float mix) {
  return manager->SetHeldInstanceReverbMix(index, mix);
}
int SoundLibGetHeldInstanceFormat(CSoundManager* manager, int index, SoundBufferFormat* format) {
  return manager->GetHeldInstanceFormat(index, format);
}
int SoundLibResetListener(CSoundManager* manager) { return manager->ResetListener(); }
int SoundLibSetDistanceFactor(CSoundManager* manager, float factor) { return manager->SetDistanceFactor(factor); }
int SoundLibSetDopplerFactor(CSoundManager* manager, float factor) { return manager->SetDopplerFactor(factor); }
int SoundLibSetRolloffFactor(CSoundManager* manager, float factor) { return manager->SetRolloffFactor(factor); }
// Two vectors are passed by pointer, front first and top second. Both have the same type, so a
// swapped pair still compiles and describes a different orientation.
int SoundLibSetListenerOrientation(CSoundManager* manager, const plat::AudioVector* front,
                                   const plat::AudioVector* top) {
  return manager->SetListenerOrientation(front, top);
}
int SoundLibSetListenerPosition(CSoundManager* manager, const plat::AudioVector* position) {
  return manager->SetListenerPosition(position);
}
int SoundLibSetListenerVelocity(CSoundManager* manager, const plat::AudioVector* velocity) {
  return manager->SetListenerVelocity(velocity);
}
int SoundLibCommitListener(CSoundManager* manager) { return manager->CommitListener(); }
int SoundLibSetReverbProperties(CSoundManager* manager, const SoundReverbProperties* properties) {
  return manager->SetReverbProperties(properties);
}
int SoundLibSetReverbEnvironment(CSoundManager* manager, uint32_t environment) {
  return manager->SetReverbEnvironment(environment);
}
int SoundLibSetReverbVolume(CSoundManager* manager, float volume) { return manager->SetReverbVolume(volume); }
int SoundLibSetReverbDecayTime(CSoundManager* manager, float seconds) { return manager->SetReverbDecayTime(seconds); }
int SoundLibSetReverbDamping(CSoundManager* manager, float damping) { return manager->SetReverbDamping(damping); }
// The manager is needed even though the work concerns a structure owned by the caller, because the
// operation is a member of the class. The same holds for the Set3D functions that follow.
int SoundLibInit3DParams(CSoundManager* manager, Sound3DParams* params) { return manager->Init3DParams(params); }
int SoundLibInit3DParamsDirected(CSoundManager* manager, Sound3DParams* params) {
  return manager->Init3DParamsDirected(params);
}
int SoundLibSet3DConeAngles(CSoundManager* manager, Sound3DParams* params, uint32_t inside, uint32_t outside) {
  return manager->Set3DConeAngles(params, inside, outside);
}
int SoundLibSet3DConeOrientationVector(CSoundManager* manager, Sound3DParams* params, const plat::AudioVector* vector) {
  return manager->Set3DConeOrientationVector(params, vector);
}
int SoundLibSet3DConeOutsideLevel(CSoundManager* manager, Sound3DParams* params, int32_t hundredthsOfDecibel) {
  return manager->Set3DConeOutsideLevel(params, hundredthsOfDecibel);
}
int SoundLibSet3DConeOutsideVolume(CSoundManager* manager, Sound3DParams* params, int32_t percent) {
  return manager->Set3DConeOutsideVolume(params, percent);
}
int SoundLibSet3DMaxDistance(CSoundManager* manager, Sound3DParams* params, float distance) {
  return manager->Set3DMaxDistance(params, distance);
}
int SoundLibSet3DMinDistance(CSoundManager* manager, Sound3DParams* params, float distance) {
  return manager->Set3DMinDistance(params, distance);
}
int SoundLibSet3DMode(CSoundManager* manager, Sound3DParams* params, uint32_t mode) {
  return manager->Set3DMode(params, mode);
}
int SoundLibSet3DPositionVector(CSoundManager* manager, Sound3DParams* params, const plat::AudioVector* vector) {
  return manager->Set3DPositionVector(params, vector);
}
int SoundLibSet3DVelocityVector(CSoundManager* manager, Sound3DParams* params, const plat::AudioVector* vector) {
  return manager->Set3DVelocityVector(params, vector);
}
// The count comes before the array and is signed. It must not exceed the number of cues the
// pointer leads to, since a bare pointer carries no length.
int SoundLibSetCues(CSoundManager* manager, SoundInstance* instance, int32_t count, SoundCue* cues) {
  return manager->SetCues(instance, count, cues);
}
int SoundLibStopCues(CSoundManager* manager, SoundInstance* instance) { return manager->StopCues(instance); }
int SoundLibPlayOnceUser(CSoundManager* manager, const char* name, SoundOpenCallback open, SoundReadCallback read,
                         SoundCloseCallback close, void* user) {
  return manager->PlayOnceUser(name, open, read, close, user);
}
int SoundLibPlayOnceFile(CSoundManager* manager, const char* path) { return manager->PlayOnceFile(path); }
// The callbacks follow the order open, read, seek, close, which is also the order of the fields in
// SoundCallbacks. Compared with SoundLibPlayOnceUser there is one callback more, and the stream
// pointer and flags come before them.
int SoundLibPlayStream(CSoundManager* manager, const char* name, uint32_t flags, SoundStream** stream,
                       SoundOpenCallback open, SoundReadCallback read, SoundSeekCallback seek, SoundCloseCallback close,
                       void* user) {
  return manager->PlayStream(name, flags, stream, open, read, seek, close, user);
}
int SoundLibPlayStream3D(CSoundManager* manager, const char* name, const Sound3DParams* params, uint32_t flags,
                         SoundStream** stream, SoundOpenCallback open, SoundReadCallback read, SoundSeekCallback seek,
                         SoundCloseCallback close, void* user) {
  return manager->PlayStream3D(name, params, flags, stream, open, read, seek, close, user);
}
int SoundLibPlayStreamNotify(CSoundManager* manager, const SoundStreamNotifications* notify, const char* name,
                             uint32_t flags, SoundStream** stream, SoundOpenCallback open, SoundReadCallback read,
                             SoundSeekCallback seek, SoundCloseCallback close, void* user) {
  return manager->PlayStreamNotify(notify, name, flags, stream, open, read, seek, close, user);
}
// The fullest form of the callback streams: notifications lead the list, and the 3D parameters sit
// between the name and the flags. The shorter forms drop one or both of these and call different
// manager methods, so a change to streaming belongs in the class and not in one of these wrappers.
int SoundLibPlayStream3DNotify(CSoundManager* manager, const SoundStreamNotifications* notify, const char* name,
                               const Sound3DParams* params, uint32_t flags, SoundStream** stream,
                               SoundOpenCallback open, SoundReadCallback read, SoundSeekCallback seek,
                               SoundCloseCallback close, void* user) {
  return manager->PlayStream3DNotify(notify, name, params, flags, stream, open, read, seek, close, user);
}
// Takes a path and no callbacks or user context, so reading the source is the manager's own task
// here.
int SoundLibPlayFileStream(CSoundManager* manager, const char* path, uint32_t flags, SoundStream** stream) {
  return manager->PlayFileStream(path, flags, stream);
}
int SoundLibPlayFileStream3D(CSoundManager* manager, const char* path, const Sound3DParams* params, uint32_t flags,
                             SoundStream** stream) {
  return manager->PlayFileStream3D(path, params, flags, stream);
}
int SoundLibPlayFileStreamNotify(CSoundManager* manager, const SoundStreamNotifications* notify, const char* path,
                                 uint32_t flags, SoundStream** stream) {
  return manager->PlayFileStreamNotify(notify, path, flags, stream);
}
int SoundLibPlayFileStream3DNotify(CSoundManager* manager, const SoundStreamNotifications* notify, const char* path,
                                   const Sound3DParams* params, uint32_t flags, SoundStream** stream) {
  return manager->PlayFileStream3DNotify(notify, path, params, flags, stream);
}
int SoundLibCloseStream(CSoundManager* manager, SoundStream* stream) { return manager->CloseStream(stream); }
int SoundLibStopStream(CSoundManager* manager, SoundStream* stream) { return manager->StopStream(stream); }
int SoundLibPauseStream(CSoundManager* manager, SoundStream* stream) { return manager->PauseStream(stream); }
int SoundLibResumeStream(CSoundManager* manager, SoundStream* stream) { return manager->ResumeStream(stream); }
int SoundLibSetStreamVolume(CSoundManager* manager, SoundStream* stream, int32_t volume) {
  return manager->SetStreamVolume(stream, volume);
}
int SoundLibSetStreamPan(CSoundManager* manager, SoundStream* stream, int32_t pan) {
  return manager->SetStreamPan(stream, pan);
}
int SoundLibSetStreamFrequency(CSoundManager* manager, SoundStream* stream, uint32_t hertz) {
  return manager->SetStreamFrequency(stream, hertz);
}
int SoundLibIsStreamPlaying(CSoundManager* manager, SoundStream* stream) { return manager->IsStreamPlaying(stream); }
int SoundLibSetStream3D(CSoundManager* manager, SoundStream* stream, const Sound3DParams* params) {
  return manager->SetStream3D(stream, params);
}
int SoundLibGetStreamFormat(CSoundManager* manager, SoundStream* stream, SoundBufferFormat* format) {
  return manager->GetStreamFormat(stream, format);
}
int SoundLibGetStreamSize(CSoundManager* manager, SoundStream* stream, int32_t* bytes) {
  return manager->GetStreamSize(stream, bytes);
}
int SoundLibGetStreamConsumed(CSoundManager* manager, SoundStream* stream, int32_t* bytes) {
  return manager->GetStreamConsumed(stream, bytes);
}
// The portion count comes first and the size second: 8, 4096 describes eight portions of 4096
// bytes, 32768 bytes together. Nothing is returned, so the caller learns nothing here about a
// value that was not accepted.
void SoundLibSetStreamBuffer(CSoundManager* manager, int32_t portionCount, int32_t portionBytes) {
  manager->SetStreamBuffer(portionCount, portionBytes);
}
void SoundLibResetStreamBuffer(CSoundManager* manager) { manager->ResetStreamBuffer(); }

// Needs no manager. Both pointers are tested before anything is written, so a result of 0 means
// the stream was left as it was, and 1 means all six fields were assigned. Fields not named here
// keep their values, so this does not reset a used stream. The consumed count is taken over
// instead of being set to zero: an info with dataBytes 1000 and consumed 400 leaves the stream
// with 1000 and 400.
int FillStreamFromInfo(SoundStream* stream, const SoundStreamInfo* info) {
  if (!stream || !info) return 0;
  stream->dataStart = info->dataStart;
  stream->dataBytes = info->dataBytes;
  stream->consumed = info->consumed;
  stream->callbacks = info->callbacks;
  stream->notify = info->notify;
  stream->user = info->user;
  return 1;
}

plat::CAudioDevice* SoundLibGetAudioDevice(CSoundManager* manager) { return manager->GetAudioDevice(); }

// The manager is left unnamed because the answer comes from the instance alone. A null instance
// gives null, and so does an instance whose buffer holder is empty, so the caller cannot tell
// these two cases apart from the result.
plat::CAudioBuffer* SoundLibGetInstanceBuffer(CSoundManager*, SoundInstance* instance) {
  return instance ? instance->buffer.get() : nullptr;
}
