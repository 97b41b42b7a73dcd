/*
 * Turns level descriptions into the engine's byte stream and back. Writing appends fields to a
 * LevelWriter in a fixed order, and each reading function must take them in the same order, since
 * the stream holds no field names. Reading goes through a LevelReader that remembers its first
 * failure, so the code reads field after field without testing each one and looks at the outcome
 * at the end. Decoded values are built in a local object and handed to the caller only when the
 * whole input was consumed without error.
 */
#include "scene/LevelStreamWriter.h"

#include <cstring>

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "scene/LevelStream.h"

namespace LevelStreamWriter {
namespace {

// Appends the level's fields: texts as a signed length and their bytes.
class LevelWriter : public CByteWriter {
 public:
  // An empty text is just four zero bytes. The length is not checked here, so callers must stay
  // within LevelStream::kMaxStringLength, or LevelReader::String refuses the result.
  void String(const std::string& text) {
    I32(int32_t(text.size()));
    Bytes(text);
  }
};

// Reads fields through the byte reader; the first short read or over-long
// string stops every later read, and the reason and the position where it
// happened are kept.
class LevelReader {
 public:
  explicit LevelReader(std::string_view bytes) : m_in(bytes) {}

  // The argument is evaluated first, so Checked sees the state of the byte reader after the read
  // and can tell whether it succeeded.
  uint32_t U32() { return Checked(m_in.U32()); }
  int32_t I32() { return Checked(m_in.I32()); }
  float Float() { return Checked(m_in.Float()); }
  uint8_t U8() { return Checked(m_in.U8()); }
  std::string String() {
    const int32_t length = I32();
    // A zero or negative length is an empty text, not an error, and no bytes follow it.
    if (length <= 0) return {};
    // The length has already been consumed, so the reported position is just after it: byte 4 for
    // a string at the start of the stream.
    if (length > LevelStream::kMaxStringLength) return Fail("a string longer than the engine takes"), std::string();
    return std::string(Take(size_t(length)));
  }
  std::string_view Take(size_t size) { return Checked(m_in.View(size)); }
  // A count of records each at least `smallest` bytes long: a count the
  // rest of the stream cannot hold fails instead of looping on nothing.
  uint32_t Count(size_t smallest) {
    // Returning 0 after any failure keeps callers from sizing a vector or looping by a corrupt
    // count.
    const uint32_t count = U32();
    if (Ok() && !m_in.Holds(count, smallest)) Note("a count larger than the stream holds", m_in.Size() - m_left);
    return Ok() ? count : 0;
  }
  bool Ok() const { return m_error.empty(); }
  bool AtEnd() const { return Ok() && m_in.Left() == 0; }
  std::string Error() const { return m_error + " at byte " + std::to_string(m_failedAt); }
  // Makes the byte reader fail too, so that a format error stops later reads as a short stream
  // does. An earlier error keeps its own reason and position.
  void Fail(const char* why) {
    if (Ok()) m_in.Fail();
    Note(why, m_in.Size() - m_left);
  }

 private:
  // The reader stops at its first failure; the bytes left before it tell
  // where the stream went wrong.
  template <typename T>
  T Checked(T value) {
    // m_left moves only on success, so after a failure it still holds the bytes left before the
    // failed field. In a 10-byte stream, two U32 reads leave 2; the third fails and is reported at
    // byte 10 - 2 = 8.
    if (m_in.Ok()) m_left = m_in.Left();
    else Note("the stream ends early", m_in.Size() - m_left);
    return value;
  }
  void Note(const char* why, size_t at) {
    if (!m_error.empty()) return;
    m_error = why;
    m_failedAt = at;
  }

  CByteReader m_in;
  // Initialised from m_in, which therefore has to be declared before it.
  size_t m_left = m_in.Left();
  std::string m_error;
  size_t m_failedAt = 0;
};

// The smallest records the stream can hold, to bound its counts.
constexpr size_t kSmallestAmbience = 4 + 5 * 4;
// Two string lengths and the data size: 12 bytes when all three are empty.
constexpr size_t kSmallestItem = 4 + 4 + 4;
// Type, two string lengths, volume and item count. The ambience count is left out because a scene
// of type 1 has none.
constexpr size_t kSmallestScene = 4 + 4 + 4 + 4 + 4;
// Name length, scene count, ambience count and the length of the db text.
constexpr size_t kSmallestDecor = 4 + 4 + 4 + 4;

void WriteAmbience(LevelWriter& out, const std::vector<LevelAmbienceDesc>& entries) {
  out.U32(uint32_t(entries.size()));
  for (const LevelAmbienceDesc& entry : entries) {
    out.String(entry.sound);
    out.I32(entry.volume);
    out.I32(entry.pan);
    out.I32(entry.pitch);
    out.I32(entry.probability);
    out.I32(entry.delay);
  }
}

std::vector<LevelAmbienceDesc> ReadAmbience(LevelReader& in) {
  // Sizing the vector at once is affordable because Count has checked the number against the bytes
  // left.
  std::vector<LevelAmbienceDesc> entries(in.Count(kSmallestAmbience));
  for (LevelAmbienceDesc& entry : entries) {
    entry.sound = in.String();
    entry.volume = in.I32();
    entry.pan = in.I32();
    entry.pitch = in.I32();
    entry.probability = in.I32();
    entry.delay = in.I32();
  }
  return entries;
}

void WriteScene(LevelWriter& out, const LevelSceneDesc& scene) {
  out.U32(scene.type);
  out.String(scene.name);
  out.String(scene.script);
  out.Float(scene.volume);
  out.U32(uint32_t(scene.items.size()));
  for (const LevelItemDesc& item : scene.items) {
    out.String(item.name);
    out.String(item.kind);
    // Item data has an unsigned size and is not held to the string limit, so it is written without
    // String.
    out.U32(uint32_t(item.data.size()));
    out.Bytes(item.data);
  }
  // For type 1 even the count is absent; writing a zero here would shift every field after it.
  if (scene.type != 1) WriteAmbience(out, scene.ambience);
}

LevelSceneDesc ReadScene(LevelReader& in) {
  LevelSceneDesc scene;
  scene.type = in.U32();
  scene.name = in.String();
  scene.script = in.String();
  scene.volume = in.Float();
  scene.items.resize(in.Count(kSmallestItem));
  for (LevelItemDesc& item : scene.items) {
    item.name = in.String();
    item.kind = in.String();
    // Take gives a view into the input; the copy lets the item outlive that buffer.
    item.data = std::string(in.Take(in.U32()));
  }
  if (scene.type != 1) scene.ambience = ReadAmbience(in);
  return scene;
}

// Shared body of the kind decoders. Fields that `readFields` skips keep the defaults of a fresh
// Desc, not old values from `desc`, which stays untouched on failure. Bytes left over count as
// failure too.
template <class Desc, class ReadFields>
bool DecodeWhole(std::string_view bytes, Desc& desc, ReadFields readFields) {
  LevelReader in(bytes);
  Desc decoded;
  readFields(in, decoded);
  if (!in.AtEnd()) return false;
  desc = decoded;
  return true;
}

}  // namespace

std::string Write(const LevelDesc& level) {
  LevelWriter out;
  out.String(level.name);
  out.U32(uint32_t(level.decors.size()));
  for (const LevelDecorDesc& decor : level.decors) {
    out.String(decor.name);
    out.U32(uint32_t(decor.scenes.size()));
    for (const LevelSceneDesc& scene : decor.scenes) WriteScene(out, scene);
    WriteAmbience(out, decor.ambience);
    // The db text comes after the scenes and the ambience, although it belongs to the decor's own
    // fields.
    out.String(decor.db);
  }
  return out.Take();
}

bool Read(std::string_view bytes, LevelDesc& level, std::string& error) {
  LevelReader in(bytes);
  LevelDesc read;
  read.name = in.String();
  read.decors.resize(in.Count(kSmallestDecor));
  for (LevelDecorDesc& decor : read.decors) {
    decor.name = in.String();
    const uint32_t scenes = in.Count(kSmallestScene);
    // Scenes are added one at a time, so a broken one ends the loop instead of leaving a row of
    // empty scenes to read.
    for (uint32_t i = 0; i < scenes && in.Ok(); ++i) decor.scenes.push_back(ReadScene(in));
    decor.ambience = ReadAmbience(in);
    decor.db = in.String();
  }
  // Tested only when nothing failed before, so the first reason is the one reported.
  if (in.Ok() && !in.AtEnd()) in.Fail("bytes left after the level");
  if (!in.Ok()) {
    error = in.Error();
    return false;
  }
  // Reached only on success: a failed read leaves `level` as it was, and a successful one leaves
  // `error` alone.
  level = std::move(read);
  return true;
}

// With empty texts and no sequence a zone takes 4 + 48 + 12 + 1 = 65 bytes. Video and view are
// dropped when the sequence is 0, so they do not survive a round trip then.
std::string EncodeZone(const ZoneDesc& zone) {
  LevelWriter out;
  out.String(zone.zone);
  for (float value : zone.points) out.Float(value);
  out.String(zone.level);
  out.String(zone.decor);
  out.String(zone.scene);
  out.U8(zone.sequence);
  if (zone.sequence != 0) {
    out.String(zone.video);
    out.String(zone.view);
  }
  return out.Take();
}

bool DecodeZone(std::string_view bytes, ZoneDesc& zone) {
  return DecodeWhole(bytes, zone, [](LevelReader& in, ZoneDesc& read) {
    read.zone = in.String();
    for (float& value : read.points) value = in.Float();
    read.level = in.String();
    read.decor = in.String();
    read.scene = in.String();
    read.sequence = in.U8();
    // Video and view stay empty here, and DecodeWhole then requires that nothing follows the
    // sequence byte.
    if (read.sequence == 0) return;
    read.video = in.String();
    read.view = in.String();
  });
}

std::string EncodeView(const ViewDesc& view) {
  LevelWriter out;
  out.String(view.view);
  for (float value : view.rotation) out.Float(value);
  for (float value : view.position) out.Float(value);
  out.Float(view.fieldOfView);
  return out.Take();
}

bool DecodeView(std::string_view bytes, ViewDesc& view) {
  return DecodeWhole(bytes, view, [](LevelReader& in, ViewDesc& read) {
    read.view = in.String();
    for (float& value : read.rotation) value = in.Float();
    for (float& value : read.position) value = in.Float();
    read.fieldOfView = in.Float();
  });
}

// A fixed view and a panorama store the same two strings: a name and a picture.
std::string EncodeFixedView(const FixedViewDesc& view) {
  LevelWriter out;
  out.String(view.view);
  out.String(view.picture);
  return out.Take();
}

bool DecodeFixedView(std::string_view bytes, FixedViewDesc& view) {
  return DecodeWhole(bytes, view, [](LevelReader& in, FixedViewDesc& read) {
    read.view = in.String();
    read.picture = in.String();
  });
}

std::string EncodeWarp(const WarpDesc& warp) { return EncodeFixedView({warp.view, warp.panorama}); }

// Decodes into a temporary pair, so `warp` changes only on success.
bool DecodeWarp(std::string_view bytes, WarpDesc& warp) {
  FixedViewDesc pair;
  if (!DecodeFixedView(bytes, pair)) return false;
  warp = {pair.view, pair.picture};
  return true;
}

std::string EncodeSpw(const SpwDesc& figure) {
  LevelWriter out;
  out.String(figure.name);
  out.String(figure.file);
  // The count stands apart from its records: the active byte and the cursor flags lie between
  // them, and DecodeSpw relies on that.
  out.U32(uint32_t(figure.animations.size()));
  out.U8(figure.active);
  out.U32(figure.cursorFlags);
  for (const SpwAnimDesc& animation : figure.animations) {
    out.String(animation.name);
    for (bool flag : {animation.idle, animation.hasStart, animation.hasLoop, animation.hasEnd}) out.U8(flag);
    for (uint32_t frame : animation.start) out.U32(frame);
    for (uint32_t frame : animation.loop) out.U32(frame);
    // The loop count sits between the loop and end frames, not after all the segments.
    out.I32(animation.loopCount);
    for (uint32_t frame : animation.end) out.U32(frame);
    for (bool flag : {animation.notifyStart, animation.notifyLoop, animation.notifyEnd}) out.U8(flag);
    const SpwSoundDesc& sounds = animation.sounds;
    out.U32(sounds.volume);
    out.I32(sounds.pitch);
    out.U32(sounds.chance);
    out.Float(sounds.minDistance);
    out.Float(sounds.maxDistance);
    out.U32(sounds.interval);
    out.U32(uint32_t(sounds.names.size()));
    for (const std::string& name : sounds.names) out.String(name);
    out.U32(uint32_t(animation.events.size()));
    for (const SpwEventDesc& event : animation.events) {
      out.String(event.target);
      out.U32(event.chance);
      out.U32(event.interval);
    }
  }
  out.String(figure.defaultAnimation);
  return out.Take();
}

bool DecodeSpw(std::string_view bytes, SpwDesc& figure) {
  return DecodeWhole(bytes, figure, [](LevelReader& in, SpwDesc& read) {
    read.name = in.String();
    read.file = in.String();
    // An animation record is at least its name's length, 14 bytes and
    // 11 numbers.
    const uint32_t count = in.Count(4 + 7 + 7 * 4 + 7 * 4);
    // Only the byte 1 reads as true. A 2 becomes false and would be encoded again as 0.
    read.active = in.U8() == 1;
    read.cursorFlags = in.U32();
    for (uint32_t i = 0; i < count && in.Ok(); ++i) {
      SpwAnimDesc& animation = read.animations.emplace_back();
      animation.name = in.String();
      for (bool* flag : {&animation.idle, &animation.hasStart, &animation.hasLoop, &animation.hasEnd}) {
        *flag = in.U8() == 1;
      }
      for (uint32_t& frame : animation.start) frame = in.U32();
      for (uint32_t& frame : animation.loop) frame = in.U32();
      animation.loopCount = in.I32();
      for (uint32_t& frame : animation.end) frame = in.U32();
      for (bool* flag : {&animation.notifyStart, &animation.notifyLoop, &animation.notifyEnd}) *flag = in.U8() == 1;
      SpwSoundDesc& sounds = animation.sounds;
      sounds.volume = in.U32();
      sounds.pitch = in.I32();
      sounds.chance = in.U32();
      sounds.minDistance = in.Float();
      sounds.maxDistance = in.Float();
      sounds.interval = in.U32();
      // Each name takes at least its 4-byte length.
      const uint32_t names = in.Count(4);
      for (uint32_t n = 0; n < names && in.Ok(); ++n) sounds.names.push_back(in.String());
      // An event with an empty target still takes 12 bytes: the length, the chance and the
      // interval.
      const uint32_t events = in.Count(12);
      for (uint32_t e = 0; e < events && in.Ok(); ++e) {
        SpwEventDesc& event = animation.events.emplace_back();
        event.target = in.String();
        event.chance = in.U32();
        event.interval = in.U32();
      }
    }
    read.defaultAnimation = in.String();
  });
}

}  // namespace LevelStreamWriter
