/*
 * Defines the records and the manager class through which a caller loads, plays and streams
 * sounds. A LoadedSound keeps the PCM and lists, by table index, the SoundInstance copies made
 * from it; an instance points back to its sound and its manager, whose m_instances table owns it.
 * A SoundStream either feeds one instance as a ring or keeps a whole LoadedSound of its own.
 * Initialize fills the device list, Open takes a record from it, and Close ends every instance.
 * Cue data is shared between the caller's thread and the timer's thread under m_cueLock.
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/Audio3D.h"
#include "platform/audio/AudioDevice.h"
#include "sound/SoundCallbacks.h"

// The sound library: loads sounds into memory and plays copies of them in
// 2D or 3D through a pool of device buffers, fires position cues from a
// periodic timer, and streams long sounds through a ring refilled on the
// timer. Operations report failure with 0 (or null) and leave a code and a
// detail for GetErrorText; they never throw.

class CBigFile;
class CSoundManager;
struct SoundInstance;

// Callers pass this constant to Initialize as it stood when they were compiled, so a program built
// against another header gets the warning there.
constexpr int32_t kSoundLibraryVersion = 110008;

// Last error codes.
enum SoundError : int32_t {
  // The values are the keys of the text table behind GetErrorString, so a new code needs a text
  // there too. Initialize also reports -1430, which has no name in this list.
  kSoundAlreadyOpen = -1010,
  kSoundNotOpenToClose = -1020,
  kSoundCreateFailed = -1030,
  kSoundCooperativeLevelFailed = -1040,
  kSoundPrimaryFormatFailed = -1050,
  kSoundNotOpen = -1060,
  kSoundNoPrimaryBuffer = -1070,
  kSoundEnumerateFailed = -1080,
  kSoundPrimaryBufferFailed = -1090,
  kSoundStreamReadFailed = -1110,
  kSoundOutOfMemory = -1120,
  kSoundTableFull = -1130,
  kSoundLockFailed = -1140,
  kSoundUnlockFailed = -1150,
  kSoundGetStatusFailed = -1160,
  kSoundBufferLost = -1170,
  kSoundCreateBufferFailed = -1180,
  kSoundPlayFailed = -1190,
  kSoundStopFailed = -1210,
  kSoundSetVolumeFailed = -1220,
  kSoundSetPanFailed = -1230,
  kSoundSetFrequencyFailed = -1240,
  kSoundSetPositionFailed = -1250,
  kSoundGetPositionFailed = -1260,
  kSoundSpeakerConfigFailed = -1280,
  kSound3DBufferFailed = -1290,
  kSoundReverbFailed = -1310,
  kSoundNot3D = -1320,
  kSoundCueEventFailed = -1340,
  kSoundNoDevice = -1350,
  // The detail stored with this code tells which argument was refused: Open gives 2 for the device
  // record and 3 for the flags.
  kSoundBadArgument = -1360,
  kSoundUserOpenFailed = -1370,
  kSoundUserReadFailed = -1380,
  kSoundNoListener = -1390,
  kSoundPercentCueWithoutSound = -1450,
  kSoundResumeFailed = -1470,
  kSoundPauseFailed = -1480,
  kSoundInstanceUnavailable = -1510,
  kSoundInputProcedureFailed = -1520,
};

// Open flags.
constexpr uint32_t kSoundOpen3D = 0x01;
constexpr uint32_t kSoundOpen2D = 0x02;
constexpr uint32_t kSoundOpenKeepHeld = 0x10;
constexpr uint32_t kSoundOpenSoftware3D = 0x20;
constexpr uint32_t kSoundOpenNoCueThread = 0x40;
constexpr uint32_t kSoundOpenCueTimer = 0x80;
// Makes Open choose software buffers whatever the device's capabilities say.
constexpr uint32_t kSoundOpenSoftwareMixing = 0x200000;
constexpr uint32_t kSoundOpenNoMuteAtMaxDistance = 0x400000;

// Play flags, stream flags and instance flags share their low bits.
constexpr uint32_t kSoundPlayLoop = 0x01;
constexpr uint32_t kSoundPlayWithParameters = 0x02;
constexpr uint32_t kSoundStreamLooping = 0x08;
constexpr uint32_t kSoundInstanceStream = 0x10;
constexpr uint32_t kSoundStreamManagerGeometry = 0x20;
constexpr uint32_t kSoundInstancePaused = 0x40;
// Two bits at once, 0x80000 and 0x80. A plain & test is true when either is set, so compare the
// masked value with the constant if both are meant.
constexpr uint32_t kSoundInstanceHeld = 0x80080;
constexpr uint32_t kSoundInstanceNotify = 0x100;
constexpr uint32_t kSoundStreamOwnsContext = 0x400;
constexpr uint32_t kSoundInstanceEmulated3D = 0x100000;

// Load flags.
constexpr uint32_t kSoundLoadDeferred = 0x200;
// Has the same value as kSoundStreamOwnsContext, so the bit reads the same in load flags and
// stream flags. Change both together.
constexpr uint32_t kSoundLoadOwnsContext = 0x400;
constexpr uint32_t kSoundLoadFilled = 0x40000;

// Buffer types.
constexpr uint32_t kSoundBuffer3D = 0x01;
// The 2D and 3D values equal those of the open flags, but the higher bits do not correspond: 0x20
// is kSoundOpenSoftware3D there and kSoundBufferEmulated3D here. Do not pass one set where the
// other is expected.
constexpr uint32_t kSoundBuffer2D = 0x02;
constexpr uint32_t kSoundBufferNotify = 0x08;
constexpr uint32_t kSoundBufferEmulated3D = 0x20;

// Cue flags.
constexpr uint32_t kSoundCuePercent = 0x01;
constexpr uint32_t kSoundCueBytes = 0x02;

// The size is a tag and not sizeof: the record holds three 32-bit values, yet GetDeviceCaps
// accepts only 96. Start from a default-constructed record and leave the field alone, also when
// adding members.
struct SoundDeviceCaps {
  uint32_t size = 96;
  uint32_t hardwareMixingBuffers = 0;
  uint32_t hardwareStreamingBuffers = 0;
};

struct SoundDeviceInfo {
  // Checked by GetDeviceCaps and Open, which refuse a record with another value. It does not
  // follow the real size of the structure.
  uint32_t size = 24;
  int32_t deviceIndex = 0;  // 0: the primary sound driver
  std::string description;
  std::string driver;
  // Filled by Initialize while it probes the device. Open reads a null pointer as all counts being
  // zero. Being a unique_ptr, it also makes the record impossible to copy.
  std::unique_ptr<SoundDeviceCaps> caps;
  uint32_t speakerConfig = 0;
};

// What a buffer of a sound is made from.
struct SoundBufferDesc {
  uint32_t flags = 0;
  uint32_t bytes = 0;
  plat::AudioFormat format;
};

// Loader callbacks of LoadSoundFill.
using SoundInfoCallback = int (*)(const char* name, uint32_t* bufferBytes, uint32_t* dataBytes, uint32_t* rate,
                                  uint32_t* bits, uint32_t* channels, void* user);
using SoundFillCallback = void (*)(void* locked, const uint8_t* data, uint32_t lockedBytes, void* user);

// A sound loaded once and played any number of times at once. The caller
// owns the record; the library owns what it holds.
struct LoadedSound {
  uint32_t size = 0;  // 96 while loaded
  std::string name;
  std::vector<uint8_t> data;  // PCM plus 16 spare bytes; empty while not held
  std::unique_ptr<SoundBufferDesc> desc;
  int32_t liveInstances = 0;
  // Because of the -1 entries the length is not the number of copies: {4, -1, 9} names two. The
  // numbers index the manager's instance table, so they hold only as long as that table keeps its
  // order.
  std::vector<int32_t> instances;  // table indexes, -1 for an empty entry
  // These three take the callbacks of LoadSoundUser; the four after them take those of
  // LoadSoundFill, whose reader and closer are kept apart under their own names.
  SoundOpenCallback open = nullptr;
  SoundReadCallback read = nullptr;
  SoundCloseCallback close = nullptr;
  SoundInfoCallback info = nullptr;
  SoundReadCallback fillRead = nullptr;
  SoundCloseCallback fillClose = nullptr;
  SoundFillCallback fill = nullptr;
  // An opaque pointer whose type the library does not know, so it cannot delete it through this
  // field. That is why freeUser carries its own typed cleanup.
  void* user = nullptr;
  std::function<void()> freeUser;  // a context the library made
  uint32_t flags = 0;
};

using SoundCueCallback = void (*)(CSoundManager* manager, SoundInstance* instance, uint32_t givenPosition);

struct SoundCue {
  // Positions count bytes unless the flags say kSoundCuePercent.
  uint32_t flags = kSoundCueBytes;
  int32_t position = 0;
  SoundCueCallback callback = nullptr;
  void* user = nullptr;
  uint32_t givenPosition = 0;
};

struct Sound3DParams {
  uint32_t size = 68;
  plat::Audio3DBufferParams buffer;
};

// One playing copy: a device buffer with its cues.
struct SoundInstance {
  uint32_t size = 132;
  std::shared_ptr<plat::CAudioBuffer> buffer;
  // Changed by the caller's plays, stops, pauses and resumes, and by the cue
  // polls on the timer's thread, which hold only the cue lock: atomic, so
  // that neither reads a torn value nor loses the other's bits.
  std::atomic<uint32_t> flags{0};
  LoadedSound* sound = nullptr;
  bool has3DBuffer = false;
  // Cues, guarded by the manager's cue lock; whether they are active is also
  // read without it by the caller's stop.
  std::atomic<bool> cuesActive{false};
  uint32_t nextCue = 0;
  std::vector<SoundCue> cues;
  // Destroying a std::thread that is still joinable ends the program, so this must be joined or
  // moved elsewhere before the instance is destroyed.
  std::thread cueThread;
  std::atomic<bool> stopEvent{false};  // auto-reset: taking it clears it
  uint32_t timer = 0;
  Sound3DParams params3D;
  uint32_t startTime = 0;
  CSoundManager* manager = nullptr;

  // Reads and clears the event in one step, so one request is taken by one caller only. A separate
  // load and store could wipe out a stop that was set between them. Two requests made before a
  // take count as one.
  bool TakeStopEvent() { return stopEvent.exchange(false); }
};

struct SoundStreamNotifications {
  using Callback = void (*)(CSoundManager* manager, struct SoundStream* stream, void* user);
  Callback end = nullptr;
  Callback loop = nullptr;
  Callback refill = nullptr;
};

// A long sound played through a ring of portions, each refilled as the
// cursor leaves it. A source shorter than the ring is loaded whole instead.
struct SoundStream {
  uint32_t size = 84;
  // Not owned: the instance lives in the manager's table, and Close empties that table while the
  // caller may still hold the stream. Compare libraryOpening with the manager's count before
  // following this pointer.
  SoundInstance* instance = nullptr;
  int32_t dataStart = 0;
  // Signed 32-bit counts limit the data of one stream to 2147483647 bytes.
  int32_t dataBytes = 0;
  int32_t consumed = 0;
  int32_t wrapsLeft = 0;
  int32_t portionCount = 0;
  int32_t portionBytes = 0;
  std::vector<uint8_t> scratch;
  uint32_t flags = 0;
  // Here the stream is the owner of the sound record, in contrast to sounds the caller loads,
  // whose record belongs to the caller.
  std::unique_ptr<LoadedSound> wholeSound;
  SoundCallbacks callbacks{};
  void* user = nullptr;
  std::function<void()> freeUser;  // a context the library made
  SoundStreamNotifications notify;
  uint32_t ringDuration = 0;
  uint32_t lastRefill = 0;
  uint32_t libraryOpening = 0;  // the ring belongs to this opening of the library
};

// The eleven values FillStreamFromInfo copies.
struct SoundStreamInfo {
  int32_t dataStart = 0;
  int32_t dataBytes = 0;
  int32_t consumed = 0;
  SoundCallbacks callbacks{};
  SoundStreamNotifications notify;
  void* user = nullptr;
};

struct SoundReverbProperties {
  uint32_t environment = 2;
  float volume = 0.417f;
  float decayTime = 0.4f;
  float damping = 0.666f;
};

// The buffer's format followed by its capabilities.
struct SoundBufferFormat {
  plat::AudioFormat format;
  uint32_t capsSize = 20;
  uint32_t capsFlags = 0;
  uint32_t capsBytes = 0;
};

using SoundCoordinateConverter = void (*)(plat::AudioVector* vector);
using SoundDeviceFactory = std::function<std::unique_ptr<plat::CAudioDevice>(size_t index)>;

class CSoundManager {
 public:
  CSoundManager();
  ~CSoundManager();
  // Instances keep a raw pointer to their manager, so its address must not change while it lives.
  // Deleting the copy operations also keeps the compiler from supplying moves.
  CSoundManager(const CSoundManager&) = delete;
  CSoundManager& operator=(const CSoundManager&) = delete;

  // Frame.
  int Initialize(int32_t headerVersion, int checkVersion = 0);
  // Counts the devices that Initialize could really create, which may be fewer than the platform
  // listed. It is 0 before Initialize.
  int GetDeviceCount() const { return int(m_devices.size()); }
  SoundDeviceInfo* GetDevice(int index);
  int GetDeviceCaps(SoundDeviceInfo* device, SoundDeviceCaps* caps);
  int Open(void* window, SoundDeviceInfo* device, uint32_t flags);
  // Destroys all instances, so SoundInstance pointers obtained earlier must not be used
  // afterwards. The device list stays, and Open can be called again with a record from it.
  int Close();
  bool IsOpen() const { return m_open; }
  int32_t GetLastError() const { return m_lastError; }
  // Does not clear the error, so the text can be asked for repeatedly. Read it before the next
  // operation, since many of them clear the error as they start.
  const char* GetErrorText() { return GetErrorString(m_lastError, m_lastDetail); }
  static const char* GetErrorString(int32_t code, uint32_t detail);
  const char* GetVersionText();
  void SetDebugOutput(bool on) { m_debugOutput = on; }
  // Open resets the tick to 5, so a value set before opening is lost. The same goes for the
  // reverse stereo switch, the coordinate system and the stream buffer sizes.
  void SetTimerTick(uint32_t milliseconds) { m_timerTick = milliseconds; }
  void SetReverseStereo(bool on) { m_reverseStereo = on; }
  int SetMasterVolume(int32_t volume);
  int SetCoordinateSystem(int32_t kind, SoundCoordinateConverter converter);
  int GetSpeakerConfig(uint32_t* config);
  int SetSpeakerConfig(uint32_t config);
  int SetCooperativeLevel(void* window, int32_t level);
  int SetPrimaryFormat(uint32_t rate, uint32_t bits, uint32_t channels);
  int SetBigFile(CBigFile* archive);
  void* GetWindow() const { return m_window; }
  uint32_t GetBufferBytes() const { return m_bufferBytes; }
  uint32_t GetBufferMemoryLimit() const { return m_bufferMemoryLimit; }
  void SetBufferMemoryLimit(uint32_t bytes) { m_bufferMemoryLimit = bytes; }
  int GetInstanceCount() const { return int(m_instances.size()); }
  SoundInstance* GetInstance(int index);
  // The manager keeps ownership. The pointer is null while closed, and Close destroys what it
  // pointed to.
  plat::CAudioDevice* GetAudioDevice() { return m_device.get(); }
  // Where DirectSoundCreate's counterpart gets a device; tests give the null device.
  void SetDeviceFactory(SoundDeviceFactory factory) { m_deviceFactory = std::move(factory); }
  static int32_t PercentToVolume(int32_t low, int32_t high, int32_t value);
  // Uses the volume curve unchanged, so the result lies between -10000 and 0 and does not say
  // which side is meant: with 0 to 100, a value of 50 gives -602.
  static int32_t PercentToPanLevel(int32_t low, int32_t high, int32_t value) {
    return PercentToVolume(low, high, value);
  }

  // Loading and the pool.
  int LoadSoundUser(const char* name, LoadedSound* sound, SoundOpenCallback open, SoundReadCallback read,
                    SoundCloseCallback close, void* user, uint32_t flags);
  // The info callback reports the sizes and the format through its pointers, and the fill callback
  // gets the locked buffer to write into, so the data need not arrive as ready PCM.
  int LoadSoundFill(const char* name, LoadedSound* sound, SoundInfoCallback info, SoundReadCallback read,
                    SoundCloseCallback close, SoundFillCallback fill, void* user, uint32_t flags);
  int LoadSoundFile(const char* path, LoadedSound* sound, uint32_t flags);
  int FreeSound(LoadedSound* sound);
  SoundInstance* GetBufferForSound(LoadedSound* sound, uint32_t type);
  SoundInstance* CreateStreamInstance(uint32_t bytes, uint32_t rate, uint32_t bits, uint32_t channels, uint32_t type);
  int CreateInstanceBuffer(const SoundBufferDesc& desc, SoundInstance* instance, uint32_t type);
  int WriteInstanceData(SoundInstance* instance, uint32_t offset, uint32_t bytes, const void* data);
  int IsInstanceFree(SoundInstance* instance);
  int HasInstance3D(const SoundInstance* instance) const;
  int FreeInstance(int index);
  int FreeAllInstaces(int32_t* indexes, int32_t* count, int32_t capacity);
  // The value is -1 after construction and again after each Open.
  int GetLastInstance() const { return m_lastInstance; }

  // Playback.
  int SetPlayParameters(int32_t pan, int32_t volume, uint32_t frequency, uint32_t position);
  // These are the values Reset stores directly in the four fields, so a changed default has to be
  // changed in both places.
  int ResetPlayParameters() { return SetPlayParameters(0, 100, 0, 0); }
  int StartInstance(SoundInstance* instance, uint32_t playFlags, uint32_t keepFlags);
  int Play2D(LoadedSound* sound, uint32_t playFlags);
  int Play3D(LoadedSound* sound, const Sound3DParams* params, uint32_t playFlags);
  int Play2DHeld(LoadedSound* sound, uint32_t playFlags, int32_t* index);
  int Play3DHeld(LoadedSound* sound, const Sound3DParams* params, uint32_t playFlags, int32_t* index);

  // The same verbs come back for a sound, for a held index and for a stream. ForEachInstance,
  // HeldInstance and ForStream are the private helpers that lead from those to instances.
  int StopInstance(SoundInstance* instance);
  int PauseInstance(SoundInstance* instance);
  int ResumeInstance(SoundInstance* instance);
  int SetInstanceVolume(SoundInstance* instance, int32_t volume);
  int SetInstancePan(SoundInstance* instance, int32_t pan);
  int SetInstanceFrequency(SoundInstance* instance, uint32_t hertz);
  int SetInstancePosition(SoundInstance* instance, uint32_t offset);
  int GetInstancePosition(SoundInstance* instance, uint32_t* position);
  // Simply the opposite of IsInstanceFree, so a zero from that call reads as playing, whatever its
  // cause.
  int IsInstancePlaying(SoundInstance* instance) { return IsInstanceFree(instance) ? 0 : 1; }
  int SetInstance3D(SoundInstance* instance, const Sound3DParams* params);
  int SetReverbMix(SoundInstance* instance, float mix);
  int GetBufferFormat(SoundInstance* instance, SoundBufferFormat* format);

  int StopSound(LoadedSound* sound);
  int PauseSound(LoadedSound* sound);
  int ResumeSound(LoadedSound* sound);
  int SetSoundVolume(LoadedSound* sound, int32_t volume);
  int SetSoundPan(LoadedSound* sound, int32_t pan);
  int SetSoundFrequency(LoadedSound* sound, uint32_t hertz);
  int SetSoundPosition(LoadedSound* sound, uint32_t offset);
  int IsSoundPlaying(LoadedSound* sound);
  int SetSound3D(LoadedSound* sound, const Sound3DParams* params);
  int SetSoundReverbMix(LoadedSound* sound, float mix);

  int StopHeldInstance(int index);
  int PauseHeldInstance(int index);
  int ResumeHeldInstance(int index);
  int SetHeldInstanceVolume(int index, int32_t volume);
  int SetHeldInstancePan(int index, int32_t pan);
  int SetHeldInstanceFrequency(int index, uint32_t hertz);
  int SetHeldInstancePosition(int index, uint32_t offset);
  int GetHeldInstancePosition(int index, uint32_t* position);
  int IsHeldInstancePlaying(int index);
  int SetHeldInstance3D(int index, const Sound3DParams* params);
  int SetHeldInstanceReverbMix(int index, float mix);
  int GetHeldInstanceFormat(int index, SoundBufferFormat* format);

  // 3D records: they fill the caller's record only.
  int Init3DParams(Sound3DParams* params);
  int Init3DParamsDirected(Sound3DParams* params);
  int Set3DConeAngles(Sound3DParams* params, uint32_t inside, uint32_t outside);
  int Set3DConeOrientation(Sound3DParams* params, float x, float y, float z);
  int Set3DConeOrientationVector(Sound3DParams* params, const plat::AudioVector* vector);
  int Set3DConeOutsideVolume(Sound3DParams* params, int32_t percent);
  int Set3DConeOutsideLevel(Sound3DParams* params, int32_t hundredthsOfDecibel);
  int Set3DMinDistance(Sound3DParams* params, float distance);
  int Set3DMaxDistance(Sound3DParams* params, float distance);
  int Set3DMode(Sound3DParams* params, uint32_t mode);
  int Set3DPosition(Sound3DParams* params, float x, float y, float z);
  int Set3DPositionVector(Sound3DParams* params, const plat::AudioVector* vector);
  int Set3DVelocity(Sound3DParams* params, float x, float y, float z);
  int Set3DVelocityVector(Sound3DParams* params, const plat::AudioVector* vector);

  // Listener: changes wait for CommitListener.
  int ResetListener();
  int SetListenerPosition(const plat::AudioVector* position);
  int SetListenerPositionXYZ(float x, float y, float z);
  int SetListenerVelocity(const plat::AudioVector* velocity);
  int SetListenerVelocityXYZ(float x, float y, float z);
  int SetListenerOrientation(const plat::AudioVector* front, const plat::AudioVector* top);
  int SetListenerOrientationXYZ(float fx, float fy, float fz, float tx, float ty, float tz);
  int SetDistanceFactor(float factor);
  int SetRolloffFactor(float factor);
  int SetDopplerFactor(float factor);
  int CommitListener();
  // Returns the manager's own record and does not ask the device. The reference is good for the
  // life of the manager.
  const plat::AudioListenerParams& GetListener() const { return m_listener; }
  int SetReverbProperties(const SoundReverbProperties* properties);
  int SetReverbEnvironment(uint32_t environment);
  int SetReverbVolume(float volume);
  int SetReverbDecayTime(float seconds);
  int SetReverbDamping(float damping);
  int GetEaxSupport() const;

  // Cues.
  int SetCues(SoundInstance* instance, int32_t count, SoundCue* cues);
  int StopCues(SoundInstance* instance);
  void PollCues(SoundInstance* instance);
  int PollAllCues();
  int PlayOnceUser(const char* name, SoundOpenCallback open, SoundReadCallback read, SoundCloseCallback close,
                   void* user);
  int PlayOnceFile(const char* path);

  // Streams.
  int PlayStream(const char* name, uint32_t flags, SoundStream** stream, SoundOpenCallback open, SoundReadCallback read,
                 SoundSeekCallback seek, SoundCloseCallback close, void* user);
  int PlayStream3D(const char* name, const Sound3DParams* params, uint32_t flags, SoundStream** stream,
                   SoundOpenCallback open, SoundReadCallback read, SoundSeekCallback seek, SoundCloseCallback close,
                   void* user);
  int PlayStreamNotify(const SoundStreamNotifications* notify, const char* name, uint32_t flags, SoundStream** stream,
                       SoundOpenCallback open, SoundReadCallback read, SoundSeekCallback seek, SoundCloseCallback close,
                       void* user);
  int PlayStream3DNotify(const SoundStreamNotifications* notify, const char* name, const Sound3DParams* params,
                         uint32_t flags, SoundStream** stream, SoundOpenCallback open, SoundReadCallback read,
                         SoundSeekCallback seek, SoundCloseCallback close, void* user);
  int PlayFileStream(const char* path, uint32_t flags, SoundStream** stream);
  int PlayFileStream3D(const char* path, const Sound3DParams* params, uint32_t flags, SoundStream** stream);
  int PlayFileStreamNotify(const SoundStreamNotifications* notify, const char* path, uint32_t flags,
                           SoundStream** stream);
  int PlayFileStream3DNotify(const SoundStreamNotifications* notify, const char* path, const Sound3DParams* params,
                             uint32_t flags, SoundStream** stream);
  int CloseStream(SoundStream* stream);
  int StopStream(SoundStream* stream);
  int PauseStream(SoundStream* stream);
  int ResumeStream(SoundStream* stream);
  int SetStreamVolume(SoundStream* stream, int32_t volume);
  int SetStreamPan(SoundStream* stream, int32_t pan);
  int SetStreamFrequency(SoundStream* stream, uint32_t hertz);
  int IsStreamPlaying(SoundStream* stream);
  int SetStream3D(SoundStream* stream, const Sound3DParams* params);
  int GetStreamFormat(SoundStream* stream, SoundBufferFormat* format);
  int GetStreamSize(SoundStream* stream, int32_t* bytes);
  int GetStreamConsumed(SoundStream* stream, int32_t* bytes);
  void SetStreamBuffer(int32_t portionCount, int32_t portionBytes);
  // The default ring is 32 * 8192 = 262144 bytes. At 22050 Hz, 16 bits and two channels, which is
  // 88200 bytes a second, it holds nearly three seconds. Reset calls this, so each Open starts
  // from these sizes.
  void ResetStreamBuffer() { SetStreamBuffer(32, 8192); }

 private:
  // Only declared here, which is enough for methods that take it by reference. The full definition
  // is needed where those methods are implemented.
  struct StreamRequest;

  void Reset();
  bool Fail(int32_t code, uint32_t detail = 0);
  void ClearError();
  // The attribute lets the compiler check arguments against the format. The hidden this pointer
  // counts as argument 1, so the format is 2 and the first variable argument is 3.
  void Debug(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool RequireOpen();
  bool Require3D();
  void ApplyConverter(plat::AudioVector* vector) const;
  int32_t ScaledVolume(int32_t volume) const;
  int32_t PanLevel(int32_t pan) const;

  bool BuildBufferDesc(LoadedSound* sound, uint32_t bytes, uint32_t rate, uint32_t bits, uint32_t channels);
  bool ReadSoundData(LoadedSound* sound, uint32_t bytes);
  bool FillInstance(SoundInstance* instance, LoadedSound* sound);
  bool MatchesType(const SoundInstance& instance, uint32_t type) const;
  SoundInstance* FindInstance(LoadedSound* sound, uint32_t type, bool mustBeFree);
  bool DuplicateInstance(SoundInstance* target, SoundInstance* source, uint32_t type);
  int TakeFreeSlot(SoundInstance* instance);
  int IndexOf(const SoundInstance* instance) const;
  SoundInstance* RecycleOldestIdle();
  void ReleaseInstance(SoundInstance* instance);
  void DestroySlot(int index);
  void AddInstanceToSound(LoadedSound* sound, int index);
  void RemoveInstanceFromSound(LoadedSound* sound, int index);
  void QueryEaxSupport();

  int PlayInstanceOf(LoadedSound* sound, uint32_t type, const Sound3DParams* params, uint32_t playFlags);
  // A template without a body here: the definition must be visible in the source file that uses
  // it, or the program will not link.
  template <class Operation>
  int ForEachInstance(LoadedSound* sound, Operation operation);
  SoundInstance* HeldInstance(int index);
  void Emulate3D(SoundInstance* instance);

  void ClearCues(SoundInstance* instance);
  void CueThreadProc(SoundInstance* instance);
  void FreeEndedPlayOnceSounds();
  void JoinEndedCueThreads();
  int PlayLoadedOnce(LoadedSound* sound);
  // Static, so that its address fits SoundCueCallback, a plain function pointer. The manager comes
  // in as an argument in place of this. The two stream cues follow the same pattern.
  static void PlayOnceEndCue(CSoundManager* manager, SoundInstance* instance, uint32_t position);

  int OpenStream(const StreamRequest& request);
  bool StartRing(SoundStream* stream, const StreamRequest& request, uint32_t rate, uint32_t bits, uint32_t channels);
  int PlayFileStreamWith(const SoundStreamNotifications* notify, const char* path, const Sound3DParams* params,
                         uint32_t flags, SoundStream** stream);
  SoundInstance* RingOf(const SoundStream* stream) const;
  static void StreamRefillCue(CSoundManager* manager, SoundInstance* instance, uint32_t position);
  static void StreamEndCue(CSoundManager* manager, SoundInstance* instance, uint32_t position);
  void RefillStream(SoundStream* stream, uint32_t cuePosition);
  // Takes two operations because a stream has two shapes: one acts on the sound loaded whole, the
  // other on the instance that serves as the ring.
  template <class SoundOperation, class InstanceOperation>
  int ForStream(SoundStream* stream, SoundOperation onSound, InstanceOperation onInstance);

  const char* m_banner = nullptr;
  // Recursive because a cue callback receives the manager and may call it again; the same thread
  // can then take the lock a second time without blocking itself.
  std::recursive_mutex m_cueLock;
  void* m_window = nullptr;
  bool m_open = false;
  // Goes up whenever Open has created a device, even if the primary format then fails. Reset
  // leaves it alone, so a stream from an earlier opening carries a different number.
  uint32_t m_openings = 0;
  bool m_debugOutput = false;
  int32_t m_lastError = 0;
  uint32_t m_lastDetail = 0;
  uint32_t m_bufferBytes = 0;
  int32_t m_coordinateSystem = 1;
  // Set together with the kind by SetCoordinateSystem. Only this pointer decides whether vectors
  // are converted; null leaves them as they are.
  SoundCoordinateConverter m_converter = nullptr;
  uint32_t m_eaxState = 7;
  uint32_t m_openFlags = 2;
  bool m_reverbPending = false;
  bool m_listenerPending = false;
  bool m_reverseStereo = false;
  int32_t m_masterVolume = 100;
  uint32_t m_timerTick = 5;
  // Declared before m_instances on purpose of order: members are destroyed in reverse, so the
  // instances and their buffers go before the device.
  std::unique_ptr<plat::CAudioDevice> m_device;
  // When empty, plat::CreateAudioDevice is used. Both Initialize and Open consult it, so set it
  // before Initialize, or the listed devices will not be the ones opened.
  SoundDeviceFactory m_deviceFactory;
  uint32_t m_speakerConfig = 0;
  int32_t m_cooperativeLevel = 0;
  std::vector<std::unique_ptr<SoundDeviceInfo>> m_devices;
  // Held through pointers because atomics keep an instance from being copied or moved; its address
  // therefore stays the same when the table grows. Indexes are stored in LoadedSound and used by
  // the held calls, so erasing an entry from the middle would make them point at the wrong
  // instance.
  std::vector<std::unique_ptr<SoundInstance>> m_instances;
  int32_t m_lastInstance = -1;
  int32_t m_playPan = 0;
  int32_t m_playVolume = 100;
  uint32_t m_playFrequency = 0;
  uint32_t m_playPosition = 0;
  int32_t m_streamPortionBytes = 8192;
  int32_t m_streamPortionCount = 32;
  // 2 MiB, the size of eight default stream rings of 262144 bytes.
  uint32_t m_bufferMemoryLimit = 2097152;
  bool m_softwareBuffers = false;
  plat::AudioListenerParams m_listener;
  SoundReverbProperties m_reverb;
  // Set by Open in 3D mode just before CommitListener, and cleared by Close and Reset.
  bool m_hasListener = false;
  // PollAllCues.
  bool m_polledOnce = false;
  // Unsigned, so an elapsed time taken as a difference stays right when the clock wraps: 5 -
  // 4294967290 gives 11. Zero can be a real time, which is why a separate flag marks the first
  // poll.
  uint32_t m_lastPoll = 0;
  // Play-once sounds that have ended, freed on the caller's thread.
  std::vector<LoadedSound*> m_soundsToFree;
  // A thread cannot join itself, so the handles of ended cue threads wait here. Close and the
  // destructor call JoinEndedCueThreads before the vector can be destroyed.
  std::vector<std::thread> m_endedCueThreads;
};
