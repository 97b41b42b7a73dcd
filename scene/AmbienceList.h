#pragma once

#include <cstdint>
#include <map>
#include <string>

class CSoundManagerEx;

// One ambient sound of a decor or a scene, as the level stream gives it.
struct AmbienceEntry {
  std::string sound;  // lower case
  int32_t volume = 100;
  int32_t pan = 0;
  int32_t pitch = 0;
  int32_t probability = 100;
  int32_t delay = 0;
};

// The ambient sounds of a decor or a scene, in stream order.
class AmbienceList {
 public:
  // Empties the list and reads an ambience record; unreadable fields keep
  // their defaults, and a count is bounded by the bytes left in the stream.
  bool Read(int handle);
  void Start(CSoundManagerEx* sounds);
  void Update(CSoundManagerEx* sounds, int gameTimeMs);
  void Stop(CSoundManagerEx* sounds);
  size_t Size() const { return m_entries.size(); }

 private:
  std::map<int, AmbienceEntry> m_entries;
};
