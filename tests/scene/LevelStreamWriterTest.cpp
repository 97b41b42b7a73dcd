/*
 * Checks that a level survives its changes of form: text parsed into a LevelDesc, the LevelDesc
 * written as stream bytes, and the way back. LevelStreamText does the text half and
 * LevelStreamWriter the byte half, with separate encoders and decoders for the item records that a
 * LevelDesc keeps as encoded strings. The levtool tests run the same conversions as a program
 * working on files. kFullText is the sample several tests share, and it is compared with printed
 * output, so it must stay in exactly the form the printer emits. The remaining tests feed in cut
 * streams, faulty lines, extreme numbers and overlong texts, and look at the reason reported.
 */
#include "scene/LevelStreamWriter.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "scene/LevelStreamText.h"
#include "tests/TestFolder.h"
#include "tests/files/RunTool.h"

namespace {

// Every record form the text knows: each item kind, a zone with and without
// its sequence, a scene of type 1 (no ambience list), a raw kind, escapes.
const char kFullText[] =
    "level \"Sample\"\n"
    "decor \"House\"\n"
    "  db \"house\"\n"
    "  ambience \"sfx\\wind.wav\" volume 80 pan -20 pitch 2 probability 50 delay 3\n"
    "  scene \"Hall\" type 2 script \"Scp\\Hall.scp\" volume 100\n"
    "    fixedview \"Background\" picture \"Pic\\Hall.jpg\"\n"
    "    zone \"Door\" points 100 100 0 200 100 0 200 200 0 100 200 0.5 level \"Sample\" decor \"House\" scene "
    "\"Kitchen\"\n"
    "    zone \"Stairs\" item \"StairsZone\" points 1 2 3 4 5 6 7 8 9 10 11 12 level \"L\" decor \"unknow\" scene "
    "\"S\" sequence 1 video \"Mov\\Up.yvm\" view \"Top\"\n"
    "    ambience \"sfx\\clock.wav\" volume 100 pan 0 pitch 0 probability 100 delay 0\n"
    "  end\n"
    "  scene \"Warp_3\" type 1 script \"\" volume 0\n"
    "    warp \"Pano\" panorama \"Pano\\Hall.jp6\"\n"
    "    view \"North\" rotation 0 0 0.707106769 0.707106769 position 1 2 3 fov 1.32645035\n"
    "    item \"Odd %22name%25\" kind \"CSpwItem\" data \"00ff10\"\n"
    "    spw \"Bird\" file \"Spr\\BIRD1.SPW\" active 1 cursor 4 default \"idle\"\n"
    "      anim \"fly\" start 8 9 end 10 11 notifystart notifyend volume 100 pitch 0 chance 100 min 100 max 1000 "
    "interval -1\n"
    "      anim \"idle\" idle loop 0 7 -1 notifyloop volume 80 pitch -1 chance 50 min 10 max 500 interval 3 sound "
    "\"Sfx\\Tweet.wav\" sound \"Sfx\\Chirp.wav\"\n"
    "      event \"D:fly\" chance 20 interval 4000\n"
    "  end\n"
    "end\n"
    "decor \"Empty\"\n"
    "end\n";

// Uses EXPECT because gtest's ASSERT macros need a function that returns void. After a failed
// parse the test therefore goes on with whatever Parse left in the level.
LevelDesc ParseOk(const std::string& text) {
  LevelDesc level;
  std::string error;
  EXPECT_TRUE(LevelStreamText::Parse(text, level, error)) << error;
  return level;
}

TEST(LevelStreamText, PrintsBackTheTextItParsed) {
  const LevelDesc level = ParseOk(kFullText);
  EXPECT_EQ(LevelStreamText::Print(level), kFullText);
  // Stops the test here on a wrong count, since the lines below index into the decors.
  ASSERT_EQ(level.decors.size(), 2u);
  const LevelSceneDesc& pano = level.decors[0].scenes[1];
  // In the text %22 and %25 stand for the quote and the percent sign; in memory the name holds the
  // characters themselves.
  EXPECT_EQ(pano.items[2].name, "Odd \"name%");
  // The length 3 is needed because the data starts with a zero byte, which would otherwise end the
  // string at once.
  EXPECT_EQ(pano.items[2].data, std::string("\x00\xff\x10", 3));
  // The zone line gives "Stairs" as the zone's own name and "StairsZone" after the word item, and
  // the latter becomes the name of the item record.
  EXPECT_EQ(level.decors[0].scenes[0].items[2].name, "StairsZone");
  SpwDesc bird;
  // The figure is still an encoded string inside the item, so it has to be decoded before its
  // fields can be compared.
  ASSERT_TRUE(LevelStreamWriter::DecodeSpw(pano.items[3].data, bird));
  ASSERT_EQ(bird.animations.size(), 2u);
  EXPECT_EQ(bird.animations[1].sounds.names.size(), 2u);
  EXPECT_EQ(bird.animations[1].loopCount, -1);
  // The text's interval -1 is kept in an unsigned 32-bit field, where it becomes 0xFFFFFFFF.
  EXPECT_EQ(bird.animations[0].sounds.interval, 0xFFFFFFFFu);
  ASSERT_EQ(bird.animations[1].events.size(), 1u);
  EXPECT_EQ(bird.animations[1].events[0].interval, 4000u);
}

TEST(LevelStreamWriter, BytesReadBackToTheSameLevel) {
  const LevelDesc level = ParseOk(kFullText);
  const std::string bytes = LevelStreamWriter::Write(level);
  LevelDesc read;
  std::string error;
  ASSERT_TRUE(LevelStreamWriter::Read(bytes, read, error)) << error;
  EXPECT_EQ(read, level);
  // Writing the level a second time compares the bytes too, which would catch a difference that
  // the comparison of the structs misses.
  EXPECT_EQ(LevelStreamWriter::Write(read), bytes);
}

// The grammar, byte by byte: the decor's ambience and .db name follow its
// scenes, a type-1 scene has no ambience count, and a zone without a
// sequence has no video or view strings.
TEST(LevelStreamWriter, WritesTheGrammarTheLoaderReads) {
  const LevelDesc level = ParseOk(
      "level \"L\"\n"
      "decor \"D\"\n"
      "  db \"d\"\n"
      "  ambience \"a\" volume 1 pan 2 pitch 3 probability 4 delay 5\n"
      "  scene \"S\" type 1 script \"\" volume 0.5\n"
      "    zone \"Z\" points 0 0 0 0 0 0 0 0 0 0 0 1 level \"l\" decor \"d\" scene \"s\"\n"
      "  end\n"
      "end\n");
  // The zone record adds up to 69 bytes: 5 for the name with its length, 44 for eleven zero
  // floats, 4 for 1.0f (00 00 80 3f, low byte first), 15 for three one-letter strings and 1 zero
  // byte for the absent sequence. The literal is split before "d" because a hex escape would
  // otherwise take that letter as another digit.
  std::string zone = std::string("\x01\x00\x00\x00Z", 5) + std::string(44, '\0') + std::string("\x00\x00\x80\x3f", 4) +
                     std::string("\x01\x00\x00\x00l\x01\x00\x00\x00" "d\x01\x00\x00\x00s\x00", 16);
  // The pieces carry explicit lengths because they contain zero bytes. After the scene's type,
  // name and empty script comes its volume, 0.5f as 00 00 00 3f, and then directly the item count.
  const std::string expected = std::string("\x01\x00\x00\x00L\x01\x00\x00\x00", 9) +  // level, 1 decor
                               std::string("\x01\x00\x00\x00" "D\x01\x00\x00\x00", 9) +  // decor, 1 scene
                               std::string("\x01\x00\x00\x00\x01\x00\x00\x00S\x00\x00\x00\x00", 13) +
                               std::string("\x00\x00\x00\x3f\x01\x00\x00\x00", 8) +  // volume, 1 item
                               std::string("\x01\x00\x00\x00Z\x09\x00\x00\x00" "CZoneItem", 18) +
                               std::string("\x45\x00\x00\x00", 4) + zone +          // data size 69
                               std::string("\x01\x00\x00\x00\x01\x00\x00\x00" "a", 9) +  // decor ambience
                               std::string("\x01\x00\x00\x00\x02\x00\x00\x00\x03\x00\x00\x00", 12) +
                               std::string("\x04\x00\x00\x00\x05\x00\x00\x00", 8) +
                               std::string("\x01\x00\x00\x00" "d", 5);
  // The size 0x45 in the expected bytes is typed by hand, so this check tells a miscounted literal
  // from a fault in the writer.
  ASSERT_EQ(zone.size(), 69u);
  EXPECT_EQ(LevelStreamWriter::Write(level), expected);
}

TEST(LevelStreamWriter, RefusesDamagedStreams) {
  const std::string good = LevelStreamWriter::Write(ParseOk(kFullText));
  struct Case {
    std::string bytes;
    std::string reason;
    const char* why;
  };
  // Read must use up its input exactly, so one byte too few and one too many both fail. A count is
  // weighed against the bytes left: 0xffffffff decors with nothing after them cannot fit. The last
  // name is one byte over the limit of 65535 and is there in full, so its length alone refuses it.
  const Case cases[] = {
      {good.substr(0, good.size() - 1), "ends early", "the last byte missing"},
      {good + "x", "bytes left", "a byte after the level"},
      {std::string("\x00\x00\x00\x00\xff\xff\xff\xff", 8), "count larger", "four billion decors in no bytes"},
      {std::string("\x00\x00\x01\x00", 4) + std::string(65536, 'a'), "longer than the engine takes",
       "a 65,536-byte name"},
  };
  for (const Case& c : cases) {
    LevelDesc level;
    std::string error;
    EXPECT_FALSE(LevelStreamWriter::Read(c.bytes, level, error)) << c.why;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.why << ": " << error;
  }
}

// Cut anywhere, the level and each kind's record are refused: the reason
// names a short read or a count the bytes left cannot hold, and the byte it
// gives lies inside what was read.
TEST(LevelStreamWriter, RefusesTheStreamCutAtEveryByte) {
  const std::string good = LevelStreamWriter::Write(ParseOk(kFullText));
  // Starts at 0, the empty stream, and stops one byte short of the whole, which is the one length
  // that has to load.
  for (size_t size = 0; size < good.size(); ++size) {
    LevelDesc level;
    std::string error;
    ASSERT_FALSE(LevelStreamWriter::Read(good.substr(0, size), level, error)) << size;
    // Which reason appears depends on where the cut falls: inside a field the read runs short,
    // while just after a count the count no longer fits what is left.
    const bool named = error.find("ends early") != std::string::npos || error.find("count larger") != std::string::npos;
    EXPECT_TRUE(named) << size << ": " << error;
    // The last "at byte " is taken, since the offset follows it. The phrase is 8 characters long,
    // so the number starts at at + 8.
    const size_t at = error.rfind("at byte ");
    ASSERT_NE(at, std::string::npos) << error;
    EXPECT_LE(std::stoul(error.substr(at + 8)), size) << error;
  }
  SpwDesc figure{"F", "f.spr", true, 3, {}, "walk"};
  SpwAnimDesc& animation = figure.animations.emplace_back();
  animation.name = "walk";
  animation.sounds.names = {"step"};
  animation.events = {{"door", 50, 2}};
  const std::string spw = LevelStreamWriter::EncodeSpw(figure);
  SpwDesc read;
  // The uncut record has to decode first; otherwise the refusals in the loop below would prove
  // nothing about the cuts.
  ASSERT_TRUE(LevelStreamWriter::DecodeSpw(spw, read));
  EXPECT_EQ(read, figure);
  for (size_t size = 0; size < spw.size(); ++size) EXPECT_FALSE(LevelStreamWriter::DecodeSpw(spw.substr(0, size), read)) << size;
  // A sequence other than 0 puts the video and view strings into the record, so the cuts reach
  // those fields as well.
  const ZoneDesc zone{"Z", {}, "l", "d", "s", 2, "v", "w"};
  const std::string zoneBytes = LevelStreamWriter::EncodeZone(zone);
  ZoneDesc zoneRead;
  for (size_t size = 0; size < zoneBytes.size(); ++size) {
    EXPECT_FALSE(LevelStreamWriter::DecodeZone(zoneBytes.substr(0, size), zoneRead)) << size;
  }
}

TEST(LevelStreamWriter, KindDecodersTakeExactlyOneRecord) {
  const ZoneDesc zone{"Z", {}, "l", "d", "s", 2, "v", "w"};
  ZoneDesc zoneRead;
  EXPECT_TRUE(LevelStreamWriter::DecodeZone(LevelStreamWriter::EncodeZone(zone), zoneRead));
  EXPECT_EQ(zoneRead, zone);
  EXPECT_FALSE(LevelStreamWriter::DecodeZone(LevelStreamWriter::EncodeZone(zone) + "x", zoneRead));
  // The numbers run from 1 to 8 without a repeat, so two swapped fields would show up in the
  // comparison.
  const ViewDesc view{"V", {1, 2, 3, 4}, {5, 6, 7}, 8};
  ViewDesc viewRead;
  EXPECT_TRUE(LevelStreamWriter::DecodeView(LevelStreamWriter::EncodeView(view), viewRead));
  EXPECT_EQ(viewRead, view);
  FixedViewDesc fixedRead;
  // A fixed view holds strings where a view holds floats. Read as a string length, even 1.0f is
  // 0x3F800000, more than a billion, far beyond the end of this record.
  EXPECT_FALSE(LevelStreamWriter::DecodeFixedView(LevelStreamWriter::EncodeView(view), fixedRead));
}

TEST(LevelStreamText, ReportsTheLineOfAnError) {
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"decor \"D\"\nend\n", "line 1: the first line must be the level"},
      {"level \"L\"\ndecor \"D\"\n", "a decor or scene without its end"},
      {"level \"L\"\ndecor \"D\"\n scene \"S\" type 1\n  ambience \"a\"\n", "line 4: a scene of type 1 has no ambience"},
      {"level \"L\"\ndecor \"D\"\n scene \"S\"\n  zone \"Z\" points 1 2\n", "line 4: bad value for points"},
      {"level \"L\"\ndecor \"D\"\n scene \"S\"\n  zone \"Z\" video \"v\"\n", "video and view need a sequence"},
      {"level \"L\"\ndecor \"D\"\n scene \"S\"\n  item \"I\" kind \"K\" data \"0g\"\n", "hex digits"},
      {"level \"L\"\ndecor \"D\"\n scene \"S\" colour 3\n", "line 3: unknown field colour"},
      {"level \"L\nend\n", "line 1: a text without its closing quote"},
      {"level \"L\"\nzone \"Z\"\n", "line 2: zone outside a decor"},
      {"level \"L\"\ndecor \"D\"\n scene \"S\"\n  zone \"Z\" points 1 2 3 4 5 6 7 8 9 10 11 nan\n",
       "line 4: bad value for points"},
      {"level \"L\"\ndecor \"D\"\n scene \"S\"\n  zone \"Z\" points inf 2 3 4 5 6 7 8 9 10 11 12\n",
       "line 4: bad value for points"},
      {"level \"L\"\ndecor \"D\"\n scene \"S\"\n\n  zone \"Z\" points 1 2 3 4 5 -inf 7 8 9 10 11 12\n",
       "line 5: bad value for points"},
      {"level \"L\"\ndecor \"D\"\n scene \"S\"\n  view \"V\" fov infinity\n", "line 4: bad value for fov"},
  };
  for (const Case& c : cases) {
    LevelDesc level;
    std::string error;
    EXPECT_FALSE(LevelStreamText::Parse(c.text, level, error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave " << error;
  }
}

// The text refuses numbers that are not finite, so records that hold one
// (from a stream) print as raw data, and build back to the same bytes.
TEST(LevelStreamText, RecordsWithNumbersThatAreNotFinitePrintAsRawData) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  ZoneDesc zone{"Z", {}, "l", "d", "s", 0, "", ""};
  zone.points[5] = -inf;
  ViewDesc view{"V", {0, 0, 0, 1}, {1, 2, 3}, nan};
  SpwDesc figure;
  figure.name = "F";
  figure.animations.emplace_back().sounds.maxDistance = inf;
  // Each record has one number that is not finite: a point of the zone, the fov of the view, and
  // the largest distance of an animation's sounds.
  const LevelItemDesc items[] = {{"Z", "CZoneItem", LevelStreamWriter::EncodeZone(zone)},
                                 {"V", "CViewItem", LevelStreamWriter::EncodeView(view)},
                                 {"F", "CSpwItem", LevelStreamWriter::EncodeSpw(figure)}};
  for (const LevelItemDesc& item : items) {
    const LevelDesc level{"L", {{"D", {{0, "S", "", 0, {item}, {}}}, {}, ""}}};
    const std::string text = LevelStreamText::Print(level);
    // The line must begin with the word item and name the kind; printed in its normal form the
    // record would begin with zone, view or spw.
    EXPECT_NE(text.find("    item \"" + item.name + "\" kind \"" + item.kind + "\" data"), std::string::npos) << text;
    // The level holds the records as encoded strings, so this compares bytes. Compared as a float,
    // the NaN would differ even from itself.
    EXPECT_EQ(ParseOk(text), level) << text;
  }
}

TEST(LevTool, BuildsAndDumpsTheSameLevel) {
  TestFolder folder;
  const std::string text = (folder.Path() / "level.txt").string();
  const std::string stream = (folder.Path() / "level.lvl").string();
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before levtool opens it.
  std::ofstream(text) << kFullText;
  ASSERT_EQ(RunTool("levtool build " + text + " " + stream), 0);
  std::string dumped;
  ASSERT_EQ(RunTool("levtool dump " + stream, &dumped), 0);
  EXPECT_EQ(dumped, kFullText);

  // Opening the file again empties it, so the tool now sees a level whose second line starts with
  // an unknown word. A refused build ends with exit code 1 and names that line.
  std::ofstream(text) << "level \"L\"\nbad\n";
  std::string message;
  EXPECT_EQ(RunTool("levtool build " + text + " " + stream, &message, true), 1);
  EXPECT_NE(message.find("line 2"), std::string::npos) << message;
}

// Binary mode keeps line-end bytes as they are, and this iterator, unlike istream_iterator, does
// not skip white space. A file that cannot be opened gives an empty string.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes a float from its exact bits, for values that are awkward to write as literals: subnormals,
// the largest finite number, or a NaN with a chosen payload.
float FloatOfBits(uint32_t bits) { return std::bit_cast<float>(bits); }

// What levtool dumps, levtool builds back to the same bytes, and what it
// builds dumps to the same text: numbers the text prints in their shortest
// form (a subnormal reads with a range error), a scene volume that is no
// number, and texts as long as the engine reads.
TEST(LevTool, DumpAndBuildGiveBackEachOther) {
  const std::string longest(65535, 'n');
  ZoneDesc zone{"Z", {}, "l", "d", "s", 0, "", ""};
  // The bits 0x70 are 112 steps of the smallest subnormal, about 1.4013e-45, which gives the
  // 1.56945428e-43 expected in the dump. The next two points are the smallest subnormal, negated,
  // and the smallest normal number.
  zone.points[3] = FloatOfBits(0x70);
  zone.points[4] = -FloatOfBits(1);
  zone.points[5] = std::numeric_limits<float>::min();
  // 0x7FFFFF is the largest subnormal and 0x7F7FFFFF the largest finite float. The -0.0f has to
  // keep its sign, because the built file is compared byte by byte.
  const ViewDesc view{"V", {0, 0, 0, 1}, {FloatOfBits(0x7FFFFF), 0, -0.0f}, FloatOfBits(0x7F7FFFFF)};
  // Wraps the items in the smallest level that can hold them: one decor "D" with one scene "S" of
  // type 2 and no ambience.
  const auto levelOf = [](float volume, std::vector<LevelItemDesc> items, const std::string& name = "L") {
    return LevelDesc{name, {{"D", {{2, "S", "", volume, std::move(items), {}}}, {}, ""}}};
  };
  struct Case {
    LevelDesc level;
    const char* line;
    const char* why;
  };
  // The second member is a piece of the dump that shows which form was chosen. A volume that is
  // not finite goes out as volumebits with eight hex digits, because the word nan would lose the
  // payload in 7fc00001. In the last case the level name, the item name and both strings of the
  // record have the full 65535 bytes.
  const Case cases[] = {
      {levelOf(0, {{"Z", "CZoneItem", LevelStreamWriter::EncodeZone(zone)}}), "zone \"Z\" points 0 0 0 1.56945428e-43",
       "subnormal points"},
      {levelOf(0, {{"V", "CViewItem", LevelStreamWriter::EncodeView(view)}}), "view \"V\"", "the largest subnormal"},
      {levelOf(FloatOfBits(0x7FC00001), {}), "volumebits 7fc00001", "a volume that is no number keeps its bits"},
      {levelOf(-std::numeric_limits<float>::infinity(), {}), "volumebits ff800000", "an infinite volume"},
      {levelOf(FloatOfBits(3), {}), "volume 4.20389539e-45", "a subnormal volume"},
      {levelOf(0, {{longest, "CFixedViewItem", LevelStreamWriter::EncodeFixedView({longest, longest})}}, longest),
       "fixedview \"nnn", "texts as long as the engine reads"},
  };
  TestFolder folder;
  const std::filesystem::path stream = folder / "level.lvl", text = folder / "level.txt", built = folder / "built.lvl";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The trip is level to bytes, dump to text, build to bytes, and dump again. The bytes are
    // compared after the build and the text after the second dump, so a loss in either direction
    // shows.
    const std::string bytes = LevelStreamWriter::Write(c.level);
    folder.Write("level.lvl", bytes);
    std::string dumped;
    ASSERT_EQ(RunTool("levtool dump " + stream.string(), &dumped), 0);
    EXPECT_NE(dumped.find(c.line), std::string::npos) << dumped.substr(0, 200);
    folder.Write("level.txt", dumped);
    std::string message;
    ASSERT_EQ(RunTool("levtool build " + text.string() + " " + built.string(), &message, true), 0) << message;
    EXPECT_EQ(ReadBytes(built), bytes);
    std::string again;
    ASSERT_EQ(RunTool("levtool dump " + built.string(), &again), 0);
    EXPECT_EQ(again, dumped);
  }
}

// A text longer than the engine reads would build a level that neither the
// engine nor the dump reads back: the build refuses it. A raw item's data is
// no string and may be longer.
TEST(LevTool, BuildRefusesTextsLongerThanTheEngineReads) {
  // One byte more than the longest text that the round trip above accepts.
  const std::string tooLong(65536, 'n');
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"level \"" + std::string(1 << 20, 'n') + "\"\n", "line 1: level a name longer than the engine takes (65535"},
      {"level \"" + tooLong + "\"\n", "line 1: level a name longer than the engine takes"},
      {"level \"L\"\ndecor \"D\"\n  scene \"S\" script \"" + tooLong + "\"\n",
       "line 3: bad value for script: a text longer than the engine takes"},
      {"level \"L\"\ndecor \"D\"\n  scene \"S\"\n    zone \"Z\" level \"" + tooLong + "\"\n",
       "line 4: bad value for level: a text longer"},
      {"level \"L\"\ndecor \"D\"\n  scene \"S\"\n    fixedview \"" + tooLong + "\" picture \"p\"\n",
       "line 4: fixedview a name longer"},
  };
  TestFolder folder;
  const std::filesystem::path text = folder / "level.txt", stream = folder / "level.lvl";
  for (const Case& c : cases) {
    folder.Write("level.txt", c.text);
    std::string message;
    EXPECT_EQ(RunTool("levtool build " + text.string() + " " + stream.string(), &message, true), 1) << c.error;
    EXPECT_NE(message.find(c.error), std::string::npos) << message.substr(0, 300);
    // A refused build must leave no output behind. This holds only while nothing has been built at
    // this path, so the build that succeeds has to stay after the loop.
    EXPECT_FALSE(std::filesystem::exists(stream));
  }

  // Two hex digits make one byte, so 140000 letters a become 70000 bytes of 0xaa, above the 65535
  // that limits texts.
  folder.Write("level.txt", "level \"L\"\ndecor \"D\"\n  scene \"S\"\n    item \"I\" kind \"K\" data \"" +
                                std::string(2 * 70000, 'a') + "\"\n  end\nend\n");
  ASSERT_EQ(RunTool("levtool build " + text.string() + " " + stream.string()), 0);
  LevelDesc level;
  std::string error;
  ASSERT_TRUE(LevelStreamWriter::Read(ReadBytes(stream), level, error)) << error;
  EXPECT_EQ(level.decors[0].scenes[0].items[0].data, std::string(70000, '\xaa'));
}

// A figure's record is encoded once, not again after each of its lines: the
// processor limit catches a build whose work grows with the square of them.
TEST(LevTool, BuildsAFigureOfManyLines) {
  TestFolder folder;
  std::string text =
      "level \"L\"\n"
      "decor \"D\"\n"
      "  scene \"S\" type 0 script \"\" volume 0\n"
      "    spw \"Bird\" file \"b.spw\" active 1 cursor 0 default \"a0\"\n";
  // The events belong to the animation line before them, so the one figure grows to 20000
  // animations with one event apiece, 40000 lines in all.
  for (int i = 0; i < 20000; ++i) {
    text += "      anim \"a" + std::to_string(i) +
            "\" volume 100 pitch 0 chance 100 min 1 max 2 interval -1\n"
            "      event \"e\" chance 1 interval " + std::to_string(i) + "\n";
  }
  // A second figure and then an ambience line follow, two different kinds of line that end a
  // figure still being collected. Both records must come out whole in the dump.
  text += "    spw \"Cat\" file \"c.spw\" active 0 cursor 0 default \"\"\n"
          "      anim \"sit\" volume 1 pitch 0 chance 0 min 0 max 0 interval 0\n"
          "    ambience \"wind\" volume 100 pan 0 pitch 0 probability 100 delay 0\n"
          "  end\n"
          "end\n";
  const std::string source = (folder.Path() / "level.txt").string();
  const std::string stream = (folder.Path() / "level.lvl").string();
  std::ofstream(source) << text;
  ASSERT_EQ(RunTool("levtool build " + source + " " + stream, nullptr, false, 20), 0);
  std::string dumped;
  ASSERT_EQ(RunTool("levtool dump " + stream, &dumped), 0);
  // The source is spelled just as the printer writes it, with the same field order and
  // indentation, so it can be compared directly.
  EXPECT_EQ(dumped, text);
}

}  // namespace
