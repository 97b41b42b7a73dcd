#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class CSoundManagerEx;

// One ambient sound of an ambience, as the level stream gives it, with its
// run-time state.
struct AmbienceEntry {
  std::string sound;  // lower case; also the file name
  int32_t volume = 100;
  int32_t pan = 0;
  int32_t pitch = 0;
  int32_t probability = 100;  // 0 to 100, against a draw of 0 to 100
  int32_t delay = 0;          // seconds of silence before each new play
  int timer = -1;             // game time at which the silence began; -1: none timed
  bool created = false;       // this list made the sound when it started
};

// The ambient sounds of a decor or a scene on the ambient channel of the
// decor's sound manager: a sound with no delay and a sure chance loops for as
// long as the ambience runs; any other plays once, then after its delay again
// with its chance. When a decor ambience and a scene ambience name one sound,
// the one started last drives it. Main thread only.
class AmbienceList {
 public:
  // Gives rand()-style values (0 to 32767); a play is drawn as value % 101.
  using RandomSource = std::function<int()>;

  AmbienceList();

  // Empties the list and reads an ambience record; a damaged or short
  // stream ends the list where it stops (always true).
  bool Read(int handle);
  // Each does nothing without a sound manager.
  void Start(CSoundManagerEx* sounds);
  void Update(CSoundManagerEx* sounds, int gameTimeMs);
  void Stop(CSoundManagerEx* sounds);

  // The engine's shared generator unless a test sets its own.
  void SetRandomSource(RandomSource source) { m_random = std::move(source); }
  const std::map<int, AmbienceEntry>& GetEntries() const { return m_entries; }
  size_t Size() const { return m_entries.size(); }
  // The list that drives the named sound now, null when no list runs it.
  static const AmbienceList* GetOwner(const std::string& sound);

 private:
  std::map<int, AmbienceEntry> m_entries;  // by index: stream order
  RandomSource m_random;
};
