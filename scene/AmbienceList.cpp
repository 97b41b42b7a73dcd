#include "scene/AmbienceList.h"

#include <algorithm>
#include <cctype>

#include "scene/LevelStream.h"

namespace {

// A sound name and five numbers.
constexpr uint32_t kSmallestEntry = 4 + 5 * 4;

}  // namespace

bool AmbienceList::Read(int handle) {
  m_entries.clear();
  uint32_t count = 0;
  if (!LevelStream::ReadU32(handle, count)) return true;
  // A count the rest of the stream cannot hold would loop on nothing.
  count = std::min(count, LevelStream::Remaining(handle) / kSmallestEntry);
  for (uint32_t i = 0; i < count; ++i) {
    AmbienceEntry& entry = m_entries[int(i)];
    LevelStream::ReadString(handle, entry.sound);
    for (char& c : entry.sound) c = char(std::tolower(uint8_t(c)));
    LevelStream::ReadI32(handle, entry.volume);
    LevelStream::ReadI32(handle, entry.pan);
    LevelStream::ReadI32(handle, entry.pitch);
    LevelStream::ReadI32(handle, entry.probability);
    LevelStream::ReadI32(handle, entry.delay);
  }
  return true;
}

// Playing the ambience comes with the ambient-sound work; a level that has
// one still reads and runs without it.
void AmbienceList::Start(CSoundManagerEx*) {}
void AmbienceList::Update(CSoundManagerEx*, int) {}
void AmbienceList::Stop(CSoundManagerEx*) {}
