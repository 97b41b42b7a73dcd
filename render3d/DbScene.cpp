/*
 * Loads a whole .db file into the scene's maps and writes the maps back as a file. Load gathers
 * the stream into memory, Read checks the version and ReadSections takes the sections in their
 * fixed order, handing each record to its own reader. A format error anywhere unwinds to Read,
 * which empties the maps and keeps the reason. Write always produces the current version, whatever
 * version was read.
 */
#include "render3d/DbScene.h"

#include "render3d/DbReader.h"
#include "render3d/DbVersion.h"
#include "render3d/DbWriter.h"

namespace {

// Written in place of the header word, which readers ignore.
constexpr uint32_t kHeaderWord = 255;
// Versions 3 to 8 end with a list section that nothing uses any more.
constexpr uint32_t kFirstVersionWithLegacyLists = 3;
constexpr uint32_t kLastVersionWithLegacyLists = 8;

// The least an entry takes: the name's length and a record's first word.
constexpr size_t kSmallestEntry = 4 + 4;

// An entry repeated within a section reads its record into the entry
// already there.
template <typename Record, typename ReadRecord>
void ReadSection(CDbReader& in, std::map<std::string, Record>& section, ReadRecord readRecord) {
  // With 80 bytes left at most ten entries can follow, so an absurd count fails before the loop
  // starts.
  const uint32_t count = in.Count(kSmallestEntry);
  for (uint32_t i = 0; i < count; ++i) {
    std::string name = in.String();
    // An existing entry is not reset first: where a repeated record is of an old version, fields
    // that it lacks keep the earlier record's values. The map may thus end up with fewer entries
    // than the count.
    readRecord(in, section.try_emplace(std::move(name)).first->second);
  }
}

template <typename Record, typename WriteRecord>
void WriteSection(CDbWriter& out, const std::map<std::string, Record>& section, WriteRecord writeRecord) {
  out.U32(static_cast<uint32_t>(section.size()));
  // The map iterates in key order, so equal scenes give equal bytes whatever order their entries
  // were added in.
  for (const auto& [name, record] : section) {
    out.String(name);
    writeRecord(out, record);
  }
}

void ReadEnvironmentValue(CDbReader& in, std::string& value) { value = in.String(); }
void WriteEnvironmentValue(CDbWriter& out, const std::string& value) { out.String(value); }

void SkipLegacyLists(CDbReader& in) {
  const uint32_t count = in.Count(kSmallestEntry);
  for (uint32_t i = 0; i < count; ++i) {
    // Read only to move past the name; the array of words after it is stepped over in the same
    // way.
    in.String();
    in.SkipArray(sizeof(uint32_t));
  }
}

}  // namespace

bool CDbScene::Load(std::istream& in) {
  std::string bytes;
  char chunk[1 << 16];
  std::streamsize got;
  while ((got = in.rdbuf()->sgetn(chunk, sizeof chunk)) > 0) bytes.append(chunk, size_t(got));
  // The span views the local string, which is enough because the records copy their data out
  // before Read returns.
  return Read(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

bool CDbScene::Read(std::span<const uint8_t> bytes) {
  // Starting from empty maps matters because the sections merge into what is there; a second load
  // would otherwise mix two scenes.
  Clear();
  m_error.clear();
  version = 0;  // a file too short for its version word keeps none from before
  CDbReader in(bytes);
  try {
    in.U32();
    version = in.U32();
    // Checked before any section, since a newer layout could not be told from damaged data.
    if (version > kDbCurrentVersion) throw CDbFormatError("Load, invalid .db file");
    ReadSections(in);
    return true;
  } catch (const CDbFormatError& error) {
    // Drops the sections read before the failure, so callers never see half a scene. The version
    // member still holds the number read.
    Clear();
    m_error = error.what();
    return false;
  }
}

void CDbScene::ReadSections(CDbReader& in) {
  if (version >= 1) {
    // Sections have no tags, so this order is the format itself and must match Write.
    ReadSection(in, environment, ReadEnvironmentValue);
    ReadSection(in, meshes, ReadDbMesh);
    ReadSection(in, hierarchy, ReadDbNode);
    ReadSection(in, materials, ReadDbMaterial);
    ReadSection(in, animations, ReadDbAnimation);
  }
  // A version 1 file ends with the animations, leaving the cameras and lights empty.
  if (version >= 2) {
    ReadSection(in, cameras, ReadDbCamera);
    ReadSection(in, lights, ReadDbLight);
  }
  if (version >= kFirstVersionWithLegacyLists && version <= kLastVersionWithLegacyLists) SkipLegacyLists(in);
}

std::string CDbScene::Write() const {
  std::string bytes;
  CDbWriter out(bytes);
  out.U32(kHeaderWord);
  // The version member is not consulted, so a scene that was read from an old file and never
  // upgraded is still written in the current layout.
  out.U32(kDbCurrentVersion);
  WriteSection(out, environment, WriteEnvironmentValue);
  WriteSection(out, meshes, WriteDbMesh);
  WriteSection(out, hierarchy, WriteDbNode);
  WriteSection(out, materials, WriteDbMaterial);
  WriteSection(out, animations, WriteDbAnimation);
  WriteSection(out, cameras, WriteDbCamera);
  WriteSection(out, lights, WriteDbLight);
  return bytes;
}

bool CDbScene::Save(std::ostream& out) const {
  const std::string bytes = Write();
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // True means that the stream accepted the bytes; nothing is flushed here.
  return bool(out);
}

// Leaves the version and the error text alone; Read resets those itself.
void CDbScene::Clear() {
  environment.clear();
  meshes.clear();
  hierarchy.clear();
  materials.clear();
  animations.clear();
  cameras.clear();
  lights.clear();
}
