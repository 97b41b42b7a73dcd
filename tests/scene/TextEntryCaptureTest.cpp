// The text-entry capture: keys become edit codes or code-page characters in
// a queue of 256, a held key repeats every 200 ms, and the keyboard handlers
// that were installed before come back when the capture ends.
#include "scene/TextEntryCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ScanCodes.h"
#include "platform/text/CodePage.h"
#include "tests/display/HeadlessDisplayFixture.h"

namespace {


int g_previousDowns = 0;
void PreviousKeyDown(void*) { ++g_previousDowns; }

class TextEntryCaptureTest : public HeadlessDisplayFixture {
 protected:
  void SetUp() override {
    HeadlessDisplayFixture::SetUp();
    plat::SetProcessCodePage(1252);
    OpenWindow(640, 480, CPixelFormat(PIXEL_R5G6B5), 0);
    g_previousDowns = 0;
  }
  void TearDown() override {
    CTextEntryCapture::End();
    plat::SetProcessCodePage(1252);
    HeadlessDisplayFixture::TearDown();
  }

  // A key typed on the headless keyboard, with the text it types; a key
  // changes once a pass, so its release is dispatched by a second one.
  void Type(uint8_t scanCode, const char* utf8 = nullptr, bool release = true) {
    m_input->PushKey(scanCode, true);
    if (utf8 != nullptr) m_input->PushText(utf8);
    if (release) m_input->PushKey(scanCode, false);
    Pass();
    if (release) Pass();
  }

  std::vector<int> Drain() {
    std::vector<int> codes;
    for (int code = CTextEntryCapture::Instance().Pop(); code != 0; code = CTextEntryCapture::Instance().Pop()) {
      codes.push_back(code);
    }
    return codes;
  }
};

TEST_F(TextEntryCaptureTest, KeysBecomeEditCodesOrTheirCharacters) {
  CTextEntryCapture::Instance();
  Type(kScanA, "a");
  Type(kScanEscape);
  Type(kScanF1);  // neither an edit code nor a character
  Type(kScanDown);
  Type(0x1C, "\r");  // enter: its edit code, not its carriage return
  Type(0x03, "\xC3\xA9");  // e acute
  EXPECT_EQ(Drain(), (std::vector<int>{97, CTextEntryCapture::kEscape, CTextEntryCapture::kDown,
                                       CTextEntryCapture::kEnter, 0xE9}));
}

// Every edit key by its scan code, with the control character it may also
// type: the edit code wins. The space bar is the first character.
TEST_F(TextEntryCaptureTest, EveryEditKeyGivesItsCodeAndTheSpaceBarItsCharacter) {
  const struct {
    uint8_t scanCode;
    const char* typed;
    int code;
  } keys[] = {
      {0x0E, "\b", 1},  {0xD3, "\x7f", 2}, {0x1C, "\r", 3},  {0xC7, nullptr, 4},   {0xCF, nullptr, 5},
      {0x9C, "\r", 6},  {0xCB, nullptr, 7}, {0xCD, nullptr, 8}, {0xC8, nullptr, 9},   {0xD0, nullptr, 10},
      {0xD2, nullptr, 11}, {0xC9, nullptr, 12}, {0xD1, nullptr, 13}, {0x0F, "\t", 14}, {0x01, "\x1b", 15},
      {kScanSpace, " ", ' '},
  };
  CTextEntryCapture::Instance();
  for (const auto& key : keys) {
    Type(key.scanCode, key.typed);
    EXPECT_EQ(Drain(), std::vector<int>{key.code}) << "scan code " << int(key.scanCode);
  }
}

TEST_F(TextEntryCaptureTest, TypedTextReachesTheQueueAsJapaneseCodePageBytes) {
  plat::SetProcessCodePage(932);
  CTextEntryCapture::Instance();
  // Half-width katakana ka, ra and o: single bytes in code page 932.
  Type(0x10, "\xEF\xBD\xB6");
  Type(0x11, "\xEF\xBE\x97");
  Type(0x12, "\xEF\xBD\xB5");
  Type(kScanA, "a");
  EXPECT_EQ(Drain(), (std::vector<int>{0xB6, 0xD7, 0xB5, 'a'}));
}

TEST_F(TextEntryCaptureTest, AHeldKeyRepeatsEvery200MsUntilItIsReleased) {
  CTextEntryCapture& capture = CTextEntryCapture::Instance();
  Type(kScanDown, nullptr, false);
  capture.Repeat(1000);  // the first call only records the time
  capture.Repeat(1150);
  EXPECT_EQ(Drain(), std::vector<int>{CTextEntryCapture::kDown}) << "the press pushes once";
  capture.Repeat(1200);
  EXPECT_EQ(Drain(), std::vector<int>{}) << "200 ms is not more than 200 ms";
  capture.Repeat(1201);
  EXPECT_EQ(Drain(), std::vector<int>{CTextEntryCapture::kDown});
  capture.Repeat(1300);
  capture.Repeat(1402);
  EXPECT_EQ(Drain(), std::vector<int>{CTextEntryCapture::kDown});

  Type(kScanF1);  // no code: the repeat goes on
  m_input->PushKey(kScanA, false);  // releasing another key: the repeat goes on
  Pass();
  capture.Repeat(1700);
  EXPECT_EQ(Drain(), std::vector<int>{CTextEntryCapture::kDown});

  m_input->PushKey(kScanDown, false);
  Pass();
  capture.Repeat(2500);
  EXPECT_EQ(Drain(), std::vector<int>{}) << "released";
}

TEST_F(TextEntryCaptureTest, AFullQueueDropsUntilReadThenCompacts) {
  CTextEntryCapture& capture = CTextEntryCapture::Instance();
  for (int i = 0; i < CTextEntryCapture::kQueueSize; ++i) capture.Push(32 + i % 200);
  capture.Push(7);
  EXPECT_EQ(capture.GetCount(), 256u) << "nothing read: the 257th code is dropped";
  EXPECT_EQ(capture.Pop(), 32);
  capture.Push(99);
  EXPECT_EQ(capture.GetCount(), 256u) << "the unread 255 moved to the front, then the new code";
  EXPECT_EQ(capture.GetReadPosition(), 0u);
  std::vector<int> codes = Drain();
  ASSERT_EQ(codes.size(), 256u);
  EXPECT_EQ(codes.front(), 33);
  EXPECT_EQ(codes.back(), 99);
  EXPECT_EQ(capture.Pop(), 0);
  capture.Push(0);
  EXPECT_EQ(capture.GetCount(), 0u) << "code 0 is never queued";
}

TEST_F(TextEntryCaptureTest, EndingTheCaptureRestoresThePreviousHandlers) {
  const CKeyCallback previous(&PreviousKeyDown);
  SetInputHandler(InputHandler::KeyDown, &previous);
  SetInputHandler(InputHandler::KeyUp, nullptr);
  CTextEntryCapture::Instance();
  Type(kScanB, "b");
  EXPECT_EQ(g_previousDowns, 0) << "the capture has the keyboard";
  EXPECT_NE(GetInputHandler(InputHandler::KeyUp), nullptr);
  CTextEntryCapture::End();
  EXPECT_FALSE(CTextEntryCapture::Exists());
  EXPECT_EQ(GetInputHandler(InputHandler::KeyUp), nullptr) << "no key-up handler was installed before";
  Type(kScanB, "b");
  EXPECT_EQ(g_previousDowns, 1);
  CTextEntryCapture::End();  // nothing to end
}

}  // namespace
