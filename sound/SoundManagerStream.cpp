// Streams: a looping ring of equal portions; a cue at the end of each
// portion refills it from the source while the cursor plays the others.
#include <cstring>

#include "platform/system/Time.h"
#include "sound/BigFileIoProc.h"
#include "sound/SoundManager.h"
#include "sound/WaveFile.h"

// One parameter set for every way of opening a stream. The public Play functions fill it and
// OpenStream and StartRing read it, so 2D, 3D, notifying and file streams share a single opening
// path.
struct CSoundManager::StreamRequest {
  const char* name;
  // When set, its size member must be 68, or OpenStream refuses the request as bad argument 2.
  const Sound3DParams* params;  // null for a 2D stream
  uint32_t flags;
  // Reset to null before the other checks and filled only on success, so a caller finds null here
  // after OpenStream fails.
  SoundStream** out;
  SoundCallbacks callbacks;
  void* user;
  // Copied into the stream while it opens, so the caller's structure need not outlive the call.
  // Null means no notifications.
  const SoundStreamNotifications* notify;
  // Releases the user pointer when the stream is done with it. It is empty when the caller keeps
  // ownership, hence the test before each call.
  std::function<void()> freeUser;
};

namespace {

constexpr uint32_t kSoundStreamSize = 84;

// Finds the stream behind a cue callback. It reads the user pointer of the cue at nextCue, so it
// holds only while nextCue still indexes the cue being delivered.
SoundStream* StreamOfCue(SoundInstance* instance) {
  return static_cast<SoundStream*>(instance->cues[instance->nextCue].user);
}

// The size member serves as the mark of a usable stream. Functions that take a stream from the
// caller test it before reading any other member.
bool ValidStream(const SoundStream* stream) { return stream && stream->size == kSoundStreamSize; }

}  // namespace

// Opens the source to learn its format, settles the ring's geometry, then either loads a short
// sound whole or hands over to StartRing. The unique_ptr owns the stream until the end, so an
// early return deletes it. The source and the user data are not covered by that and have to be
// released by hand on each failure after the open.
int CSoundManager::OpenStream(const StreamRequest& request) {
  ClearError();
  if (request.out) *request.out = nullptr;
  if (!request.name) return Fail(kSoundBadArgument, 1);
  const SoundCallbacks& c = request.callbacks;
  if (!c.open || !c.read || !c.seek || !c.close) return Fail(kSoundBadArgument, 4);
  if (request.params && request.params->size != 68) return Fail(kSoundBadArgument, 2);
  auto stream = std::make_unique<SoundStream>();
  stream->freeUser = request.freeUser;
  uint32_t dataBytes = 0, rate = 0, bits = 0, channels = 0;
  if (!c.open(request.name, &dataBytes, &rate, &bits, &channels, request.user)) {
    // The close callback is not called after a failed open. The open callback has to undo its own
    // work, as the one in VktFile.cpp does.
    if (stream->freeUser) stream->freeUser();
    return Fail(kSoundUserOpenFailed);
  }
  stream->dataBytes = int32_t(dataBytes);
  // Whole bytes per sample come first, so fewer than 8 bits give 0, which is refused below before
  // it can be a divisor.
  const uint32_t bytesPerSecond = bits / 8 * rate * channels;
  if (request.flags & kSoundStreamManagerGeometry) {
    stream->portionCount = m_streamPortionCount;
    stream->portionBytes = m_streamPortionBytes;
  } else {
    stream->portionCount = 32;
    // A portion is a 32nd of a second, rounded up, then rounded up again to a multiple of 4. At
    // 44100 Hz, 16 bits, stereo, 176400 bytes per second give 5513 and then 5516 bytes, so the
    // ring holds 176512 bytes, just over a second.
    stream->portionBytes = int32_t(((bytesPerSecond + 31) / 32 + 3) / 4 * 4);
  }
  // Multiplied in 64 bits, because the manager's geometry is set by callers and could overflow.
  // The ring must fit an int32_t, the type of the cue positions and of the consumed count.
  const int64_t ringBytes = int64_t(stream->portionCount) * stream->portionBytes;
  if (stream->portionCount <= 0 || stream->portionBytes <= 0 || ringBytes > INT32_MAX || bytesPerSecond == 0) {
    c.close(request.user);
    if (stream->freeUser) stream->freeUser();
    return Fail(kSoundBadArgument, 3);
  }
  // Milliseconds of sound in the ring, 1000 for the 176512 bytes above. RefillStream compares the
  // time between refills with it.
  stream->ringDuration = uint32_t(ringBytes * 1000 / bytesPerSecond);
  // Before the cues start: the timer may refill the ring at once.
  if (request.notify) stream->notify = *request.notify;

  // Only data strictly shorter than the ring goes this way. StartRing can therefore count on at
  // least one full ring of data for its first read.
  if (int64_t(dataBytes) < ringBytes) {
    // Short enough to load and play whole.
    c.close(request.user);
    // LoadSoundUser opens the source again through the same callbacks, which is why it is closed
    // first. No ring or cue exists for such a stream, and a non-null wholeSound tells the other
    // methods so.
    stream->wholeSound = std::make_unique<LoadedSound>();
    LoadedSound* sound = stream->wholeSound.get();
    // Either loop flag makes the loaded sound loop. Apart from the parameters flag, the remaining
    // request flags are dropped here.
    const uint32_t playFlags =
        (request.flags & kSoundPlayWithParameters) | ((request.flags & (kSoundPlayLoop | kSoundStreamLooping)) ? 1 : 0);
    const bool played = LoadSoundUser(request.name, sound, c.open, c.read, c.close, request.user, 0) &&
                        (request.params ? Play3D(sound, request.params, playFlags) : Play2D(sound, playFlags));
    if (!played) {
      // Loading can succeed and playing still fail, so a sound that was filled in is freed before
      // the stream goes.
      if (sound->size) FreeSound(sound);
      if (stream->freeUser) stream->freeUser();
      return 0;
    }
  } else if (!StartRing(stream.get(), request, rate, bits, channels)) {
    // StartRing has already closed the source and run freeUser through its abandon step, so
    // neither may be repeated here.
    return 0;
  }
  if (request.out) *request.out = stream.release();
  return 1;
}

// Creates the ring buffer, fills it completely, places the cues and starts it. The order matters:
// everything the cue callbacks read from the stream must be set before StartInstance, since a
// refill may follow at once. On failure it releases the source, the slot and the user data itself,
// leaving only the stream object to OpenStream.
bool CSoundManager::StartRing(SoundStream* stream, const StreamRequest& request, uint32_t rate, uint32_t bits,
                              uint32_t channels) {
  const SoundCallbacks& c = request.callbacks;
  const uint32_t ringBytes = uint32_t(stream->portionCount * stream->portionBytes);
  uint32_t type = kSoundBuffer2D | kSoundBufferNotify;
  if (request.params) {
    type = (m_openFlags & kSoundOpenSoftware3D) ? kSoundBuffer2D | kSoundBufferNotify | kSoundBufferEmulated3D
                                                : kSoundBuffer3D | kSoundBufferNotify;
  }
  auto abandon = [&](SoundInstance* instance) {
    // The error is saved first because the close callback and DestroySlot may overwrite it. Fail
    // then reports the original cause.
    const int32_t code = m_lastError;
    const uint32_t detail = m_lastDetail;
    c.close(request.user);
    if (instance) DestroySlot(IndexOf(instance));
    if (stream->freeUser) stream->freeUser();
    return Fail(code, detail);
  };
  SoundInstance* instance = CreateStreamInstance(ringBytes, rate, bits, channels, type);
  if (!instance) return abandon(nullptr);
  instance->flags |= kSoundInstanceStream | 0x80;
  // What seek returns here, before the first read, is the value RefillStream passes back with
  // kSoundSeekStart when the stream loops.
  stream->dataStart = c.seek(0, kSoundSeekCurrent, request.user);
  std::vector<uint8_t> first(ringBytes);
  if (!c.read(first.data(), ringBytes, request.user)) {
    Fail(kSoundStreamReadFailed);
    return abandon(instance);
  }
  // The whole ring has been read ahead, so the count starts at ringBytes although nothing has been
  // heard yet.
  stream->consumed = int32_t(ringBytes);
  stream->flags = request.flags;
  stream->scratch.assign(size_t(stream->portionBytes), 0);

  std::vector<SoundCue> cues;
  for (int32_t i = 0; i < stream->portionCount; ++i) {
    // Each refill cue sits on the last byte of its portion, so the cursor has just finished a
    // portion when its refill is asked for. With 5516-byte portions the cues lie at 5515, 11031
    // and so on.
    cues.push_back({kSoundCueBytes, (i + 1) * stream->portionBytes - 1, StreamRefillCue, stream, 0});
  }
  // Where in the ring the last byte of data is passed. With 400000 bytes of data and a ring of
  // 176512, that is 46976 after two full turns.
  int32_t end = int32_t(uint32_t(stream->dataBytes) % ringBytes);
  const int32_t blockAlign = int32_t(bits / 8 * channels);
  for (const SoundCue& refill : cues) {
    // A 3D buffer's cues clash only on the same byte, a 2D buffer's as soon as they share a sample
    // frame. With 4-byte frames, an end at 5512 and a refill at 5515 both fall in frame 1378, so
    // the end moves back to 5508.
    if (request.params ? refill.position == end : refill.position / blockAlign == end / blockAlign) {
      // The end cue must be a cue of its own, so it moves just before the refill.
      end = request.params ? end - 1 : std::max(end / blockAlign - 1, 0) * blockAlign;
      break;
    }
  }
  cues.push_back({kSoundCueBytes, end, StreamEndCue, stream, 0});
  // Full turns to let pass before the end cue counts. In the example it is 2: the cue takes it to
  // 1, then 0, and on the third pass to -1, which stops the stream after 2 x 176512 + 46976 =
  // 400000 bytes.
  stream->wrapsLeft = int32_t(uint32_t(stream->dataBytes) / ringBytes);
  stream->callbacks = c;
  stream->user = request.user;
  // The data goes in before the cues and the start, so the cursor never plays an unfilled ring.
  if (!WriteInstanceData(instance, 0, ringBytes, first.data())) return abandon(instance);
  if (!SetCues(instance, int32_t(cues.size()), cues.data())) return abandon(instance);
  // The play flag is translated to the stream's own loop flag, the one that RefillStream and
  // StreamEndCue test.
  if (request.flags & kSoundPlayLoop) {
    stream->flags |= kSoundStreamLooping;
    instance->flags |= kSoundStreamLooping;
  }
  stream->instance = instance;
  // Remembers which opening of the library the ring belongs to; RingOf compares it later.
  stream->libraryOpening = m_openings;
  // The 3D settings are applied before the start, so the first samples are already heard with
  // them.
  if (request.params) {
    CommitListener();
    SetInstance3D(instance, request.params);
  }
  // Must be set before the start, because the first refill measures its elapsed time from here and
  // would otherwise see a false lap.
  stream->lastRefill = plat::TimeMilliseconds();
  // The buffer itself loops whether or not the stream does, since the ring is played round and
  // round. A stream that does not loop is ended by StreamEndCue.
  if (!StartInstance(instance, request.flags | kSoundPlayLoop, 0)) {
    // The cues are live by now and point at the stream and its source, which abandon is about to
    // release.
    StopCues(instance);
    return abandon(instance);
  }
  if (!request.params) Debug("Streaming file %s : %p", request.name, static_cast<void*>(instance));
  return true;
}

void CSoundManager::StreamRefillCue(CSoundManager* manager, SoundInstance* instance, uint32_t position) {
  manager->RefillStream(StreamOfCue(instance), position);
}

// Writes the portion the cursor has just left with the next data from the source. At the end of
// the data it either continues from the start or pads with silence. If a read or the write fails,
// it sets stopEvent.
void CSoundManager::RefillStream(SoundStream* stream, uint32_t cuePosition) {
  SoundInstance* instance = stream->instance;
  if (stream->notify.refill) stream->notify.refill(this, stream, stream->user);
  const uint32_t now = plat::TimeMilliseconds();
  // The unsigned difference stays right when the millisecond counter wraps around to zero.
  if (now - stream->lastRefill > stream->ringDuration) {
    // The cursor has lapped the ring since the last refill: what lies ahead
    // of it is stale, so play resumes where the fresh data goes.
    instance->buffer->SetCurrentPosition(cuePosition);
  }
  stream->lastRefill = now;
  const int32_t portion = stream->portionBytes;
  // Bytes still to come, at most one portion and never negative. With 400000 bytes of data, 176512
  // are read at the opening and 40 refills take 220640 more, so the next one gets n = 2848.
  const int32_t n = std::min(portion, std::max(stream->dataBytes - stream->consumed, 0));
  const SoundCallbacks& c = stream->callbacks;
  if (n > 0 && !c.read(stream->scratch.data(), uint32_t(n), stream->user)) {
    instance->stopEvent = true;
    return;
  }
  if (n == portion) {
    stream->consumed += n;
  } else if (stream->flags & kSoundStreamLooping) {
    // Reached with n below a full portion, including n = 0 when the data ended exactly on a
    // portion boundary. The notification comes before the seek.
    if (stream->notify.loop) stream->notify.loop(this, stream, stream->user);
    c.seek(stream->dataStart, kSoundSeekStart, stream->user);
    // Fills the rest of the portion from the start of the data, 2668 bytes in the example, so the
    // loop has no gap. The data is at least a ring long, so this read cannot run past its end.
    if (!c.read(stream->scratch.data() + n, uint32_t(portion - n), stream->user)) {
      instance->stopEvent = true;
      return;
    }
    // The count restarts with only the bytes taken after the seek.
    stream->consumed = portion - n;
  } else {
    stream->consumed += n;
    // Silence covers what the cursor may still play between the end of the data and the stop;
    // later refills come here with n = 0 and clear whole portions.
    std::memset(stream->scratch.data() + n, 0, size_t(portion - n));
  }
  // Steps back from the portion's last byte to its first: a cue at 5515 with 5516-byte portions
  // gives offset 0.
  if (!WriteInstanceData(instance, cuePosition - uint32_t(portion) + 1, uint32_t(portion), stream->scratch.data()))
    instance->stopEvent = true;
}

// Passed once per turn of the ring. A looping stream ignores it; otherwise it counts down the full
// turns and stops the buffer on the pass where the data really ends, before telling the caller.
void CSoundManager::StreamEndCue(CSoundManager* manager, SoundInstance* instance, uint32_t) {
  SoundStream* stream = StreamOfCue(instance);
  if (stream->flags & kSoundStreamLooping) return;
  if (--stream->wrapsLeft >= 0) return;
  instance->stopEvent = true;
  instance->buffer->Stop();
  if (stream->notify.end) stream->notify.end(manager, stream, stream->user);
}

int CSoundManager::PlayStream(const char* name, uint32_t flags, SoundStream** stream, SoundOpenCallback open,
                              SoundReadCallback read, SoundSeekCallback seek, SoundCloseCallback close, void* user) {
  // The empty freeUser leaves the user pointer with the caller, who must keep it alive until the
  // stream is closed.
  return OpenStream({name, nullptr, flags, stream, {open, read, seek, close}, user, nullptr, {}});
}

int CSoundManager::PlayStream3D(const char* name, const Sound3DParams* params, uint32_t flags, SoundStream** stream,
                                SoundOpenCallback open, SoundReadCallback read, SoundSeekCallback seek,
                                SoundCloseCallback close, void* user) {
  if (!Require3D()) return 0;
  // Null params are accepted and give a 2D stream, because OpenStream decides by that pointer
  // alone.
  return OpenStream({name, params, flags, stream, {open, read, seek, close}, user, nullptr, {}});
}

int CSoundManager::PlayStreamNotify(const SoundStreamNotifications* notify, const char* name, uint32_t flags,
                                    SoundStream** stream, SoundOpenCallback open, SoundReadCallback read,
                                    SoundSeekCallback seek, SoundCloseCallback close, void* user) {
  return OpenStream({name, nullptr, flags, stream, {open, read, seek, close}, user, notify, {}});
}

int CSoundManager::PlayStream3DNotify(const SoundStreamNotifications* notify, const char* name,
                                      const Sound3DParams* params, uint32_t flags, SoundStream** stream,
                                      SoundOpenCallback open, SoundReadCallback read, SoundSeekCallback seek,
                                      SoundCloseCallback close, void* user) {
  if (!Require3D()) return 0;
  return OpenStream({name, params, flags, stream, {open, read, seek, close}, user, notify, {}});
}

// Streams a file through the library's own wave callbacks. The four PlayFileStream methods differ
// only in whether they pass notify and params.
int CSoundManager::PlayFileStreamWith(const SoundStreamNotifications* notify, const char* path,
                                      const Sound3DParams* params, uint32_t flags, SoundStream** stream) {
  ClearError();
  if (!path) return Fail(kSoundBadArgument, 1);
  if (params && !Require3D()) return 0;
  // Deleted by the freeUser function below. CloseStream runs that last, after the close callback
  // has made its final use of the context.
  auto* context = new WaveContext(kLibraryWaveFormatBytes);
  // The string must live until OpenStream returns, since a short sound is opened a second time by
  // name.
  const std::string name = MakeBigFileName(path);
  return OpenStream({name.c_str(), params, flags | kSoundStreamOwnsContext, stream, kLibraryWaveCallbacks, context,
                     notify, [context] { delete context; }});
}

int CSoundManager::PlayFileStream(const char* path, uint32_t flags, SoundStream** stream) {
  return PlayFileStreamWith(nullptr, path, nullptr, flags, stream);
}
int CSoundManager::PlayFileStream3D(const char* path, const Sound3DParams* params, uint32_t flags,
                                    SoundStream** stream) {
  return PlayFileStreamWith(nullptr, path, params, flags, stream);
}
int CSoundManager::PlayFileStreamNotify(const SoundStreamNotifications* notify, const char* path, uint32_t flags,
                                        SoundStream** stream) {
  return PlayFileStreamWith(notify, path, nullptr, flags, stream);
}
int CSoundManager::PlayFileStream3DNotify(const SoundStreamNotifications* notify, const char* path,
                                          const Sound3DParams* params, uint32_t flags, SoundStream** stream) {
  return PlayFileStreamWith(notify, path, params, flags, stream);
}

// Closing the library releases every ring; a stream kept across it has none.
SoundInstance* CSoundManager::RingOf(const SoundStream* stream) const {
  // If the library was closed and opened again, m_open is true but the counts differ, and the old
  // instance pointer must not be followed.
  return m_open && stream->libraryOpening == m_openings ? stream->instance : nullptr;
}

// Also works on a closed library, so a stream can outlive it. The three branches are a sound
// loaded whole, a live ring, and a ring already released with the library; the user data is freed
// after any of them.
int CSoundManager::CloseStream(SoundStream* stream) {
  ClearError();
  if (!ValidStream(stream)) return Fail(kSoundBadArgument, 1);
  if (m_open) StopStream(stream);
  // StartRing alone stores the callbacks in the stream, so a sound loaded whole has none to call
  // here.
  if (stream->wholeSound) {
    FreeSound(stream->wholeSound.get());
  } else if (SoundInstance* instance = RingOf(stream)) {
    // Stopping the cues kills the timer first, waiting for a poll in
    // progress, so no refill runs during or after the close.
    StopCues(instance);
    stream->callbacks.close(stream->user);
    DestroySlot(IndexOf(instance));
  } else if (stream->instance) {
    // The library was closed first and took the ring with it.
    stream->callbacks.close(stream->user);
  }
  if (stream->freeUser) stream->freeUser();
  stream->size = 0;
  delete stream;
  return 1;
}

// Common front of the stream controls: checks the library and the stream, then runs the operation
// that fits how the stream is held. Exactly one of the two runs, and neither does for a stream
// whose ring is gone.
template <class SoundOperation, class InstanceOperation>
int CSoundManager::ForStream(SoundStream* stream, SoundOperation onSound, InstanceOperation onInstance) {
  ClearError();
  if (!RequireOpen()) return 0;
  if (!ValidStream(stream)) return Fail(kSoundBadArgument, 1);
  if (stream->wholeSound) return onSound(stream->wholeSound.get());
  SoundInstance* ring = RingOf(stream);
  return ring ? onInstance(ring) : Fail(kSoundBadArgument, 1);
}

int CSoundManager::StopStream(SoundStream* stream) {
  return ForStream(
      stream, [this](LoadedSound* s) { return StopSound(s); }, [this](SoundInstance* i) { return StopInstance(i); });
}
int CSoundManager::PauseStream(SoundStream* stream) {
  return ForStream(
      stream, [this](LoadedSound* s) { return PauseSound(s); }, [this](SoundInstance* i) { return PauseInstance(i); });
}
int CSoundManager::ResumeStream(SoundStream* stream) {
  return ForStream(
      stream, [this](LoadedSound* s) { return ResumeSound(s); },
      [this](SoundInstance* i) { return ResumeInstance(i); });
}
int CSoundManager::SetStreamVolume(SoundStream* stream, int32_t volume) {
  return ForStream(
      stream, [&](LoadedSound* s) { return SetSoundVolume(s, volume); },
      [&](SoundInstance* i) { return SetInstanceVolume(i, volume); });
}
int CSoundManager::SetStreamPan(SoundStream* stream, int32_t pan) {
  return ForStream(
      stream, [&](LoadedSound* s) { return SetSoundPan(s, pan); },
      [&](SoundInstance* i) { return SetInstancePan(i, pan); });
}
int CSoundManager::SetStreamFrequency(SoundStream* stream, uint32_t hertz) {
  return ForStream(
      stream, [&](LoadedSound* s) { return SetSoundFrequency(s, hertz); },
      [&](SoundInstance* i) { return SetInstanceFrequency(i, hertz); });
}
int CSoundManager::IsStreamPlaying(SoundStream* stream) {
  return ForStream(
      stream, [&](LoadedSound* s) { return IsSoundPlaying(s); },
      [&](SoundInstance* i) { return IsInstancePlaying(i); });
}
int CSoundManager::SetStream3D(SoundStream* stream, const Sound3DParams* params) {
  if (!Require3D()) return 0;
  return ForStream(
      stream, [&](LoadedSound* s) { return SetSound3D(s, params); },
      [&](SoundInstance* i) { return SetInstance3D(i, params); });
}
int CSoundManager::GetStreamFormat(SoundStream* stream, SoundBufferFormat* format) {
  return ForStream(
      stream,
      [&](LoadedSound* s) {
        // A loaded sound's format is taken from its first instance; without one the result is 0
        // and format is not written.
        SoundInstance* first = s->instances.empty() ? nullptr : GetInstance(s->instances.front());
        return first ? GetBufferFormat(first, format) : 0;
      },
      [&](SoundInstance* i) { return GetBufferFormat(i, format); });
}

// Reads only the stream's own member, so it needs no open library.
int CSoundManager::GetStreamSize(SoundStream* stream, int32_t* bytes) {
  ClearError();
  if (!ValidStream(stream)) return Fail(kSoundBadArgument, 1);
  if (!bytes) return Fail(kSoundBadArgument, 2);
  *bytes = stream->dataBytes;
  return 1;
}

// Counts bytes read from the source, not bytes heard: it runs ahead of the cursor by up to a ring
// and drops back when the stream loops.
int CSoundManager::GetStreamConsumed(SoundStream* stream, int32_t* bytes) {
  ClearError();
  if (!ValidStream(stream)) return Fail(kSoundBadArgument, 1);
  if (!bytes) return Fail(kSoundBadArgument, 2);
  *bytes = stream->consumed;
  return 1;
}

// The values are stored unchecked; OpenStream refuses a zero, negative or too large geometry. They
// apply only to streams opened later with kSoundStreamManagerGeometry, as each stream keeps its
// own copy.
void CSoundManager::SetStreamBuffer(int32_t portionCount, int32_t portionBytes) {
  m_streamPortionCount = portionCount;
  m_streamPortionBytes = portionBytes;
}
