// Position cues: the play cursor is polled on a periodic timer (or a thread
// per instance, or the caller's own calls) and a cue fires once the cursor
// has passed it.
#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/system/MultimediaTimer.h"
#include "platform/system/Time.h"
#include "sound/SoundManager.h"

int CSoundManager::SetCues(SoundInstance* instance, int32_t count, SoundCue* cues) {
  ClearError();
  if (!instance || !instance->buffer) return Fail(kSoundBadArgument, 1);
  if (!cues) return Fail(kSoundBadArgument, 3);
  if (count <= 0) return Fail(kSoundBadArgument, 2);
  // New cues replace the old ones, whose poller must end first.
  if (instance->timer || instance->cueThread.joinable()) StopCues(instance);
  std::sort(cues, cues + count, [](const SoundCue& a, const SoundCue& b) { return a.position < b.position; });
  std::vector<SoundCue> list(cues, cues + count);
  for (SoundCue& cue : list) {
    cue.givenPosition = uint32_t(cue.position);
    if (cue.position <= 0 || !(cue.flags & kSoundCuePercent)) continue;
    if (!instance->sound || !instance->sound->desc) return Fail(kSoundPercentCueWithoutSound);
    const SoundBufferDesc& desc = *instance->sound->desc;
    cue.position = int32_t(uint32_t(uint64_t(desc.bytes) * uint32_t(cue.position) / 100) - desc.format.BlockAlign());
    cue.flags &= ~kSoundCueBytes;
  }
  {
    std::lock_guard lock(m_cueLock);
    instance->cues = std::move(list);
    instance->cuesActive = true;
    instance->nextCue = 0;
    instance->manager = this;
    instance->stopEvent = false;
  }
  if (m_openFlags & kSoundOpenNoCueThread) {
    if (m_openFlags & kSoundOpenCueTimer) {
      const uint32_t timer = plat::TimerSetEvent(m_timerTick, [this, instance] { PollCues(instance); });
      std::lock_guard lock(m_cueLock);
      instance->timer = timer;
    }
  } else {
    // Under the lock, so that the thread finds itself in the instance.
    std::lock_guard lock(m_cueLock);
    instance->cueThread = std::thread([this, instance] { CueThreadProc(instance); });
  }
  return 1;
}

void CSoundManager::PollCues(SoundInstance* instance) {
  std::lock_guard lock(m_cueLock);
  if (instance->buffer && !instance->cues.empty()) {
    uint32_t cursor = 0, write = 0;
    instance->buffer->GetCurrentPosition(&cursor, &write);
    const uint32_t count = uint32_t(instance->cues.size());
    const SoundCue cue = instance->cues[instance->nextCue];
    const SoundCue& previous = instance->cues[instance->nextCue == 0 ? count - 1 : instance->nextCue - 1];
    const int64_t d = int64_t(cue.position) - int64_t(cursor);
    const int64_t s = int64_t(cue.position) - int64_t(previous.position);
    if (d < 0 || (s > 0 && d > s)) {
      cue.callback(this, instance, cue.givenPosition);
      // The callback may have stopped the instance and cleared its cues.
      if (!instance->cues.empty() && ++instance->nextCue >= count) {
        if ((instance->flags & kSoundPlayLoop) && !instance->TakeStopEvent()) {
          instance->nextCue = 0;
        } else if (m_openFlags & kSoundOpenNoCueThread) {
          ClearCues(instance);
        }
      }
    }
  }
}

void CSoundManager::FreeEndedPlayOnceSounds() {
  std::vector<LoadedSound*> ended;
  {
    std::lock_guard lock(m_cueLock);
    ended.swap(m_soundsToFree);
  }
  for (LoadedSound* sound : ended) {
    FreeSound(sound);
    delete sound;
  }
}

void CSoundManager::CueThreadProc(SoundInstance* instance) {
  const std::thread::id self = std::this_thread::get_id();
  for (;;) {
    {
      std::lock_guard lock(m_cueLock);
      // A cue may have freed the instance (a play-once sound ends so), or
      // stopped its cues and let this thread go.
      if (IndexOf(instance) < 0 || instance->cueThread.get_id() != self) return;
      if (instance->nextCue >= instance->cues.size() || instance->TakeStopEvent()) return;
    }
    PollCues(instance);
    std::this_thread::sleep_for(std::chrono::milliseconds(m_timerTick));
  }
}

int CSoundManager::StopCues(SoundInstance* instance) {
  uint32_t timer = 0;
  {
    std::lock_guard lock(m_cueLock);
    instance->stopEvent = true;
    timer = std::exchange(instance->timer, 0);
  }
  // Outside the cue lock: from another thread the kill waits for a poll in
  // progress, which may be waiting for that lock; once it returns no poll of
  // this instance runs again, so its record may be freed.
  if (timer) plat::TimerKillEvent(timer);
  if (instance->cueThread.joinable()) {
    if (instance->cueThread.get_id() == std::this_thread::get_id()) {
      // A cue stopped its own thread: it ends after this poll, and is
      // joined later so that the library outlives it.
      std::lock_guard lock(m_cueLock);
      m_endedCueThreads.push_back(std::move(instance->cueThread));
    } else {
      instance->cueThread.join();
    }
  }
  std::lock_guard lock(m_cueLock);
  ClearCues(instance);
  return 1;
}

void CSoundManager::ClearCues(SoundInstance* instance) {
  if (instance->timer) plat::TimerKillEvent(std::exchange(instance->timer, 0));
  instance->stopEvent = false;
  if (instance->buffer) instance->buffer->Stop();
  instance->cues.clear();
  instance->nextCue = 0;
  instance->cuesActive = false;
  instance->flags &= ~kSoundInstanceNotify;
}

void CSoundManager::JoinEndedCueThreads() {
  std::vector<std::thread> ended;
  {
    std::lock_guard lock(m_cueLock);
    ended.swap(m_endedCueThreads);
  }
  for (std::thread& thread : ended) thread.join();
}

int CSoundManager::PollAllCues() {
  ClearError();
  if (!RequireOpen()) return 0;
  const uint32_t now = plat::TimeMilliseconds();
  if (!m_polledOnce) {
    m_polledOnce = true;
    m_lastPoll = now;
    return 1;
  }
  if (now - m_lastPoll <= m_timerTick) return 1;
  m_lastPoll = now;
  {
    std::lock_guard lock(m_cueLock);
    for (size_t i = 0; i < m_instances.size(); ++i) {
      SoundInstance* instance = m_instances[i].get();
      if (instance && (instance->flags & kSoundInstanceNotify)) PollCues(instance);
    }
  }
  FreeEndedPlayOnceSounds();
  return 1;
}

void CSoundManager::PlayOnceEndCue(CSoundManager* manager, SoundInstance* instance, uint32_t) {
  // The poll still uses the instance, and the pool belongs to the caller's
  // thread: the sound is freed by the library's next play, poll or close.
  if (instance->sound) manager->m_soundsToFree.push_back(instance->sound);
}

int CSoundManager::PlayOnceUser(const char* name, SoundOpenCallback open, SoundReadCallback read,
                                SoundCloseCallback close, void* user) {
  ClearError();
  if (!name) return Fail(kSoundBadArgument, 1);
  if (!open) return Fail(kSoundBadArgument, 2);
  if (!read) return Fail(kSoundBadArgument, 3);
  if (!close) return Fail(kSoundBadArgument, 4);
  auto sound = std::make_unique<LoadedSound>();
  if (!LoadSoundUser(name, sound.get(), open, read, close, user, 0)) return 0;
  return PlayLoadedOnce(sound.release());
}

int CSoundManager::PlayOnceFile(const char* path) {
  auto sound = std::make_unique<LoadedSound>();
  if (!LoadSoundFile(path, sound.get(), 0)) return 0;
  return PlayLoadedOnce(sound.release());
}

// Plays a sound the library allocated; its last cue frees it.
int CSoundManager::PlayLoadedOnce(LoadedSound* sound) {
  SoundInstance* instance = GetBufferForSound(sound, kSoundBuffer2D | kSoundBufferNotify);
  SoundCue cue{kSoundCuePercent, 100, PlayOnceEndCue, nullptr, 0};
  if (instance && SetCues(instance, 1, &cue) && StartInstance(instance, 0, 0)) return 1;
  const int32_t code = m_lastError;
  const uint32_t detail = m_lastDetail;
  FreeSound(sound);
  delete sound;
  return Fail(code, detail);
}
