/*
 * Offers loading, playback, streaming, 3D placement and reverb as plain functions, nearly all of
 * which take the CSoundManager from SoundLibCreate as their first argument. What is playing can be
 * addressed in four ways: by SoundInstance pointer, by LoadedSound, by the integer index of a held
 * instance, or by SoundStream, and each way has its own set of similarly named calls. 3D settings
 * are gathered in a Sound3DParams owned by the caller and then handed to a play call or to one of
 * the calls that update a target. SoundLibDestroy must come last, since the manager is gone after
 * it.
 */
#pragma once

#include <cstdint>

#include "sound/SoundManager.h"

// The sound library as free functions over an opaque library object, for
// callers that do not use the class. Each entry passes its arguments
// unchanged to one operation and gives back its result.

// Null when memory is lacking.
CSoundManager* SoundLibCreate();
// Closes an open library; a null pointer does nothing.
void SoundLibDestroy(CSoundManager* manager);

int SoundLibInitialize(CSoundManager* manager, int32_t headerVersion);
int SoundLibInitializeChecked(CSoundManager* manager, int32_t headerVersion, int checkVersion);
int SoundLibOpen(CSoundManager* manager, void* window, SoundDeviceInfo* device, uint32_t flags);
int SoundLibClose(CSoundManager* manager);
void* SoundLibGetWindow(CSoundManager* manager);
void SoundLibSetDebugOutput(CSoundManager* manager, bool on);
const char* SoundLibGetVersionText(CSoundManager* manager);
int32_t SoundLibGetLastError(CSoundManager* manager);
// SoundLibGetLastError returns only a code, so the detail that belongs to it has to come from the
// caller.
const char* SoundLibGetErrorString(CSoundManager* manager, int32_t code, uint32_t detail);
const char* SoundLibGetErrorText(CSoundManager* manager);
int SoundLibGetSpeakerConfig(CSoundManager* manager, uint32_t* config);
int SoundLibSetCooperativeLevel(CSoundManager* manager, void* window, int32_t level);
int SoundLibSetPrimaryFormat(CSoundManager* manager, uint32_t rate, uint32_t bits, uint32_t channels);
int SoundLibSetCoordinateSystem(CSoundManager* manager, int32_t kind, SoundCoordinateConverter converter);
// Returns void, as do the calls for debug output, the timer tick and the stream buffer. Unlike the
// setters that return int, they give the caller no status to test.
void SoundLibSetReverseStereo(CSoundManager* manager, bool on);
void SoundLibSetTimerTick(CSoundManager* manager, uint32_t milliseconds);
// Goes with SoundLibGetDevice, which picks one device by index. The pointer obtained there has the
// type that SoundLibGetDeviceCaps and SoundLibOpen accept, so a program can go through the
// devices, examine them and then open one.
int SoundLibGetDeviceCount(CSoundManager* manager);
SoundDeviceInfo* SoundLibGetDevice(CSoundManager* manager, int index);
int SoundLibGetDeviceCaps(CSoundManager* manager, SoundDeviceInfo* device, SoundDeviceCaps* caps);
int SoundLibGetEaxSupport(CSoundManager* manager);
int SoundLibSetBigFile(CSoundManager* manager, CBigFile* archive);
// The open callback must leave its source at the first PCM byte, so any header in front of the
// data is for the callback to skip. The read callback may report success only for a full read:
// when 1024 bytes are requested and 900 are left, it has to return 0.
int SoundLibLoadSoundUser(CSoundManager* manager, const char* name, LoadedSound* sound, SoundOpenCallback open,
                          SoundReadCallback read, SoundCloseCallback close, void* user, uint32_t flags);
int SoundLibLoadSoundFill(CSoundManager* manager, const char* name, LoadedSound* sound, SoundInfoCallback info,
                          SoundReadCallback read, SoundCloseCallback close, SoundFillCallback fill, void* user,
                          uint32_t flags);
int SoundLibLoadSoundFile(CSoundManager* manager, const char* path, LoadedSound* sound, uint32_t flags);
int SoundLibFreeSound(CSoundManager* manager, LoadedSound* sound);
SoundInstance* SoundLibGetBufferForSound(CSoundManager* manager, LoadedSound* sound, uint32_t type);
SoundInstance* SoundLibCreateStreamInstance(CSoundManager* manager, uint32_t bytes, uint32_t rate, uint32_t bits,
                                            uint32_t channels, uint32_t type);
int SoundLibCreateInstanceBuffer(CSoundManager* manager, const SoundBufferDesc& desc, SoundInstance* instance,
                                 uint32_t type);
int SoundLibWriteInstanceData(CSoundManager* manager, SoundInstance* instance, uint32_t offset, uint32_t bytes,
                              const void* data);
int SoundLibIsInstanceFree(CSoundManager* manager, SoundInstance* instance);
int SoundLibHasInstance3D(CSoundManager* manager, const SoundInstance* instance);
int SoundLibFreeInstance(CSoundManager* manager, int index);
// The caller supplies the index array, and capacity tells how many entries it has room for. With
// an array of 16 entries, capacity must be no more than 16.
int SoundLibFreeAllInstaces(CSoundManager* manager, int32_t* indexes, int32_t* count, int32_t capacity);
int SoundLibGetLastInstance(CSoundManager* manager);
int SoundLibSetPlayParameters(CSoundManager* manager, int32_t pan, int32_t volume, uint32_t frequency,
                              uint32_t position);
int SoundLibResetPlayParameters(CSoundManager* manager);
// The two flag words have the same type but separate roles, so they must not be swapped or merged:
// playFlags comes first, then keepFlags.
int SoundLibStartInstance(CSoundManager* manager, SoundInstance* instance, uint32_t playFlags, uint32_t keepFlags);
int SoundLibPlay2D(CSoundManager* manager, LoadedSound* sound, uint32_t playFlags);
int SoundLibPlay3D(CSoundManager* manager, LoadedSound* sound, const Sound3DParams* params, uint32_t playFlags);
// Differs from SoundLibPlay2D by the index pointer, which is the link to the held calls further
// down: those name their target by such an index and not by a SoundInstance pointer.
int SoundLibPlay2DHeld(CSoundManager* manager, LoadedSound* sound, uint32_t playFlags, int32_t* index);
int SoundLibPlay3DHeld(CSoundManager* manager, LoadedSound* sound, const Sound3DParams* params, uint32_t playFlags,
                       int32_t* index);
int SoundLibStopInstance(CSoundManager* manager, SoundInstance* instance);
int SoundLibPauseInstance(CSoundManager* manager, SoundInstance* instance);
int SoundLibResumeInstance(CSoundManager* manager, SoundInstance* instance);
int SoundLibSetInstanceVolume(CSoundManager* manager, SoundInstance* instance, int32_t volume);
int SoundLibSetInstancePan(CSoundManager* manager, SoundInstance* instance, int32_t pan);
int SoundLibSetInstanceFrequency(CSoundManager* manager, SoundInstance* instance, uint32_t hertz);
int SoundLibSetInstancePosition(CSoundManager* manager, SoundInstance* instance, uint32_t offset);
// The position is delivered through the pointer, and the int result is separate from it. Code that
// treats the return value as the position would be wrong.
int SoundLibGetInstancePosition(CSoundManager* manager, SoundInstance* instance, uint32_t* position);
int SoundLibIsInstancePlaying(CSoundManager* manager, SoundInstance* instance);
int SoundLibSetInstance3D(CSoundManager* manager, SoundInstance* instance, const Sound3DParams* params);
int SoundLibSetReverbMix(CSoundManager* manager, SoundInstance* instance, float mix);
int SoundLibGetBufferFormat(CSoundManager* manager, SoundInstance* instance, SoundBufferFormat* format);
int SoundLibStopSound(CSoundManager* manager, LoadedSound* sound);
int SoundLibPauseSound(CSoundManager* manager, LoadedSound* sound);
int SoundLibResumeSound(CSoundManager* manager, LoadedSound* sound);
int SoundLibSetSoundVolume(CSoundManager* manager, LoadedSound* sound, int32_t volume);
int SoundLibSetSoundPan(CSoundManager* manager, LoadedSound* sound, int32_t pan);
int SoundLibSetSoundFrequency(CSoundManager* manager, LoadedSound* sound, uint32_t hertz);
// A sound has a call to set its position but none here to read it. Reading needs one definite
// target, so it is offered for an instance pointer and for a held index.
int SoundLibSetSoundPosition(CSoundManager* manager, LoadedSound* sound, uint32_t offset);
int SoundLibIsSoundPlaying(CSoundManager* manager, LoadedSound* sound);
int SoundLibSetSound3D(CSoundManager* manager, LoadedSound* sound, const Sound3DParams* params);
int SoundLibSetSoundReverbMix(CSoundManager* manager, LoadedSound* sound, float mix);
int SoundLibStopHeldInstance(CSoundManager* manager, int index);
int SoundLibPauseHeldInstance(CSoundManager* manager, int index);
int SoundLibResumeHeldInstance(CSoundManager* manager, int index);
int SoundLibSetHeldInstanceVolume(CSoundManager* manager, int index, int32_t volume);
int SoundLibSetHeldInstancePan(CSoundManager* manager, int index, int32_t pan);
int SoundLibSetHeldInstanceFrequency(CSoundManager* manager, int index, uint32_t hertz);
int SoundLibSetHeldInstancePosition(CSoundManager* manager, int index, uint32_t offset);
int SoundLibGetHeldInstancePosition(CSoundManager* manager, int index, uint32_t* position);
int SoundLibIsHeldInstancePlaying(CSoundManager* manager, int index);
int SoundLibSetHeldInstance3D(CSoundManager* manager, int index, const Sound3DParams* params);
int SoundLibSetHeldInstanceReverbMix(CSoundManager* manager, int index, float mix);
int SoundLibGetHeldInstanceFormat(CSoundManager* manager, int index, SoundBufferFormat* format);
// The listener calls and the three factors name no instance, so they apply to the manager as a
// whole and not to one sound.
int SoundLibResetListener(CSoundManager* manager);
int SoundLibSetDistanceFactor(CSoundManager* manager, float factor);
int SoundLibSetDopplerFactor(CSoundManager* manager, float factor);
int SoundLibSetRolloffFactor(CSoundManager* manager, float factor);
int SoundLibSetListenerOrientation(CSoundManager* manager, const plat::AudioVector* front,
                                   const plat::AudioVector* top);
int SoundLibSetListenerPosition(CSoundManager* manager, const plat::AudioVector* position);
int SoundLibSetListenerVelocity(CSoundManager* manager, const plat::AudioVector* velocity);
// Carries no values itself, so whatever it commits must come from earlier calls. Set the listener
// first and call this afterwards.
int SoundLibCommitListener(CSoundManager* manager);
// Passes a whole property structure in one call. The volume, decay time and damping calls below
// each pass a single float instead.
int SoundLibSetReverbProperties(CSoundManager* manager, const SoundReverbProperties* properties);
int SoundLibSetReverbEnvironment(CSoundManager* manager, uint32_t environment);
int SoundLibSetReverbVolume(CSoundManager* manager, float volume);
int SoundLibSetReverbDecayTime(CSoundManager* manager, float seconds);
int SoundLibSetReverbDamping(CSoundManager* manager, float damping);
// This function and the Set3D calls take the structure by non-const pointer, while the play calls
// take it as const. It is prepared here and handed over there. The Set3D calls name no instance,
// so for something already playing the changed structure has to be passed on with a call such as
// SoundLibSetInstance3D.
int SoundLibInit3DParams(CSoundManager* manager, Sound3DParams* params);
int SoundLibInit3DParamsDirected(CSoundManager* manager, Sound3DParams* params);
int SoundLibSet3DConeAngles(CSoundManager* manager, Sound3DParams* params, uint32_t inside, uint32_t outside);
int SoundLibSet3DConeOrientationVector(CSoundManager* manager, Sound3DParams* params, const plat::AudioVector* vector);
// The level is counted in hundredths of a decibel, so -600 stands for -6 dB. The next function
// takes a percentage, and a number meant for one has a quite different meaning in the other.
int SoundLibSet3DConeOutsideLevel(CSoundManager* manager, Sound3DParams* params, int32_t hundredthsOfDecibel);
int SoundLibSet3DConeOutsideVolume(CSoundManager* manager, Sound3DParams* params, int32_t percent);
int SoundLibSet3DMaxDistance(CSoundManager* manager, Sound3DParams* params, float distance);
int SoundLibSet3DMinDistance(CSoundManager* manager, Sound3DParams* params, float distance);
int SoundLibSet3DMode(CSoundManager* manager, Sound3DParams* params, uint32_t mode);
int SoundLibSet3DPositionVector(CSoundManager* manager, Sound3DParams* params, const plat::AudioVector* vector);
int SoundLibSet3DVelocityVector(CSoundManager* manager, Sound3DParams* params, const plat::AudioVector* vector);
// The cues are not const, so the manager is allowed to write to them. Do not pass an array that
// must stay unchanged.
int SoundLibSetCues(CSoundManager* manager, SoundInstance* instance, int32_t count, SoundCue* cues);
int SoundLibStopCues(CSoundManager* manager, SoundInstance* instance);
int SoundLibPlayOnceUser(CSoundManager* manager, const char* name, SoundOpenCallback open, SoundReadCallback read,
                         SoundCloseCallback close, void* user);
int SoundLibPlayOnceFile(CSoundManager* manager, const char* path);
// The stream argument is a pointer to a pointer, through which a SoundStream can be handed back
// for the stream calls below. The flags come early in this list, whereas the load functions take
// them last.
int SoundLibPlayStream(CSoundManager* manager, const char* name, uint32_t flags, SoundStream** stream,
                       SoundOpenCallback open, SoundReadCallback read, SoundSeekCallback seek, SoundCloseCallback close,
                       void* user);
int SoundLibPlayStream3D(CSoundManager* manager, const char* name, const Sound3DParams* params, uint32_t flags,
                         SoundStream** stream, SoundOpenCallback open, SoundReadCallback read, SoundSeekCallback seek,
                         SoundCloseCallback close, void* user);
// The notifications go directly after the manager, ahead of the name. Adding them to an existing
// SoundLibPlayStream call therefore shifts the other arguments by one place.
int SoundLibPlayStreamNotify(CSoundManager* manager, const SoundStreamNotifications* notify, const char* name,
                             uint32_t flags, SoundStream** stream, SoundOpenCallback open, SoundReadCallback read,
                             SoundSeekCallback seek, SoundCloseCallback close, void* user);
int SoundLibPlayStream3DNotify(CSoundManager* manager, const SoundStreamNotifications* notify, const char* name,
                               const Sound3DParams* params, uint32_t flags, SoundStream** stream,
                               SoundOpenCallback open, SoundReadCallback read, SoundSeekCallback seek,
                               SoundCloseCallback close, void* user);
int SoundLibPlayFileStream(CSoundManager* manager, const char* path, uint32_t flags, SoundStream** stream);
int SoundLibPlayFileStream3D(CSoundManager* manager, const char* path, const Sound3DParams* params, uint32_t flags,
                             SoundStream** stream);
int SoundLibPlayFileStreamNotify(CSoundManager* manager, const SoundStreamNotifications* notify, const char* path,
                                 uint32_t flags, SoundStream** stream);
int SoundLibPlayFileStream3DNotify(CSoundManager* manager, const SoundStreamNotifications* notify, const char* path,
                                   const Sound3DParams* params, uint32_t flags, SoundStream** stream);
// Closing and stopping are separate operations with the same arguments, so a stream that was only
// stopped has not been passed to the close operation.
int SoundLibCloseStream(CSoundManager* manager, SoundStream* stream);
int SoundLibStopStream(CSoundManager* manager, SoundStream* stream);
int SoundLibPauseStream(CSoundManager* manager, SoundStream* stream);
int SoundLibResumeStream(CSoundManager* manager, SoundStream* stream);
int SoundLibSetStreamVolume(CSoundManager* manager, SoundStream* stream, int32_t volume);
int SoundLibSetStreamPan(CSoundManager* manager, SoundStream* stream, int32_t pan);
int SoundLibSetStreamFrequency(CSoundManager* manager, SoundStream* stream, uint32_t hertz);
int SoundLibIsStreamPlaying(CSoundManager* manager, SoundStream* stream);
int SoundLibSetStream3D(CSoundManager* manager, SoundStream* stream, const Sound3DParams* params);
int SoundLibGetStreamFormat(CSoundManager* manager, SoundStream* stream, SoundBufferFormat* format);
// The size and the consumed count are written as int32_t, while instance positions use uint32_t.
// The variable passed in must match, as a pointer is not converted.
int SoundLibGetStreamSize(CSoundManager* manager, SoundStream* stream, int32_t* bytes);
int SoundLibGetStreamConsumed(CSoundManager* manager, SoundStream* stream, int32_t* bytes);
// Names no stream, so the sizes are a setting of the manager and cannot be given for one stream
// alone.
void SoundLibSetStreamBuffer(CSoundManager* manager, int32_t portionCount, int32_t portionBytes);
void SoundLibResetStreamBuffer(CSoundManager* manager);

// Copies a stream's source description (positions, callbacks, notifications,
// context) into a stream.
int FillStreamFromInfo(SoundStream* stream, const SoundStreamInfo* info);

// The library's device objects: the output device, and an instance's buffer.
plat::CAudioDevice* SoundLibGetAudioDevice(CSoundManager* manager);
// The pointer is lent, not given: the instance keeps holding the buffer, so the caller must not
// delete it or use it after the instance has let it go.
plat::CAudioBuffer* SoundLibGetInstanceBuffer(CSoundManager* manager, SoundInstance* instance);
