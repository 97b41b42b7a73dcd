/*
 * Turns a level description into editable text and back. Print writes nested lines and uses a
 * readable form for an item only when its data decodes and can be written as text; other items
 * become hex. Parse cuts the text into lines, Tokenize cuts a line into words and quoted texts,
 * Parser::Line picks a handler by the first word, and Fields reads the keys and values after the
 * name. Parser keeps the open decor, scene and figure between lines, so lines must come in nesting
 * order, and the first error ends the parse.
 */
#include "scene/LevelStreamText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "scene/LevelStream.h"

namespace LevelStreamText {
namespace {

using namespace LevelStreamWriter;

// ---- Printing ----

std::string Quote(std::string_view text) {
  // Every byte outside printable ASCII, and the quote and percent signs, becomes % and two hex
  // digits: a line feed gives %0A and a quote %22. So a quoted text holds no line break that Parse
  // could split at and no quote that would end it early.
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = uint8_t(c);
    if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '%') {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Nine significant digits give back the same float.
std::string Number(float value) {
  // 0.1f prints as 0.100000001, which strtof turns back into the same bits.
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", double(value));
  return text;
}

// A scene has no raw form to fall back on: a volume that is not a finite
// number is given by its bits.
std::string VolumeField(float volume) {
  if (std::isfinite(volume)) return " volume " + Number(volume);
  // The NaN with the bits 0x7FC00000 comes out as volumebits 7fc00000, which Fields::FloatBits
  // reads back.
  char bits[16];
  std::snprintf(bits, sizeof bits, "%08x", std::bit_cast<uint32_t>(volume));
  return std::string(" volumebits ") + bits;
}

template <class Values>
std::string Numbers(const Values& values) {
  std::string out;
  for (float value : values) out += " " + Number(value);
  return out;
}

std::string Hex(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", uint8_t(c));
    out += pair;
  }
  return out;
}

std::string AmbienceLine(const LevelAmbienceDesc& entry) {
  return "ambience " + Quote(entry.sound) + " volume " + std::to_string(entry.volume) + " pan " +
         std::to_string(entry.pan) + " pitch " + std::to_string(entry.pitch) + " probability " +
         std::to_string(entry.probability) + " delay " + std::to_string(entry.delay);
}

// The record's item name, when it is not the kind's own name.
std::string ItemName(const LevelItemDesc& item, const std::string& own) {
  // The parser starts with the line's own name as the item name, so the field can be left out when
  // both are equal.
  return item.name == own ? std::string() : " item " + Quote(item.name);
}

// The text takes finite numbers only: a record holding another is printed
// as raw data, which builds back to the same bytes.
template <class Values>
bool Finite(const Values& values) {
  return std::all_of(std::begin(values), std::end(values), [](float value) { return std::isfinite(value); });
}

// Segments the text names only when the animation has them; a figure whose
// absent segments hold frames is printed as raw data instead.
bool PrintableSpw(const SpwDesc& figure) {
  for (const SpwAnimDesc& a : figure.animations) {
    // An absent segment is not written, so frames or a loop count stored under a cleared flag
    // would be lost on the way back.
    const std::array<uint32_t, 2> none{};
    if ((!a.hasStart && a.start != none) || (!a.hasLoop && (a.loop != none || a.loopCount != 0)) ||
        (!a.hasEnd && a.end != none) || !Finite(std::array{a.sounds.minDistance, a.sounds.maxDistance})) {
      return false;
    }
  }
  return true;
}

std::string Frames(const std::array<uint32_t, 2>& range) {
  return " " + std::to_string(range[0]) + " " + std::to_string(range[1]);
}

std::string SpwLines(const LevelItemDesc& item, const SpwDesc& figure) {
  std::string out = "spw " + Quote(figure.name) + ItemName(item, figure.name) + " file " + Quote(figure.file) +
                    " active " + std::to_string(int(figure.active)) + " cursor " +
                    std::to_string(figure.cursorFlags) + " default " + Quote(figure.defaultAnimation);
  for (const SpwAnimDesc& a : figure.animations) {
    // Anim and event lines belong to the figure above them, and events to the anim above them; the
    // parser goes by this order, not by the indent.
    out += "\n      anim " + Quote(a.name) + (a.idle ? " idle" : "");
    if (a.hasStart) out += " start" + Frames(a.start);
    if (a.hasLoop) out += " loop" + Frames(a.loop) + " " + std::to_string(a.loopCount);
    if (a.hasEnd) out += " end" + Frames(a.end);
    if (a.notifyStart) out += " notifystart";
    if (a.notifyLoop) out += " notifyloop";
    if (a.notifyEnd) out += " notifyend";
    const SpwSoundDesc& sounds = a.sounds;
    // The unsigned interval is printed as signed, so 0xFFFFFFFF reads as -1, the value an anim
    // line without the field gets.
    out += " volume " + std::to_string(sounds.volume) + " pitch " + std::to_string(sounds.pitch) + " chance " +
           std::to_string(sounds.chance) + " min " + Number(sounds.minDistance) + " max " +
           Number(sounds.maxDistance) + " interval " + std::to_string(int32_t(sounds.interval));
    for (const std::string& name : sounds.names) out += " sound " + Quote(name);
    for (const SpwEventDesc& event : a.events) {
      out += "\n      event " + Quote(event.target) + " chance " + std::to_string(event.chance) + " interval " +
             std::to_string(event.interval);
    }
  }
  return out;
}

std::string ItemLine(const LevelItemDesc& item) {
  SpwDesc figure;
  // A kind's readable line is used only when its data decodes and holds nothing the text cannot
  // carry; whichever test fails, control falls through to the raw item line at the end.
  if (item.kind == "CSpwItem" && DecodeSpw(item.data, figure) && PrintableSpw(figure)) {
    return SpwLines(item, figure);
  }
  ZoneDesc zone;
  ViewDesc view;
  FixedViewDesc fixed;
  WarpDesc warp;
  if (item.kind == "CZoneItem" && DecodeZone(item.data, zone) && Finite(zone.points)) {
    std::string line = "zone " + Quote(zone.zone) + ItemName(item, zone.zone) + " points" + Numbers(zone.points) +
                       " level " + Quote(zone.level) + " decor " + Quote(zone.decor) + " scene " + Quote(zone.scene);
    // For a sequence of 0 the line leaves out video and view, and the parser refuses them there
    // too.
    if (zone.sequence != 0) {
      line += " sequence " + std::to_string(zone.sequence) + " video " + Quote(zone.video) + " view " +
              Quote(zone.view);
    }
    return line;
  }
  if (item.kind == "CViewItem" && DecodeView(item.data, view) && Finite(view.rotation) && Finite(view.position) &&
      std::isfinite(view.fieldOfView)) {
    return "view " + Quote(view.view) + ItemName(item, view.view) + " rotation" + Numbers(view.rotation) +
           " position" + Numbers(view.position) + " fov " + Number(view.fieldOfView);
  }
  if (item.kind == "CFixedViewItem" && DecodeFixedView(item.data, fixed)) {
    return "fixedview " + Quote(fixed.view) + ItemName(item, fixed.view) + " picture " + Quote(fixed.picture);
  }
  if (item.kind == "CWarpItem" && DecodeWarp(item.data, warp)) {
    return "warp " + Quote(warp.view) + ItemName(item, warp.view) + " panorama " + Quote(warp.panorama);
  }
  return "item " + Quote(item.name) + " kind " + Quote(item.kind) + " data " + Quote(Hex(item.data));
}

// ---- Parsing ----

// The stream's strings are as long as the engine reads: a longer one would
// build a level that neither the engine nor the dump reads back.
bool TooLong(const std::string& text) { return text.size() > size_t(LevelStream::kMaxStringLength); }

std::string TooLongReason(const std::string& what) {
  return what + " longer than the engine takes (" + std::to_string(LevelStream::kMaxStringLength) + " bytes)";
}

// A quoted token is a text or a name, a bare one a keyword, key or number. Keeping the two apart
// lets a text be empty or spell out a key such as "level" without being taken for one.
struct Token {
  std::string text;
  bool quoted = false;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits a line into tokens; false for an unclosed quote or a bad escape.
bool Tokenize(std::string_view line, std::vector<Token>& tokens, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    // A carriage return counts as a blank, so lines ending in CR LF read like those ending in LF.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      Token token{{}, true};
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] != '%') {
          token.text += line[i];
          continue;
        }
        // The digits are looked up only while they lie inside the line, and the second only after
        // a good first one. For %41 the byte is 4 * 16 + 1 = 65, the letter A; i += 2 then lands
        // on the last digit and the loop's ++i steps past it.
        const int high = i + 2 < line.size() ? HexDigit(line[i + 1]) : -1;
        const int low = high >= 0 ? HexDigit(line[i + 2]) : -1;
        // The comma expression stores the message and returns false; the parser reports its other
        // errors in the same form.
        if (low < 0) return error = "a % not followed by two hex digits", false;
        token.text += char(high * 16 + low);
        i += 2;
      }
      if (i == line.size()) return error = "a text without its closing quote", false;
      ++i;
      tokens.push_back(std::move(token));
    } else {
      // A bare word also ends at a quote or a #, so volume"x" is two tokens. With no delimiter
      // left, end is npos and substr takes the rest of the line.
      const size_t end = line.find_first_of(" \t\r\"#", i);
      tokens.push_back({std::string(line.substr(i, end - i)), false});
      i = end == std::string_view::npos ? line.size() : end;
    }
  }
  return true;
}

// The fields of one line after its keyword and name.
class Fields {
 public:
  using Handler = std::function<bool(Fields&)>;

  // The tokens are held by reference and must outlive this object. Parser::Line passes 2 as the
  // first index, past the keyword and the name.
  Fields(const std::vector<Token>& tokens, size_t first) : m_tokens(tokens), m_next(first) {}

  // Runs the handler of every key in turn; false for an unknown key or a bad value.
  bool Read(const std::map<std::string, Handler>& handlers, std::string& error) {
    while (m_next < m_tokens.size()) {
      // The key is consumed here and the handler consumes its own values, so afterwards m_next
      // stands on the next key. Keys may come in any order; one given twice runs its handler
      // twice.
      const Token& key = m_tokens[m_next++];
      const auto handler = handlers.find(key.text);
      if (key.quoted || handler == handlers.end()) return error = "unknown field " + key.text, false;
      if (!handler->second(*this)) {
        return error = "bad value for " + key.text + (m_tooLong ? ": " + TooLongReason("a text") : ""), false;
      }
    }
    return true;
  }

  // Any length for the bytes of a raw item's data, whose count is no string's.
  bool Text(std::string& text, bool anyLength = false) {
    if (m_next >= m_tokens.size() || !m_tokens[m_next].quoted) return false;
    m_tooLong = !anyLength && TooLong(m_tokens[m_next].text);
    if (m_tooLong) return false;
    text = m_tokens[m_next++].text;
    return true;
  }
  // strtof takes nan and inf too; no coordinate, angle or volume is one.
  // Past the largest float it gives infinity, refused here; below the
  // smallest normal one it reports a range error too, but gives the nearest
  // float, which the printed form of a subnormal needs.
  bool Float(float& value) {
    return Parse(value, [](const char* s, char** end) { return std::strtof(s, end); }, false) &&
           std::isfinite(value);
  }
  bool FloatBits(float& value) {
    long long bits = 0;
    if (!Parse(bits, [](const char* s, char** end) { return std::strtoll(s, end, 16); })) return false;
    if (bits < 0 || bits > UINT32_MAX) return false;
    value = std::bit_cast<float>(uint32_t(bits));
    return true;
  }
  bool Int(int32_t& value) {
    long long wide = 0;
    if (!Parse(wide, [](const char* s, char** end) { return std::strtoll(s, end, 10); })) return false;
    // Parsing wide first lets 2147483648 be refused instead of wrapping to a negative number.
    if (wide < INT32_MIN || wide > INT32_MAX) return false;
    value = int32_t(wide);
    return true;
  }
  bool Unsigned(uint32_t& value, uint32_t max) {
    long long wide = 0;
    if (!Parse(wide, [](const char* s, char** end) { return std::strtoll(s, end, 10); })) return false;
    // The caller's max sets the range: 1 for a switch, 255 for a byte, UINT32_MAX for a full
    // field.
    if (wide < 0 || wide > max) return false;
    value = uint32_t(wide);
    return true;
  }
  // Reads as many numbers as the container holds. If the text gives too few, the next key is tried
  // as a number and fails; if too many, Read refuses the extra one as an unknown field.
  template <class Values>
  bool Floats(Values& values) {
    for (float& value : values) {
      if (!Float(value)) return false;
    }
    return true;
  }

 private:
  // Takes one bare token and converts it whole: 12x fails because the conversion stops at the x. A
  // quoted number is refused.
  template <class Value, class Convert>
  bool Parse(Value& value, Convert convert, bool refuseRangeErrors = true) {
    if (m_next >= m_tokens.size() || m_tokens[m_next].quoted) return false;
    const std::string& text = m_tokens[m_next++].text;
    char* end = nullptr;
    // The strto functions set errno on a range error but do not clear it on success, so an old
    // ERANGE would otherwise refuse a good number.
    errno = 0;
    const auto parsed = convert(text.c_str(), &end);
    if (text.empty() || *end != '\0' || (refuseRangeErrors && errno == ERANGE)) return false;
    value = Value(parsed);
    return true;
  }

  const std::vector<Token>& m_tokens;
  size_t m_next;
  bool m_tooLong = false;
};

Fields::Handler TextField(std::string& text) {
  return [&text](Fields& f) { return f.Text(text); };
}

Fields::Handler IntField(int32_t& value) {
  return [&value](Fields& f) { return f.Int(value); };
}

// Builds the level line by line. m_decor and m_scene point at the open blocks, and a scene is open
// only inside an open decor. After a false result the level may be half filled, and Parse drops
// the whole parser.
class Parser {
 public:
  // Takes a line with at least one token; Parse skips the empty ones. The order of the checks
  // carries the nesting rules: end has no name, level needs nothing before it, and past the decor
  // check m_decor is set for the ambience, db and scene handlers, as m_scene is for items.
  bool Line(const std::vector<Token>& tokens, std::string& error) {
    const std::string& keyword = tokens[0].text;
    if (tokens[0].quoted) return error = "a line must begin with a keyword", false;
    if (keyword == "end") return End(tokens, error);
    if (tokens.size() < 2 || !tokens[1].quoted) return error = keyword + " needs a quoted name", false;
    const std::string& name = tokens[1].text;
    if (TooLong(name)) return error = keyword + " " + TooLongReason("a name"), false;
    Fields fields(tokens, 2);
    if (keyword == "level") return LevelLine(name, fields, error);
    if (!m_hasLevel) return error = "the first line must be the level", false;
    if (keyword == "decor") return DecorLine(name, fields, error);
    if (m_decor == nullptr) return error = keyword + " outside a decor", false;
    if (keyword == "ambience") return AmbienceLine(name, fields, error);
    if (keyword == "db") return DbLine(name, fields, error);
    if (keyword == "scene") return SceneLine(name, fields, error);
    if (m_scene == nullptr) return error = "unknown keyword " + keyword + " outside a scene", false;
    return ItemLine(keyword, name, fields, error);
  }

  bool Finish(std::string& error) {
    if (!m_hasLevel) return error = "no level line", false;
    // An open scene implies an open decor, so this one test covers both.
    if (m_decor != nullptr) return error = "a decor or scene without its end", false;
    return true;
  }

  LevelDesc level;

 private:
  bool End(const std::vector<Token>& tokens, std::string& error) {
    if (tokens.size() != 1) return error = "end takes nothing", false;
    // The innermost block is closed first. CloseFigure writes through m_scene, so it must run
    // before the pointer is cleared.
    if (m_scene != nullptr) {
      CloseFigure();
      m_scene = nullptr;
    } else if (m_decor != nullptr) {
      m_decor = nullptr;
    } else {
      return error = "end without a decor or scene", false;
    }
    return true;
  }

  bool LevelLine(const std::string& name, Fields& fields, std::string& error) {
    if (m_hasLevel) return error = "a second level line", false;
    m_hasLevel = true;
    level.name = name;
    return fields.Read({}, error);
  }

  bool DecorLine(const std::string& name, Fields& fields, std::string& error) {
    if (m_decor != nullptr) return error = "decor inside a decor", false;
    // The pointer into the list stays good because no decor is added while one is open; SceneLine
    // holds to the same rule for scenes.
    m_decor = &level.decors.emplace_back();
    m_decor->name = name;
    return fields.Read({}, error);
  }

  bool DbLine(const std::string& name, Fields& fields, std::string& error) {
    if (m_scene != nullptr) return error = "db inside a scene", false;
    m_decor->db = name;
    return fields.Read({}, error);
  }

  bool AmbienceLine(const std::string& sound, Fields& fields, std::string& error) {
    // Print writes no ambience for a scene of type 1, so an entry taken here would vanish from the
    // next dump. The type is already known, since it stands on the scene line.
    if (m_scene != nullptr && m_scene->type == 1) return error = "a scene of type 1 has no ambience", false;
    LevelAmbienceDesc& entry = (m_scene != nullptr ? m_scene->ambience : m_decor->ambience).emplace_back();
    entry.sound = sound;
    return fields.Read({{"volume", IntField(entry.volume)},
                        {"pan", IntField(entry.pan)},
                        {"pitch", IntField(entry.pitch)},
                        {"probability", IntField(entry.probability)},
                        {"delay", IntField(entry.delay)}},
                       error);
  }

  bool SceneLine(const std::string& name, Fields& fields, std::string& error) {
    if (m_scene != nullptr) return error = "scene inside a scene", false;
    m_scene = &m_decor->scenes.emplace_back();
    m_scene->name = name;
    m_figureItem = SIZE_MAX;
    LevelSceneDesc& scene = *m_scene;
    return fields.Read({{"type", [&scene](Fields& f) { return f.Unsigned(scene.type, UINT32_MAX); }},
                        {"script", TextField(scene.script)},
                        {"volume", [&scene](Fields& f) { return f.Float(scene.volume); }},
                        {"volumebits", [&scene](Fields& f) { return f.FloatBits(scene.volume); }}},
                       error);
  }

  bool ItemLine(const std::string& keyword, const std::string& name, Fields& fields, std::string& error) {
    // These two add to the open figure and must be handled before CloseFigure ends it.
    if (keyword == "anim" || keyword == "event") return FigureLine(keyword, name, fields, error);
    CloseFigure();
    LevelItemDesc item{name, {}, {}};
    bool read = false;
    if (keyword == "zone") {
      ZoneDesc zone;
      zone.zone = name;
      uint32_t sequence = 0;
      read = fields.Read({{"item", TextField(item.name)},
                          {"points", [&zone](Fields& f) { return f.Floats(zone.points); }},
                          {"level", TextField(zone.level)},
                          {"decor", TextField(zone.decor)},
                          {"scene", TextField(zone.scene)},
                          {"sequence", [&sequence](Fields& f) { return f.Unsigned(sequence, 255); }},
                          {"video", TextField(zone.video)},
                          {"view", TextField(zone.view)}},
                         error);
      zone.sequence = uint8_t(sequence);
      if (read && sequence == 0 && !(zone.video.empty() && zone.view.empty())) {
        return error = "video and view need a sequence", false;
      }
      item = {item.name, "CZoneItem", EncodeZone(zone)};
    } else if (keyword == "view") {
      ViewDesc view;
      view.view = name;
      read = fields.Read({{"item", TextField(item.name)},
                          {"rotation", [&view](Fields& f) { return f.Floats(view.rotation); }},
                          {"position", [&view](Fields& f) { return f.Floats(view.position); }},
                          {"fov", [&view](Fields& f) { return f.Float(view.fieldOfView); }}},
                         error);
      item = {item.name, "CViewItem", EncodeView(view)};
    } else if (keyword == "fixedview" || keyword == "warp") {
      const bool warp = keyword == "warp";
      std::string picture;
      read = fields.Read({{"item", TextField(item.name)}, {warp ? "panorama" : "picture", TextField(picture)}}, error);
      item = warp ? LevelItemDesc{item.name, "CWarpItem", EncodeWarp({name, picture})}
                  : LevelItemDesc{item.name, "CFixedViewItem", EncodeFixedView({name, picture})};
    } else if (keyword == "spw") {
      SpwDesc figure;
      figure.name = name;
      uint32_t active = 0;
      read = fields.Read({{"item", TextField(item.name)},
                          {"file", TextField(figure.file)},
                          {"active", [&active](Fields& f) { return f.Unsigned(active, 1); }},
                          {"cursor", [&figure](Fields& f) { return f.Unsigned(figure.cursorFlags, UINT32_MAX); }},
                          {"default", TextField(figure.defaultAnimation)}},
                         error);
      figure.active = active != 0;
      m_figure = std::move(figure);
      // The data stays empty until CloseFigure encodes the figure. The index recorded next is the
      // place push_back gives the item below; a failed line ends the parse, so an index without an
      // item is not used.
      item = {item.name, "CSpwItem", {}};
      m_figureItem = m_scene->items.size();
    } else if (keyword == "item") {
      std::string hex;
      read = fields.Read({{"kind", TextField(item.kind)}, {"data", [&hex](Fields& f) { return f.Text(hex, true); }}},
                         error) &&
             Unhex(hex, item.data);
      // Read leaves a message for its own failures; an empty one means that Unhex refused the
      // data. Parse hands in a fresh string for each line, so the test holds.
      if (!read && error.empty()) error = "data must be pairs of hex digits";
    } else {
      return error = "unknown keyword " + keyword, false;
    }
    if (read) m_scene->items.push_back(std::move(item));
    return read;
  }

  // An animation or a random event of the figure of the scene's last item.
  bool FigureLine(const std::string& keyword, const std::string& name, Fields& fields, std::string& error) {
    if (m_figureItem == SIZE_MAX) return error = keyword + " outside a figure", false;
    bool read = false;
    if (keyword == "anim") {
      SpwAnimDesc& a = m_figure.animations.emplace_back();
      a.name = name;
      SpwSoundDesc& sounds = a.sounds;
      // A flag has no value: its key alone sets it, and the assignment's result, true, is the
      // handler's success.
      const auto flag = [](bool& value) { return [&value](Fields&) { return value = true; }; };
      // Naming a segment sets its flag and reads two frames. The loop key reads its count as a
      // third number, so loop 10 20 3 gives the frames 10 and 20 and a count of 3.
      const auto range = [](bool& has, std::array<uint32_t, 2>& frames) {
        return [&has, &frames](Fields& f) {
          has = true;
          return f.Unsigned(frames[0], UINT32_MAX) && f.Unsigned(frames[1], UINT32_MAX);
        };
      };
      // An anim line without the field keeps -1, stored below as 0xFFFFFFFF.
      int32_t interval = -1;
      read = fields.Read({{"idle", flag(a.idle)},
                          {"start", range(a.hasStart, a.start)},
                          {"loop", [&](Fields& f) { return range(a.hasLoop, a.loop)(f) && f.Int(a.loopCount); }},
                          {"end", range(a.hasEnd, a.end)},
                          {"notifystart", flag(a.notifyStart)},
                          {"notifyloop", flag(a.notifyLoop)},
                          {"notifyend", flag(a.notifyEnd)},
                          {"volume", [&](Fields& f) { return f.Unsigned(sounds.volume, UINT32_MAX); }},
                          {"pitch", IntField(sounds.pitch)},
                          {"chance", [&](Fields& f) { return f.Unsigned(sounds.chance, UINT32_MAX); }},
                          {"min", [&](Fields& f) { return f.Float(sounds.minDistance); }},
                          {"max", [&](Fields& f) { return f.Float(sounds.maxDistance); }},
                          {"interval", IntField(interval)},
                          {"sound", [&](Fields& f) { return f.Text(sounds.names.emplace_back()); }}},
                         error);
      sounds.interval = uint32_t(interval);
    } else {
      if (m_figure.animations.empty()) return error = "event before an anim", false;
      SpwEventDesc& event = m_figure.animations.back().events.emplace_back();
      event.target = name;
      read = fields.Read({{"chance", [&](Fields& f) { return f.Unsigned(event.chance, UINT32_MAX); }},
                          {"interval", [&](Fields& f) { return f.Unsigned(event.interval, UINT32_MAX); }}},
                         error);
    }
    return read;
  }

  // A figure takes its anim and event lines until the next item or the
  // scene's end: its record is encoded then, once.
  void CloseFigure() {
    if (m_figureItem != SIZE_MAX) m_scene->items[m_figureItem].data = EncodeSpw(m_figure);
    // Clearing the index makes a second call do nothing, as when an item and then the scene's end
    // both come to close the figure.
    m_figureItem = SIZE_MAX;
  }

  // Takes digits of either case and appends to the output; 0aFF gives the bytes 10 and 255. On a
  // bad digit, what was appended before it stays, but the caller drops the item.
  static bool Unhex(const std::string& hex, std::string& bytes) {
    if (hex.size() % 2 != 0) return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
      const int high = HexDigit(hex[i]);
      const int low = HexDigit(hex[i + 1]);
      if (high < 0 || low < 0) return false;
      bytes += char(high * 16 + low);
    }
    return true;
  }

  bool m_hasLevel = false;
  LevelDecorDesc* m_decor = nullptr;
  LevelSceneDesc* m_scene = nullptr;
  SpwDesc m_figure;
  // Index of the open figure's item in m_scene->items, or SIZE_MAX when no figure takes anim or
  // event lines.
  size_t m_figureItem = SIZE_MAX;
};

}  // namespace

// Indentation is for the reader only, as Tokenize skips it. Nesting is given by end, which closes
// a scene and then its decor; the level has none.
std::string Print(const LevelDesc& level) {
  std::string out = "level " + Quote(level.name) + "\n";
  for (const LevelDecorDesc& decor : level.decors) {
    out += "decor " + Quote(decor.name) + "\n";
    if (!decor.db.empty()) out += "  db " + Quote(decor.db) + "\n";
    for (const LevelAmbienceDesc& entry : decor.ambience) out += "  " + AmbienceLine(entry) + "\n";
    for (const LevelSceneDesc& scene : decor.scenes) {
      out += "  scene " + Quote(scene.name) + " type " + std::to_string(scene.type) + " script " +
             Quote(scene.script) + VolumeField(scene.volume) + "\n";
      for (const LevelItemDesc& item : scene.items) out += "    " + ItemLine(item) + "\n";
      if (scene.type != 1) {
        for (const LevelAmbienceDesc& entry : scene.ambience) out += "    " + AmbienceLine(entry) + "\n";
      }
      out += "  end\n";
    }
    out += "end\n";
  }
  return out;
}

bool Parse(std::string_view text, LevelDesc& level, std::string& error) {
  Parser parser;
  size_t lineNumber = 0;
  while (!text.empty()) {
    // Blank and comment lines are counted too, so the number in an error is the line's place in
    // the text, from 1.
    ++lineNumber;
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    std::vector<Token> tokens;
    std::string why;
    if (!Tokenize(line, tokens, why) || (!tokens.empty() && !parser.Line(tokens, why))) {
      error = "line " + std::to_string(lineNumber) + ": " + why;
      return false;
    }
  }
  if (!parser.Finish(error)) return false;
  // The caller's level is replaced only now, so a failed parse leaves it as it was.
  level = std::move(parser.level);
  return true;
}

}  // namespace LevelStreamText
