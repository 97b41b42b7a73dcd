/*
 * Keeps sounds under names, plays them through the shared sound library and moves them on once per
 * frame. A call by name looks the sound up in a map and passes the request to its CSound; Update
 * then finds the sounds the library has finished, restarts or ends them, moves the volume fades
 * and places the listener. The map owns the sounds while the fades hold bare pointers to them, so
 * a fade must go before its sound is deleted. Notifications run script handlers that may change
 * the map, so code that goes on after one searches the map again.
 */
#include "sound/SoundManagerEx.h"

#include <algorithm>
#include <new>

#include "base/Log.h"
#include "core/Core.h"
#include "script/ScriptManager.h"
#include "sound/SoundStartup.h"

namespace {

// One set of hooks serves all managers. It is built on first use, so setting it does not depend on
// the order of static initialisation, and its functions are empty until then, which is why callers
// test them before the call.
SoundSceneHooks& Hooks() {
  static SoundSceneHooks hooks;
  return hooks;
}

void LogInvalidArgument(const char* operation) {
  LogMessage("Erreur( CSoundManagerEx \\ %s ) : Argument invalide !\n", operation);
}

// Indexed by channel number, so the order must match the numbers that the four public setters pass
// to SetChannelVolume.
constexpr const char* kChannelSetters[kSoundChannelCount] = {"SetSfxVolume", "SetVoiceVolume", "SetAmbientVolume",
                                                             "SetSfx3dVolume"};

}  // namespace

void CSoundManagerEx::SetSceneHooks(SoundSceneHooks hooks) { Hooks() = std::move(hooks); }

CSoundManagerEx::~CSoundManagerEx() {
  for (auto& [name, sound] : m_sounds) delete sound;
}

// A taken name fails before anything is allocated and leaves the existing sound alone. The new
// sound enters the map after `create` succeeds, so a failed load leaves no entry behind.
bool CSoundManagerEx::AddSound(const char* name, const char* operation, const std::function<bool(CSound&)>& create) {
  if (m_sounds.count(name)) return false;
  auto* sound = new (std::nothrow) CSound;
  if (!sound) {
    LogMessage("Erreur( CSoundManagerEx \\ %s ) : Erreur d'allocation mémoire !\n", operation);
    return false;
  }
  if (!create(*sound)) {
    delete sound;
    return false;
  }
  m_sounds.emplace(name, sound);
  return true;
}

bool CSoundManagerEx::CreateSound(const char* name, const char* file, int channel, bool autoDestroy, bool loadNow) {
  if (!name || !file) {
    LogInvalidArgument("CreateSound");
    return false;
  }
  return AddSound(name, "CreateSound", [&](CSound& sound) {
    return sound.Create(file, channel, autoDestroy, loadNow, &GetSoundLibrary());
  });
}

bool CSoundManagerEx::CreateStream(const char* name, const char* file, int channel, bool autoDestroy) {
  // An empty file name is refused here, while CreateSound hands it on to CSound::Create.
  if (!name || !file || !*file) {
    LogInvalidArgument("CreateStream");
    return false;
  }
  return AddSound(name, "CreateStream", [&](CSound& sound) {
    return sound.CreateStream(file, channel, autoDestroy, &GetSoundLibrary());
  });
}

bool CSoundManagerEx::DestroySound(const char* name) {
  if (!name) {
    LogMessage("Erreur( CSoundManagerEx \\ DestroySound ) : Argument invalide( ptr ) !\n");
    return false;
  }
  if (!*name) {
    LogMessage("Erreur( CSoundManagerEx \\ DestroySound ) : Argument invalide( vide ) !\n");
    return false;
  }
  const auto entry = m_sounds.find(name);
  if (entry == m_sounds.end()) return false;
  CSound* sound = entry->second;
  // MoveFades would otherwise go on using the deleted sound. The volume is not put back, since the
  // sound is going away.
  DropFade(sound, false);
  // `name` may point into this entry's own key, as it does when Arrive calls, so it must not be
  // read after the erase.
  m_sounds.erase(entry);
  delete sound;
  return true;
}

void CSoundManagerEx::DestroyAllSounds() {
  std::map<std::string, CSound*> sounds;
  // The members are emptied first, so the manager holds no pointer to these sounds while they are
  // deleted. The notify script is forgotten too and has to be set again.
  sounds.swap(m_sounds);
  m_fades.clear();
  m_notifyScript = -1;
  for (auto& [name, sound] : sounds) delete sound;
}

// A null name counts as not found. Every miss is logged, so HasSound is the quiet way to ask.
CSound* CSoundManagerEx::GetNameSnd(const char* name) {
  const auto entry = name ? m_sounds.find(name) : m_sounds.end();
  if (entry == m_sounds.end()) {
    LogMessage("Erreur( CSoundManagerEx \\ GetNameSnd ) : Son introuvable !\n");
    return nullptr;
  }
  return entry->second;
}

// `operation` names the caller in the log for a null name; an unknown name is logged by GetNameSnd
// instead.
CSound* CSoundManagerEx::Find(const char* name, const char* operation) {
  if (!name) {
    LogInvalidArgument(operation);
    return nullptr;
  }
  return GetNameSnd(name);
}

bool CSoundManagerEx::IsSndPlaying(const char* name) {
  CSound* sound = Find(name, "IsSndPlaying");
  return sound && sound->IsPlaying();
}

void CSoundManagerEx::DropFade(CSound* sound, bool restoreFadeOut) {
  // StartFade drops the old fade before it adds one, so a sound has at most one and the first
  // match is enough.
  const auto fade = std::find_if(m_fades.begin(), m_fades.end(), [sound](const Fade& f) { return f.sound == sound; });
  if (fade == m_fades.end()) return;
  // A fade out from 80 that is cut off at 30 goes back to 80, so the next play is not left quiet.
  // A fade in keeps the level it has reached.
  if (restoreFadeOut && fade->rate < 0) sound->SetVolume(float(fade->start));
  m_fades.erase(fade);
}

bool CSoundManagerEx::PlaySound(const char* name, int loops, bool endless) {
  CSound* sound = Find(name, "PlaySound");
  if (!sound) return false;
  // A fade out left running would stop the new playback when it arrives.
  DropFade(sound, true);
  return sound->Play(loops, endless);
}

bool CSoundManagerEx::PlaySound(const char* name, const Sound3DParams& params, int loops, bool endless) {
  CSound* sound = Find(name, "PlaySound");
  if (!sound) return false;
  DropFade(sound, true);
  return sound->Play3D(params, loops, endless);
}

bool CSoundManagerEx::PlaySoundAtEntity(const char* name, int loops, const char* entity, const char* animation) {
  Sound3DParams params;
  // Filled with defaults first, so that a field the hook leaves alone still holds a usable value.
  GetSoundLibrary().Init3DParams(&params);
  if (!Hooks().entityAnimSound || !Hooks().entityAnimSound(entity, animation, params)) return false;
  return PlaySound(name, params, loops, false);
}

bool CSoundManagerEx::StopSound(const char* name) {
  CSound* sound = Find(name, "StopSound");
  if (!sound) return false;
  // Copied because the handler may destroy the entry that `name` points into.
  const std::string key = name;
  const int channel = sound->GetChannel();
  DropFade(sound, true);
  const bool stopped = sound->Stop();
  if (m_sounds.count(key)) Notify(key, false, channel);
  // The handler may have destroyed or replaced the sound.
  const auto entry = m_sounds.find(key);
  if (entry != m_sounds.end() && entry->second == sound && sound->GetAutoDestroy()) DestroySound(key.c_str());
  return stopped;
}

void CSoundManagerEx::StopAllSounds() {
  // Handlers run by StopSound may change the map, so the loop walks a copy of the names. A sound
  // destroyed meanwhile is skipped, and one created under a new name is not stopped.
  std::vector<std::string> names;
  for (const auto& [name, sound] : m_sounds) names.push_back(name);
  for (const std::string& name : names) {
    if (m_sounds.count(name)) StopSound(name.c_str());
  }
}

// Voices are deleted whether or not they destroy themselves. The search starts again each round
// because the handler may have changed the map, and it goes on until no voice is left.
void CSoundManagerEx::StopVoices() {
  for (;;) {
    const auto voice = std::find_if(m_sounds.begin(), m_sounds.end(),
                                    [](const auto& entry) { return entry.second && entry.second->GetChannel() == 1; });
    if (voice == m_sounds.end()) return;
    const std::string name = voice->first;
    CSound* sound = voice->second;
    sound->Release();
    DropFade(sound, false);
    m_sounds.erase(voice);
    delete sound;
    // Without a notify script the main interface script is not told either, unlike in StopSound.
    if (m_notifyScript != -1) Notify(name, false, 1);
  }
}

bool CSoundManagerEx::Update3DInfo(const char* name, const Sound3DParams& params) {
  CSound* sound = Find(name, "Update3DInfo");
  return sound && sound->Update3D(params);
}

bool CSoundManagerEx::PauseSound(const char* name) {
  CSound* sound = Find(name, "PauseSound");
  return sound && sound->Pause();
}

bool CSoundManagerEx::ResumeSound(const char* name) {
  CSound* sound = Find(name, "ResumeSound");
  return sound && sound->Resume();
}

bool CSoundManagerEx::SetSoundPitch(const char* name, int semitones) {
  CSound* sound = Find(name, "SetSoundPitch");
  return sound && sound->SetPitch(semitones);
}

bool CSoundManagerEx::SetSoundPanning(const char* name, int pan) {
  CSound* sound = Find(name, "SetSoundPanning");
  return sound && sound->SetPan(pan);
}

bool CSoundManagerEx::SetPlayPositionSnd(const char* name, int milliseconds) {
  CSound* sound = Find(name, "SetPlayPositionSnd");
  return sound && sound->SetPlayPosition(milliseconds);
}

bool CSoundManagerEx::SetSoundVolume(const char* name, unsigned volume) {
  CSound* sound = Find(name, "SetSoundVolume");
  return sound && sound->SetVolume(float(volume));
}

// Gives -1 for an unknown sound, which no volume can be mistaken for; the pitch and panning
// getters give 0, a value a sound may really have.
int CSoundManagerEx::GetSoundVolume(const char* name) {
  CSound* sound = Find(name, "GetSoundVolume");
  return sound ? int(sound->GetVolume()) : -1;
}

int CSoundManagerEx::GetSoundPitch(const char* name) {
  CSound* sound = Find(name, "GetSoundPitch");
  return sound ? sound->GetPitch() : 0;
}

int CSoundManagerEx::GetSoundPanning(const char* name) {
  CSound* sound = Find(name, "GetSoundPanning");
  return sound ? sound->GetPan() : 0;
}

bool CSoundManagerEx::FadeInSound(const char* name, int milliseconds, unsigned from, unsigned to, int loops) {
  if (!name) {
    LogInvalidArgument("FadeInSound");
    return false;
  }
  if (to < from) {
    LogMessage("Erreur( CSoundManagerEx \\ FadeInSound ) : Le volume initial doit être inférieur au volume final !\n");
    return false;
  }
  // Playing comes first because it drops the sound's current fade, and would drop this one if it
  // were already started.
  if (!PlaySound(name, loops, false)) return false;
  return StartFade(GetNameSnd(name), false, milliseconds, from, to);
}

bool CSoundManagerEx::FadeOutSound(const char* name, int milliseconds, unsigned from, unsigned to) {
  CSound* sound = Find(name, "FadeOutSound");
  if (!sound) return false;
  if (from < to) {
    LogMessage("Erreur( CSoundManagerEx \\ FadeOutSound ) : Le volume initial doit être supérieur au volume final !\n");
    return false;
  }
  return StartFade(sound, true, milliseconds, from, to);
}

bool CSoundManagerEx::StartFade(CSound* sound, bool fadeOut, int milliseconds, unsigned from, unsigned to) {
  DropFade(sound, false);
  // A fade with no time or no distance to go arrives at once: its rate
  // would be infinite or not a number.
  if (milliseconds <= 0 || from == to) {
    Arrive(sound, to, fadeOut);
    return true;
  }
  sound->SetVolume(float(from));
  // From 100 to 20 in 4000 ms gives -80 * 1000 / 4000 = -20 units per second. The casts keep the
  // difference signed, and the sign later tells a fade out from a fade in.
  const float rate = float((int(to) - int(from)) * 1000) / float(milliseconds);
  m_fades.push_back({sound, to, from, rate});
  return true;
}

// Both callers have already removed the fade, so destroying the sound here does not disturb the
// fade list. Notify is not called on this path.
void CSoundManagerEx::Arrive(CSound* sound, unsigned target, bool fadeOut) {
  sound->SetVolume(float(target));
  if (!fadeOut) return;
  sound->Stop();
  if (!sound->GetAutoDestroy()) return;
  const auto entry = std::find_if(m_sounds.begin(), m_sounds.end(), [sound](const auto& e) { return e.second == sound; });
  if (entry != m_sounds.end()) DestroySound(entry->first.c_str());
}

void CSoundManagerEx::SetChannelVolume(int channel, float volume) {
  // Written as a negated range test so that a NaN is refused as well.
  if (!(volume >= 0.0f && volume <= 100.0f)) {
    LogInvalidArgument(kChannelSetters[channel]);
    return;
  }
  SetSoundChannelFactor(channel, volume * 0.01f);
  for (auto& [name, sound] : m_sounds) {
    // Giving the sound the volume it already has makes it take up the new channel factor.
    if (sound && sound->GetChannel() == channel) sound->SetVolume(sound->GetVolume());
  }
}

void CSoundManagerEx::SetSfxVolume(float volume) { SetChannelVolume(0, volume); }
void CSoundManagerEx::SetVoiceVolume(float volume) { SetChannelVolume(1, volume); }
void CSoundManagerEx::SetAmbientVolume(float volume) { SetChannelVolume(2, volume); }
void CSoundManagerEx::SetSfx3dVolume(float volume) { SetChannelVolume(3, volume); }

// The script gets two opposite flags: true and false for a loop, false and true for an end. A
// notify script that is also the main interface script is called once.
void CSoundManagerEx::Notify(const std::string& name, bool looped, int channel) {
  CScriptManager* scripts = GetCore()->GetScriptManager();
  if (!scripts) return;
  const int mainScript = Hooks().mainInterfaceScript ? Hooks().mainInterfaceScript() : -1;
  // A handler may replace the notify script; both calls go where it pointed first.
  const int own = m_notifyScript;
  if (own != -1) scripts->SoundNotifyScript(own, name.c_str(), looped, !looped, channel);
  if (mainScript != -1 && mainScript != own) scripts->SoundNotifyScript(mainScript, name.c_str(), looped, !looped, channel);
}

void CSoundManagerEx::Update(int gameTimeMs) {
  ScanEnds();
  // The first call has no earlier time to measure from, so it records the time and leaves fades
  // and listener for the next one.
  if (!m_lastUpdate) {
    m_lastUpdate = gameTimeMs;
    return;
  }
  // Unsigned arithmetic keeps the step right when the clock wraps: from 2147483640 to -2147483640
  // is 16 ms.
  const unsigned elapsed = unsigned(gameTimeMs) - unsigned(*m_lastUpdate);
  m_lastUpdate = gameTimeMs;
  if (elapsed > 0) MoveFades(elapsed);
  FollowListener();
}

void CSoundManagerEx::ScanEnds() {
  // Handlers reached from here may create, stop or destroy any sound: the
  // scan walks a copy of the names and looks each one up again.
  std::vector<std::pair<std::string, CSound*>> entries(m_sounds.begin(), m_sounds.end());
  for (const auto& [name, sound] : entries) {
    const auto entry = m_sounds.find(name);
    // Skips a name that an earlier handler removed or gave to another sound.
    if (entry == m_sounds.end() || entry->second != sound) continue;
    if (!sound) {
      LogMessage("Erreur ( CSoundManagerEx \\ Update ) : Le son scanné est NULL !\n");
      continue;
    }
    // An end shows as a sound that still counts itself as playing while the library no longer
    // plays it. A paused sound looks the same to the library, so it is left out.
    if (!sound->IsPlaying() || sound->IsPaused() || sound->IsLibraryPlaying()) continue;
    const int loopsLeft = sound->GetLoopsLeft();
    const int channel = sound->GetChannel();
    // A positive count restarts with the loops left, a negative one repeats without end, and zero
    // is the real end, where a sound may destroy itself.
    if (loopsLeft > 0) {
      sound->Stop();
      sound->Play(loopsLeft, false);
      Notify(name, true, channel);
    } else if (loopsLeft < 0) {
      sound->Play(-1, false);
      Notify(name, true, channel);
    } else {
      sound->Stop();
      Notify(name, false, channel);
      const auto still = m_sounds.find(name);
      if (still != m_sounds.end() && still->second == sound && sound->GetAutoDestroy()) DestroySound(name.c_str());
    }
  }
}

void CSoundManagerEx::MoveFades(unsigned elapsedMs) {
  for (size_t i = 0; i < m_fades.size();) {
    // A copy, because the erase below would leave a reference pointing at another fade.
    const Fade fade = m_fades[i];
    if (fade.sound->IsPaused()) {
      ++i;
      continue;
    }
    // At -20 units per second a 16 ms frame moves the volume by -0.32, so 100 becomes 99.68. The
    // step starts from the sound's present volume, so a volume set during the fade shifts its
    // course.
    const float v = float(elapsedMs) * fade.rate * 0.001f + fade.sound->GetVolume();
    const bool arrived = (fade.rate > 0 && v >= float(fade.target)) || (fade.rate < 0 && v <= float(fade.target));
    if (!arrived) {
      fade.sound->SetVolume(v);
      ++i;
      continue;
    }
    // Erased before Arrive, which may destroy the sound and through DropFade change this list. The
    // index stays, since the next fade has moved into its place.
    m_fades.erase(m_fades.begin() + long(i));
    Arrive(fade.sound, fade.target, fade.rate < 0);
  }
}

void CSoundManagerEx::FollowListener() {
  plat::AudioVector position, forward;
  // Without a current scene the listener stays where it was last put.
  if (!Hooks().currentView || !Hooks().currentView(position, forward)) return;
  CSoundManager& library = GetSoundLibrary();
  const plat::AudioVector up{0, 1, 0};
  library.SetListenerPosition(&position);
  library.SetListenerOrientation(&forward, &up);
  // The setters above record the new values; the commit is what makes them heard.
  library.CommitListener();
}
