/*
 * Tests that CByteWriter and CByteReader agree on one little-endian layout, and that the reader
 * turns short input and bad lengths into a lasting failure. The reader tests use byte strings
 * written out by hand, so they do not depend on the writer.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/ByteReader.h"
#include "base/ByteWriter.h"

namespace {

TEST(ByteCodecTest, WhatTheWriterWritesTheReaderReadsBack) {
  CByteWriter out;
  out.U8(0xAB);
  out.U16(0xBEEF);
  out.U32(0x12345678);
  out.I32(-5);
  out.Float(1.5f);
  out.Text("name");
  out.Zeros(2);
  // Offset 1 skips the single byte 0xAB; the next six are 0xBEEF as EF BE and 0x12345678 as 78 56
  // 34 12.
  EXPECT_EQ(out.Data().substr(1, 6), std::string("\xEF\xBE\x78\x56\x34\x12", 6)) << "little-endian";

  CByteReader in(out.Data());
  EXPECT_EQ(in.U8(), 0xAB);
  EXPECT_EQ(in.U16(), 0xBEEF);
  EXPECT_EQ(in.U32(), 0x12345678u);
  EXPECT_EQ(in.I32(), -5);
  EXPECT_EQ(in.Float(), 1.5f);
  std::string text;
  EXPECT_TRUE(in.Text(text, 4));
  EXPECT_EQ(text, "name");
  EXPECT_TRUE(in.Skip(2));
  EXPECT_EQ(in.Left(), 0u);
  EXPECT_TRUE(in.Ok());
}

TEST(ByteCodecTest, AShortReadFailsThisAndEveryLaterRead) {
  const std::string bytes("\x01\x02\x03", 3);
  CByteReader in(bytes);
  // The outputs start out non-zero, so the zeros checked below prove that a failed read clears
  // them.
  uint32_t value = 7;
  EXPECT_FALSE(in.U32(value));
  EXPECT_EQ(value, 0u);
  EXPECT_TRUE(in.Failed());
  uint8_t byte = 9;
  EXPECT_FALSE(in.U8(byte)) << "a failed reader stays failed although a byte is left";
  EXPECT_EQ(byte, 0);
  char buffer[2] = {'x', 'y'};
  EXPECT_FALSE(in.Bytes(buffer, 2));
  EXPECT_EQ(buffer[0], 0);
  // A failed reader reports nothing left despite its three bytes, and seeking to the start does
  // not revive it.
  EXPECT_EQ(in.Left(), 0u);
  EXPECT_FALSE(in.Seek(0));
}

TEST(ByteCodecTest, LengthsAndCountsAreCheckedAgainstTheBytesLeft) {
  struct Case {
    const char* what;
    std::string bytes;
    size_t maxLength;
    bool ok;
  };
  const Case cases[] = {
      {"a text that fits", std::string("\x02\0\0\0ab", 6), 2, true},
      {"a text above its limit", std::string("\x03\0\0\0abc", 7), 2, false},
      {"a text past the end", std::string("\x05\0\0\0ab", 6), 255, false},
      {"a huge length", std::string("\xFF\xFF\xFF\xFF", 4), ~size_t(0), false},
  };
  // The huge length has a limit that lets any length pass, so the bytes left are what must stop
  // it.
  for (const Case& c : cases) {
    CByteReader in(c.bytes);
    std::string text = "old";
    EXPECT_EQ(in.Text(text, c.maxLength), c.ok) << c.what;
    if (!c.ok) {
      EXPECT_TRUE(text.empty()) << c.what;
    }
  }

  // Three records of at least 4 bytes need 12 bytes after the count.
  const std::string table("\x03\0\0\0" "123456789012", 16);
  // After the 4-byte count 12 bytes remain: 3 records of 4 need 12 and fit, 3 of 5 need 15 and
  // fail.
  CByteReader fits(table);
  uint32_t count = 0;
  EXPECT_TRUE(fits.Count(count, 4));
  EXPECT_EQ(count, 3u);
  CByteReader tooMany(table);
  EXPECT_FALSE(tooMany.Count(count, 5));
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(tooMany.Failed());
  CByteReader huge(std::string("\xFF\xFF\xFF\xFF", 4));
  // 2 to the power of 40 would become 0 if cut to 32 bits and would then seem to fit.
  EXPECT_FALSE(huge.Holds(uint64_t(1) << 40, 1));
}

TEST(ByteCodecTest, ASubReaderSeesOnlyItsBytes) {
  const std::string bytes("\x01\x02\x03\x04\x05", 5);
  CByteReader in(bytes);
  CByteReader part = in.Sub(2);
  EXPECT_EQ(part.U16(), 0x0201);
  uint8_t beyond = 0;
  EXPECT_FALSE(part.U8(beyond)) << "the sub-reader ends where its bytes end";
  EXPECT_EQ(in.U8(), 3) << "the outer reader has passed the sub-reader's bytes";
  EXPECT_TRUE(in.Seek(0));
  EXPECT_EQ(in.U8(), 1);
  EXPECT_FALSE(in.Seek(6));
  // Asking for 6 of 5 bytes gives a failed sub-reader, not a shorter one.
  CByteReader past = CByteReader(bytes).Sub(6);
  EXPECT_TRUE(past.Failed());
}

TEST(ByteCodecTest, PatchRewritesAWrittenWordOnly) {
  CByteWriter out;
  out.U32(0);
  out.U8(1);
  out.PatchU32(0, 0x01020304);
  // Offset 2 plus 4 bytes ends at 6, but only 5 are written.
  out.PatchU32(2, 0xFFFFFFFF);  // would run past the end: ignored
  EXPECT_EQ(out.Data(), std::string("\x04\x03\x02\x01\x01", 5));
}

}  // namespace
