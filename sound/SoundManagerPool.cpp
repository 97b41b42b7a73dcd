// Loading sounds and the pool of buffers that play them.
#include <algorithm>
#include <cstring>

#include "platform/system/Time.h"
#include "sound/BigFileIoProc.h"
#include "sound/SoundManager.h"
#include "sound/WaveFile.h"

namespace {

// Written into size by both loaders; FreeSound and GetBufferForSound refuse a sound whose size
// differs, so it marks a structure that went through a load.
constexpr uint32_t kLoadedSoundSize = 96;
constexpr uint32_t kSpareBytes = 16;
// GETCURRENTPOSITION2 | CTRLVOLUME | CTRLPAN | CTRLFREQUENCY | STATIC.
constexpr uint32_t kSoundBufferDescFlags = 0x100E2;

// Exactly one of the 2D and 3D bits must be set. With both, true != true gives false; with
// neither, false != false does too.
bool ValidType(uint32_t type) { return ((type & kSoundBuffer3D) != 0) != ((type & kSoundBuffer2D) != 0); }

}  // namespace

// Replaces the description that later sizes and formats every buffer of this sound. Bits and
// channels are cut to 16 bits on the way in.
bool CSoundManager::BuildBufferDesc(LoadedSound* sound, uint32_t bytes, uint32_t rate, uint32_t bits,
                                    uint32_t channels) {
  if (!sound) return Fail(kSoundBadArgument, 1);
  sound->desc = std::make_unique<SoundBufferDesc>();
  sound->desc->flags = kSoundBufferDescFlags;
  sound->desc->bytes = bytes;
  sound->desc->format = {rate, uint16_t(bits), uint16_t(channels)};
  return true;
}

// Reads the data of a loaded (or deferred) sound whose source is open.
bool CSoundManager::ReadSoundData(LoadedSound* sound, uint32_t bytes) {
  // A sound with a fill callback keeps its reader in fillRead and leaves read unset, so the
  // presence of fill decides which one can be called.
  SoundReadCallback read = sound->fill ? sound->fillRead : sound->read;
  // The block is longer than the data by the spare bytes and starts zeroed, so zeros follow the
  // samples: 1000 bytes give a block of 1016. The callback is told only the 1000.
  sound->data.assign(size_t(bytes) + kSpareBytes, 0);
  if (!read(sound->data.data(), bytes, sound->user)) {
    sound->data.clear();
    // clear() alone would keep the capacity, so the shrink is what asks for the memory back.
    sound->data.shrink_to_fit();
    return Fail(kSoundUserReadFailed, 2);
  }
  return true;
}

// Fills the description from what open reports, then reads the data unless the load is deferred.
// The number passed with kSoundBadArgument is the position of the bad parameter. On failure after
// the argument checks the structure is reset, so no half loaded sound is left behind.
int CSoundManager::LoadSoundUser(const char* name, LoadedSound* sound, SoundOpenCallback open, SoundReadCallback read,
                                 SoundCloseCallback close, void* user, uint32_t flags) {
  ClearError();
  if (!name) return Fail(kSoundBadArgument, 1);
  if (!sound) return Fail(kSoundBadArgument, 2);
  if (!open) return Fail(kSoundBadArgument, 3);
  if (!read) return Fail(kSoundBadArgument, 4);
  if (!close) return Fail(kSoundBadArgument, 5);
  *sound = LoadedSound{};
  sound->size = kLoadedSoundSize;
  sound->name = name;
  sound->open = open;
  sound->read = read;
  sound->close = close;
  sound->user = user;
  sound->flags = flags;
  uint32_t dataBytes = 0, rate = 0, bits = 0, channels = 0;
  // When open fails, close is not called; from here on a successful open is matched by one close,
  // even if the read fails.
  if (!open(name, &dataBytes, &rate, &bits, &channels, user)) {
    *sound = LoadedSound{};
    return Fail(kSoundUserOpenFailed);
  }
  bool loaded = BuildBufferDesc(sound, dataBytes, rate, bits, channels);
  // A deferred sound gets only its description here. FillInstance opens the source again for each
  // buffer it has to fill, so the callbacks and user must stay usable after this call.
  if (loaded && !(flags & kSoundLoadDeferred)) loaded = ReadSoundData(sound, dataBytes);
  close(user);
  if (!loaded) *sound = LoadedSound{};
  return loaded;
}

// Variant for data that a callback turns into samples. The raw data stays in memory, and
// FillInstance hands it to fill each time a buffer is created for the sound.
int CSoundManager::LoadSoundFill(const char* name, LoadedSound* sound, SoundInfoCallback info, SoundReadCallback read,
                                 SoundCloseCallback close, SoundFillCallback fill, void* user, uint32_t flags) {
  ClearError();
  if (!name) return Fail(kSoundBadArgument, 1);
  if (!sound) return Fail(kSoundBadArgument, 2);
  if (!info) return Fail(kSoundBadArgument, 3);
  if (!read) return Fail(kSoundBadArgument, 4);
  if (!close) return Fail(kSoundBadArgument, 5);
  if (!fill) return Fail(kSoundBadArgument, 6);
  *sound = LoadedSound{};
  sound->size = kLoadedSoundSize;
  sound->name = name;
  sound->info = info;
  sound->fillRead = read;
  sound->fillClose = close;
  sound->fill = fill;
  sound->user = user;
  // The deferred bit is dropped because a filled sound stores no open callback to read from later;
  // its data has to be in memory before the first fill.
  sound->flags = (flags & ~kSoundLoadDeferred) | kSoundLoadFilled;
  // Two sizes are needed: bufferBytes sizes the sound buffer, dataBytes the raw input. With 4000
  // and 1000, the description says 4000 while 1000 bytes are read and kept.
  uint32_t bufferBytes = 0, dataBytes = 0, rate = 0, bits = 0, channels = 0;
  if (!info(name, &bufferBytes, &dataBytes, &rate, &bits, &channels, user)) {
    *sound = LoadedSound{};
    return Fail(kSoundUserOpenFailed);
  }
  bool loaded = BuildBufferDesc(sound, bufferBytes, rate, bits, channels) && ReadSoundData(sound, dataBytes);
  close(user);
  if (!loaded) {
    *sound = LoadedSound{};
    return 0;
  }
  Debug("\tSound (%s) just loaded...", name);
  return 1;
}

// Loads through LoadSoundUser with the wave callbacks, using a heap context as their user pointer.
int CSoundManager::LoadSoundFile(const char* path, LoadedSound* sound, uint32_t flags) {
  ClearError();
  if (!path) return Fail(kSoundBadArgument, 1);
  auto* context = new WaveContext(kLibraryWaveFormatBytes);
  const std::string name = MakeBigFileName(path);
  // Until the load succeeds the context belongs to this function, as no freeUser has been set that
  // could delete it.
  if (!LoadSoundUser(name.c_str(), sound, LibraryWaveOpen, WaveRead, WaveClose, context, flags)) {
    delete context;
    return 0;
  }
  // Set after the load, since LoadSoundUser resets the structure and would wipe both. The context
  // must outlive the load because a deferred sound reopens its file through it; FreeSound deletes
  // it by calling freeUser.
  sound->flags |= kSoundLoadOwnsContext;
  sound->freeUser = [context] { delete context; };
  return 1;
}

// Destroys the slots that play this sound before its data and user context go. The slots are found
// by their sound pointer, not through the sound's own index list, which the final reset discards
// whole.
int CSoundManager::FreeSound(LoadedSound* sound) {
  ClearError();
  if (!sound || sound->size != kLoadedSoundSize) return Fail(kSoundBadArgument, 1);
  for (size_t i = 0; i < m_instances.size(); ++i) {
    if (m_instances[i] && m_instances[i]->sound == sound) DestroySlot(int(i));
  }
  if (sound->freeUser) sound->freeUser();
  *sound = LoadedSound{};
  return 1;
}

// Linear search by address; -1 means the record is not in the pool.
int CSoundManager::IndexOf(const SoundInstance* instance) const {
  for (size_t i = 0; i < m_instances.size(); ++i) {
    if (m_instances[i].get() == instance) return int(i);
  }
  return -1;
}

// The notify setting must agree both ways. A 3D buffer then serves any 3D request. A 2D buffer
// needs the 2D bit, and the emulated 3D flag only if the request asks for it, so an emulated
// instance can still serve a plain 2D request.
bool CSoundManager::MatchesType(const SoundInstance& instance, uint32_t type) const {
  if (((instance.flags & kSoundInstanceNotify) != 0) != ((type & kSoundBufferNotify) != 0)) return false;
  if (instance.has3DBuffer) return (type & kSoundBuffer3D) != 0;
  if (!(type & kSoundBuffer2D)) return false;
  return !(type & kSoundBufferEmulated3D) || (instance.flags & kSoundInstanceEmulated3D);
}

// The first instance of the sound that a new play may take: neither paused
// nor held, of the type, and (for a ready one) not playing.
SoundInstance* CSoundManager::FindInstance(LoadedSound* sound, uint32_t type, bool mustBeFree) {
  // The list may contain -1 where an instance was removed; such entries are passed over by the
  // null check below.
  for (const int32_t index : sound->instances) {
    SoundInstance* instance = GetInstance(index);
    // A list kept across a close of the library may name another sound's slot.
    if (!instance || !instance->buffer || instance->sound != sound) continue;
    if ((instance->flags & (kSoundInstancePaused | 0x80)) || !MatchesType(*instance, type)) continue;
    if (!mustBeFree || IsInstanceFree(instance)) return instance;
  }
  return nullptr;
}

// Slots change under the cue lock: a cue's poll may free a sound's slots
// on the timer thread.
int CSoundManager::TakeFreeSlot(SoundInstance* instance) {
  // Takes ownership of the record and returns its index. Empty slots are reused first and the
  // others do not move, because sounds refer to their instances by index. Example: with slots 0
  // and 2 used and 1 empty, the record goes to 1.
  std::lock_guard lock(m_cueLock);
  for (size_t i = 0; i < m_instances.size(); ++i) {
    if (!m_instances[i]) {
      m_instances[i].reset(instance);
      return int(i);
    }
  }
  m_instances.emplace_back(instance);
  return int(m_instances.size() - 1);
}

// Strips the idle instance that started longest ago and returns it empty, still in its slot, ready
// for CreateInstanceBuffer. Returns null if none qualifies.
SoundInstance* CSoundManager::RecycleOldestIdle() {
  const uint32_t now = plat::TimeMilliseconds();
  SoundInstance* oldest = nullptr;
  uint32_t oldestAge = 0;
  for (const auto& instance : m_instances) {
    if (!instance || !instance->buffer || (instance->flags & (kSoundInstancePaused | 0x80))) continue;
    if (!IsInstanceFree(instance.get())) continue;
    // Unsigned subtraction stays right when the millisecond clock wraps: start 0xFFFFFF00 and now
    // 0x100 give 0x200, or 512 ms.
    const uint32_t age = now - instance->startTime;
    // The strict comparison against an initial 0 means an instance started in this same
    // millisecond is not taken, and the first of equal ages wins.
    if (age > oldestAge) {
      oldest = instance.get();
      oldestAge = age;
    }
  }
  if (!oldest) return nullptr;
  Debug("Founded other CSM 2D/3D buffer no more used %p", static_cast<void*>(oldest));
  // Unlinked from the old sound while the sound pointer is still set; otherwise that sound would
  // go on listing and counting a slot that now plays something else.
  if (oldest->sound) RemoveInstanceFromSound(oldest->sound, IndexOf(oldest));
  ReleaseInstance(oldest);
  oldest->sound = nullptr;
  return oldest;
}

// Finds a buffer in order of cost: an idle instance of the sound, a duplicate of a matching one, a
// recycled idle slot, then a new record. Ended play-once sounds are freed first, and ClearError
// follows so that errors from that cleanup are not reported as this call's.
SoundInstance* CSoundManager::GetBufferForSound(LoadedSound* sound, uint32_t type) {
  FreeEndedPlayOnceSounds();
  ClearError();
  if (!RequireOpen()) return nullptr;
  if (!sound || sound->size != kLoadedSoundSize || !sound->desc) return Fail(kSoundBadArgument, 1), nullptr;
  if (!ValidType(type)) return Fail(kSoundBadArgument, 2), nullptr;
  if (SoundInstance* ready = FindInstance(sound, type, true)) return ready;
  Debug("Can't find ready CSM buffer of specified type with that sound");
  // The source may be busy here, since only its buffer is being duplicated. If duplication fails,
  // the unique_ptr deletes the new record and the search goes on below.
  if (SoundInstance* similar = m_softwareBuffers ? FindInstance(sound, type, false) : nullptr) {
    auto duplicate = std::make_unique<SoundInstance>();
    if (DuplicateInstance(duplicate.get(), similar, type)) {
      Debug("Duplicating similar buffer.");
      duplicate->sound = sound;
      // The raw pointer is saved first, as release() empties the unique_ptr when the pool takes
      // the record over. The duplicate is returned without a call to FillInstance.
      SoundInstance* taken = duplicate.get();
      AddInstanceToSound(sound, TakeFreeSlot(duplicate.release()));
      return taken;
    }
  }
  SoundInstance* record = nullptr;
  // The limit is soft. Reaching it exactly already counts: 900 bytes in use plus 100 with a limit
  // of 1000 tries to recycle. At most one instance is stripped, and if none is idle a new buffer
  // is made anyway.
  if (m_bufferBytes + sound->desc->bytes >= m_bufferMemoryLimit) record = RecycleOldestIdle();
  if (!record) {
    Debug("cannot find another CSM 2D/3D buffer");
    record = new SoundInstance;
    TakeFreeSlot(record);
    Debug("Creating new CSM buffer of specified type at %p (%d)", static_cast<void*>(record), GetInstanceCount());
  }
  if (!CreateInstanceBuffer(*sound->desc, record, type)) return nullptr;
  Debug("DS Sound buffer of specified type created at %p", static_cast<void*>(record->buffer.get()));
  if (!FillInstance(record, sound)) return nullptr;
  // Linked to the sound only after filling succeeded, so FindInstance cannot hand out a buffer
  // that holds no samples.
  record->sound = sound;
  AddInstanceToSound(sound, IndexOf(record));
  return record;
}

// Makes a pooled buffer from a bare format, without a loaded sound, and leaves it unfilled.
SoundInstance* CSoundManager::CreateStreamInstance(uint32_t bytes, uint32_t rate, uint32_t bits, uint32_t channels,
                                                   uint32_t type) {
  ClearError();
  if (!RequireOpen()) return nullptr;
  // The signed cast rejects zero and also sizes from 0x80000000 up, which turn negative.
  if (int32_t(bytes) <= 0) return Fail(kSoundBadArgument, 1), nullptr;
  if (!ValidType(type)) return Fail(kSoundBadArgument, 5), nullptr;
  const SoundBufferDesc desc{kSoundBufferDescFlags, bytes, {rate, uint16_t(bits), uint16_t(channels)}};
  auto* record = new SoundInstance;
  const int index = TakeFreeSlot(record);
  if (!CreateInstanceBuffer(desc, record, type)) {
    // The record is already in the pool, so it is removed through its slot rather than deleted
    // directly.
    DestroySlot(index);
    return nullptr;
  }
  return record;
}

// Creates the platform buffer and records its kind on the instance. Without a device the buffer is
// null and the call fails like any other creation error.
int CSoundManager::CreateInstanceBuffer(const SoundBufferDesc& desc, SoundInstance* instance, uint32_t type) {
  if (!instance) return Fail(kSoundBadArgument, 2);
  uint32_t flags = 0;
  if (type & kSoundBuffer3D) {
    flags |= plat::kAudioBuffer3D;
    if (!(m_openFlags & kSoundOpenNoMuteAtMaxDistance)) flags |= plat::kAudioBufferMuteAtMaxDistance;
  }
  instance->buffer = m_device ? m_device->CreateBuffer(desc.format, desc.bytes, flags) : nullptr;
  if (!instance->buffer) return Fail(kSoundCreateBufferFailed);
  instance->has3DBuffer = (type & kSoundBuffer3D) != 0;
  if (instance->has3DBuffer && (m_eaxState & 1)) QueryEaxSupport();
  // Flags are only added here, so a reused record must arrive with them cleared, as
  // ReleaseInstance does.
  if (type & kSoundBufferNotify) instance->flags |= kSoundInstanceNotify;
  if (type & kSoundBufferEmulated3D) instance->flags |= kSoundInstanceEmulated3D;
  // Counted only once the buffer exists, as GetBufferForSound compares this total with the memory
  // limit.
  m_bufferBytes += desc.bytes;
  return 1;
}

bool CSoundManager::DuplicateInstance(SoundInstance* target, SoundInstance* source, uint32_t type) {
  if (!m_softwareBuffers) return false;
  target->buffer = source->buffer->Duplicate();
  if (!target->buffer) return false;
  target->has3DBuffer = source->has3DBuffer;
  if (type & kSoundBufferNotify) target->flags |= kSoundInstanceNotify;
  if (type & kSoundBufferEmulated3D) target->flags |= kSoundInstanceEmulated3D;
  return true;
}

// Puts the sound's samples into a new buffer by one of three routes: the fill callback, data
// already in memory, or a fresh read of a deferred source.
bool CSoundManager::FillInstance(SoundInstance* instance, LoadedSound* sound) {
  const uint32_t bytes = sound->desc->bytes;
  if (sound->flags & kSoundLoadFilled) {
    void *first = nullptr, *second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    if (!instance->buffer->Lock(0, bytes, &first, &firstBytes, &second, &secondBytes)) return Fail(kSoundLockFailed);
    if (second) Debug("Problem : should not have two buffers portions");
    // Locking the whole buffer from offset 0 should yield one portion, so fill receives only the
    // first and its size.
    sound->fill(first, sound->data.data(), firstBytes, sound->user);
    // Yields true when Unlock succeeds; otherwise Fail records the error and its result makes the
    // expression false.
    return instance->buffer->Unlock() || Fail(kSoundUnlockFailed);
  }
  const bool deferred = (sound->flags & kSoundLoadDeferred) != 0;
  if (deferred) {
    uint32_t dataBytes = 0, rate = 0, bits = 0, channels = 0;
    if (!sound->open(sound->name.c_str(), &dataBytes, &rate, &bits, &channels, sound->user))
      return Fail(kSoundUserOpenFailed);
    // Reads the size from the description, not the one just reported by open, because the buffer
    // was created with the description's size.
    const bool read = ReadSoundData(sound, bytes);
    sound->close(sound->user);
    if (!read) return false;
  }
  const bool written = WriteInstanceData(instance, 0, bytes, sound->data.data());
  // A deferred sound gives its copy back whether or not the write worked, so the next new buffer
  // reads the source again.
  if (deferred) {
    sound->data.clear();
    sound->data.shrink_to_fit();
  }
  return written;
}

// Copies data into the buffer at offset, following a lock that comes back in two portions.
int CSoundManager::WriteInstanceData(SoundInstance* instance, uint32_t offset, uint32_t bytes, const void* data) {
  if (!instance || !instance->buffer) return Fail(kSoundBadArgument, 1);
  if (!data) return Fail(kSoundBadArgument, 4);
  void *first = nullptr, *second = nullptr;
  uint32_t firstBytes = 0, secondBytes = 0;
  if (!instance->buffer->Lock(offset, bytes, &first, &firstBytes, &second, &secondBytes)) return Fail(kSoundLockFailed);
  std::memcpy(first, data, firstBytes);
  // The second portion continues where the first stopped. If 300 bytes are locked as 100 and 200,
  // this copies 200 bytes starting at data + 100.
  if (second) std::memcpy(second, static_cast<const uint8_t*>(data) + firstBytes, secondBytes);
  return instance->buffer->Unlock() || Fail(kSoundUnlockFailed);
}

// A missing instance or buffer counts as free; otherwise neither the playing nor the looping
// status bit may be set.
int CSoundManager::IsInstanceFree(SoundInstance* instance) {
  if (!instance || !instance->buffer) return 1;
  return (instance->buffer->GetStatus() & (plat::kAudioStatusPlaying | plat::kAudioStatusLooping)) == 0;
}

// True for a real 3D buffer and for a 2D one that emulates 3D; null gives 0.
int CSoundManager::HasInstance3D(const SoundInstance* instance) const {
  return instance && (instance->has3DBuffer || (instance->flags & kSoundInstanceEmulated3D));
}

// Empties the record but leaves it in its slot, so it can be recycled. Does nothing if there is no
// buffer.
void CSoundManager::ReleaseInstance(SoundInstance* instance) {
  if (!instance->buffer) return;
  // Subtracts what was counted at creation; the counter is unsigned, so a
  // released duplicate lowers it too.
  m_bufferBytes -= instance->buffer->GetBytes();
  // Cues are stopped while the buffer still exists, before the reset below destroys it.
  if (instance->cuesActive || instance->timer || instance->cueThread.joinable()) StopCues(instance);
  instance->has3DBuffer = false;
  instance->flags = 0;
  instance->buffer.reset();
}

void CSoundManager::DestroySlot(int index) {
  SoundInstance* instance = GetInstance(index);
  if (!instance) return;
  ReleaseInstance(instance);
  // The lock is taken after the release and covers only the change to the slot, which stays in the
  // vector as null so that other indexes keep their meaning.
  std::lock_guard lock(m_cueLock);
  m_instances[size_t(index)].reset();
}

// Reuses a -1 entry before growing the list. In the log, current is the number of live entries and
// max the length of the list.
void CSoundManager::AddInstanceToSound(LoadedSound* sound, int index) {
  auto empty = std::find(sound->instances.begin(), sound->instances.end(), -1);
  if (empty != sound->instances.end()) {
    *empty = index;
  } else {
    sound->instances.push_back(index);
  }
  ++sound->liveInstances;
  Debug("Adding buffer %d for sound %s (current=%d,max=%d)", index, sound->name.c_str(), sound->liveInstances,
        int(sound->instances.size()));
}

// Marks the entry -1 instead of erasing it: {3, 5, 7} without 5 becomes {3, -1, 7}, and the next
// added index takes that place. An index not listed changes nothing, so the live count stays in
// step.
void CSoundManager::RemoveInstanceFromSound(LoadedSound* sound, int index) {
  auto entry = std::find(sound->instances.begin(), sound->instances.end(), index);
  if (entry == sound->instances.end()) return;
  --sound->liveInstances;
  Debug("Suppressing buffer %d for sound %s (current=%d,max=%d)", index, sound->name.c_str(), sound->liveInstances,
        int(sound->instances.size()));
  *entry = -1;
}

// Only clears the held flag; the buffer, its slot and any playback are left alone. An empty slot
// within range also returns 1.
int CSoundManager::FreeInstance(int index) {
  ClearError();
  if (index < 0 || index >= GetInstanceCount()) return Fail(kSoundBadArgument, 1);
  if (SoundInstance* instance = GetInstance(index)) instance->flags &= ~kSoundInstanceHeld;
  return 1;
}

// Works only if the library was opened with kSoundOpenKeepHeld; otherwise it returns 0 with
// indexes and count untouched.
int CSoundManager::FreeAllInstaces(int32_t* indexes, int32_t* count, int32_t capacity) {
  ClearError();
  if (!(m_openFlags & kSoundOpenKeepHeld)) return 0;
  if (!indexes) return Fail(kSoundBadArgument, 1);
  if (!count) return Fail(kSoundBadArgument, 2);
  *count = 0;
  for (size_t i = 0; i < m_instances.size(); ++i) {
    SoundInstance* instance = m_instances[i].get();
    if (!instance || !(instance->flags & 0x80000) || (instance->flags & kSoundInstancePaused)) continue;
    if (!IsInstanceFree(instance)) continue;
    // The held flag is cleared only for an index that was stored. With capacity 2 and five
    // matches, count ends at 2, the other three keep their flags, and the call still returns 1.
    if (*count < capacity) {
      indexes[(*count)++] = int32_t(i);
      instance->flags &= ~kSoundInstanceHeld;
    } else {
      Debug("FreeAllInstaces : No enough memory to store freed instances");
    }
  }
  return 1;
}
