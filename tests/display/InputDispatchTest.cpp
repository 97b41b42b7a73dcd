/*
 * Checks how waiting keyboard, mouse and window events become the state the game polls and the
 * handler calls it receives. A test pushes events into the headless backends, runs dispatch passes
 * and reads globals such as KeyState and MouseButtons, or the calls its handlers recorded. A
 * second change of the same key or button waits for the next pass, which is why many tests run
 * several. The key tables are checked against a full list, and the last tests follow a quit to the
 * exit handler.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "HeadlessDisplayFixture.h"
#include "base/Application.h"
#include "display/KeyTable.h"
#include "platform/text/CodePage.h"
#include "tests/LogCapture.h"

namespace {

struct KeySeen {
  bool down;
  uint32_t scanCode;
  uint8_t state;
  char character;
};

// Global, because the handlers are plain functions and have no other way to reach the test; SetUp
// empties it.
std::vector<KeySeen> g_seen;

template <bool Down>
void RecordKey(void*) {
  // Read during the call, since a later event of the same pass may change LastKey and KeyState
  // again.
  g_seen.push_back({Down, LastKey, KeyState[LastKey], GetKeyAscii()});
}

class InputDispatchTest : public HeadlessDisplayFixture {
 protected:
  void SetUp() override {
    HeadlessDisplayFixture::SetUp();
    g_seen.clear();
    // Typed text arrives as UTF-8 and is turned into one byte of this code page.
    plat::SetProcessCodePage(1252);
    OpenWindow(640, 480, CPixelFormat(PIXEL_R5G6B5), 0);
    const CKeyCallback down(RecordKey<true>);
    const CKeyCallback up(RecordKey<false>);
    SetInputHandler(InputHandler::KeyDown, &down);
    SetInputHandler(InputHandler::KeyUp, &up);
  }

  // Every key up and no event waiting, but `held`, which is down.
  void ResetKeys(int held) {
    // One pass may hold changes back, so several are needed to empty the queue. The keys are
    // cleared only afterwards, or a late event could set one again.
    for (int i = 0; i < 8; ++i) Pass();
    std::fill(std::begin(KeyState), std::end(KeyState), 0);
    if (held >= 0) KeyState[held] = 1;
  }
};

TEST_F(InputDispatchTest, AKeyPressedAndReleasedArrivesOnceWithScanCodeAndCharacter) {
  // Without an active window no key would be read at all.
  ASSERT_TRUE(m_window->IsActive());
  m_input->PushKey(0x1E, true);
  m_input->PushText("a");
  m_input->PushKey(0x1E, false);
  Pass();
  // The release is the key's second change, so the first pass keeps it back. It still reports the
  // character of the press.
  Pass();
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_TRUE(g_seen[0].down);
  EXPECT_EQ(g_seen[0].scanCode, 0x1Eu);
  EXPECT_EQ(g_seen[0].state, 1);
  EXPECT_EQ(g_seen[0].character, 'a');
  EXPECT_FALSE(g_seen[1].down);
  EXPECT_EQ(g_seen[1].state, 0);
  EXPECT_EQ(g_seen[1].character, 'a');
  EXPECT_EQ(KeyState[0x1E], 0);
}

TEST_F(InputDispatchTest, CharactersBelowSpaceAreNoneAndHighOnesAreNegative) {
  const struct {
    uint8_t scanCode;
    const char* typed;
    // A char, so codes from 0x80 up compare as negative numbers where char is signed: 0xE9 is -23.
    char character;
  } keys[] = {
      {0x1C, "\r", 0},                         // enter types a carriage return
      {0x0E, "\b", 0},                         // backspace
      {0x1B, "\x1f", 0},                       // the last code below the space
      {0x39, " ", ' '},                         // the space is the first character
      {0x03, "\xC3\xA9", static_cast<char>(0xE9)},  // e acute, 0xE9 in code page 1252
      {0x04, "\xC3\xBF", static_cast<char>(0xFF)},  // y diaeresis, the last code
  };
  for (const auto& key : keys) {
    // The text belongs to the key pushed just before it, so the order of these two calls matters.
    m_input->PushKey(key.scanCode, true);
    m_input->PushText(key.typed);
  }
  Pass();
  ASSERT_EQ(g_seen.size(), std::size(keys));
  for (size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(g_seen[i].character, keys[i].character) << i;
}

TEST_F(InputDispatchTest, APassTakesAtMost256KeyEventsAndTheRestNext) {
  // Even scan codes are only pressed and odd ones only released, so no key changes twice and
  // nothing is held back; the limit alone splits the events into 256 and 44. Repeats still reach
  // the handlers, or fewer calls would be counted.
  for (int i = 0; i < 300; ++i) m_input->PushKey(static_cast<uint8_t>(0x10 + i % 8), i % 2 == 0);
  Pass();
  EXPECT_EQ(g_seen.size(), 256u);
  Pass();
  EXPECT_EQ(g_seen.size(), 300u);
  EXPECT_EQ(g_seen[299].scanCode, 0x10u + 299 % 8);
}

struct TapCase {
  const char* name;
  int heldBefore;  // a key down before the events, or -1
  std::vector<plat::KeyEvent> pushed;  // all between two passes
  std::vector<std::vector<uint8_t>> downAfterPass;  // the keys KeyState holds down after each pass
};

// The frame polls KeyState once a pass: a key that changes twice in one pass
// keeps its second change for the next, so every press is seen down once.
TEST_F(InputDispatchTest, EveryPressIsSeenDownByOnePassEvenWhenReleasedBeforeIt) {
  // A double tap has four changes of one key and so takes four passes. In the fourth case the
  // press of 0x30 could be taken at once, but it waits behind the release of 0x1E to keep the
  // order of events. A key already held starts with its release, so the press comes in the second
  // pass.
  const TapCase cases[] = {
      {"a tap", -1, {{0x1C, true}, {0x1C, false}}, {{0x1C}, {}}},
      {"a double tap", -1, {{0x1C, true}, {0x1C, false}, {0x1C, true}, {0x1C, false}}, {{0x1C}, {}, {0x1C}, {}}},
      {"two keys tapped together", -1, {{0x1E, true}, {0x30, true}, {0x1E, false}, {0x30, false}},
       {{0x1E, 0x30}, {}}},
      {"order kept behind a waiting release", -1, {{0x1E, true}, {0x1E, false}, {0x30, true}}, {{0x1E}, {0x30}}},
      {"repeated presses change nothing", -1, {{0x1E, true}, {0x1E, true}, {0x1E, false}}, {{0x1E}, {}}},
      {"a held key let go and pressed again", 0x39, {{0x39, false}, {0x39, true}}, {{}, {0x39}}},
  };
  for (const TapCase& c : cases) {
    ResetKeys(c.heldBefore);
    for (const plat::KeyEvent& event : c.pushed) m_input->PushKey(event.scanCode, event.pressed);
    for (size_t pass = 0; pass < c.downAfterPass.size(); ++pass) {
      Pass();
      std::vector<uint8_t> down;
      // The scan goes upwards, so the expected lists must be in ascending order too.
      for (int scan = 0; scan < 256; ++scan) {
        if (KeyState[scan] != 0) down.push_back(static_cast<uint8_t>(scan));
      }
      EXPECT_EQ(down, c.downAfterPass[pass]) << c.name << ", pass " << pass;
    }
  }
}

TEST_F(InputDispatchTest, ShiftReadsAsBothShiftKeysInScanCodeMode) {
  ASSERT_EQ(KeyboardMode, 1) << "the keyboard device selects scan codes";
  m_input->PushKey(0x2A, true);
  Pass();
  EXPECT_EQ(KeyState[0x2A], 1);
  // Ids 42 and 123, leftShift and shift, share scan code 0x2A, so one press makes both read as
  // down. The way back from the scan code can name only one id, and the later one wins.
  EXPECT_TRUE(IsKeyDown(42));
  EXPECT_TRUE(IsKeyDown(123));
  EXPECT_EQ(KeyOf[LastKey], 123);
  EXPECT_FALSE(IsKeyDown(124)) << "ids past the table are never down";
}

TEST_F(InputDispatchTest, NothingIsReadWhileTheWindowIsInactive) {
  m_display->InjectEvent(plat::DisplayEvent::Deactivated);
  // The window's change takes a pass of its own before the key is pushed, so the key surely falls
  // into the inactive time. It must be dropped, not kept until the window is active again.
  Pass();
  m_input->PushKey(0x1E, true);
  Pass();
  m_display->InjectEvent(plat::DisplayEvent::Activated);
  Pass();
  m_input->PushKey(0x30, true);
  Pass();
  ASSERT_EQ(g_seen.size(), 1u) << "the key of the inactive time was not delivered";
  EXPECT_EQ(g_seen[0].scanCode, 0x30u);
}

struct MouseCase {
  int start;
  int move;
  int expected;
};

TEST_F(InputDispatchTest, TheMouseMovesWithinTheScreenAndRecordsItsButtons) {
  // Start and move apply to both axes, but y ends at 479. The last row would overflow an int if
  // simply added: 400 + 2147483647 has to stop at the border instead of turning negative.
  const MouseCase cases[] = {{630, 20, 639}, {5, -9, 0}, {100, 7, 107}, {400, 2147483647, 639}};
  for (const MouseCase& c : cases) {
    MousePosition = CPoint(c.start, c.start);
    m_input->PushMotion(c.move, c.move);
    Pass();
    EXPECT_EQ(MousePosition.x, c.expected) << c.start << " moved by " << c.move;
    EXPECT_EQ(MousePosition.y, std::min(c.expected, 479)) << c.start << " moved by " << c.move;
  }
  m_input->PushWheel(2);
  m_input->PushButton(1, true);
  m_input->PushButton(3, true);
  Pass();
  // One step of the wheel counts 120, so two give 240.
  EXPECT_EQ(MouseWheel, 240);
  EXPECT_EQ(MouseWheelDelta, 240);
  // Button n is bit n: 1 and 3 give 0b0010 + 0b1000. MouseChangedButton keeps only the one that
  // changed last.
  EXPECT_EQ(MouseButtons, 0b1010u);
  EXPECT_EQ(MouseChangedButton, 0b1000u);
  m_input->PushButton(1, false);
  Pass();
  EXPECT_EQ(MouseButtons, 0b1000u);
  EXPECT_EQ(MouseChangedButton, 0b0010u);
  // The delta covers one pass and falls back to 0 when the wheel rests.
  EXPECT_EQ(MouseWheelDelta, 0);
}

// An absolute pointer places the cursor, clamped to the screen, and its
// deltas stay the device's own; a cursor the game moved itself stands,
// however the pointer stood before.
TEST_F(InputDispatchTest, TheCursorFollowsThePointersPlaceUnlessTheGameMovedIt) {
  MousePosition = CPoint(10, 10);
  // This pass takes in the position set above, so the next one does not see it as a fresh move by
  // the game.
  Pass();
  m_input->PushMotion(3, -1);
  m_input->PushPlace(250, 120);
  Pass();
  EXPECT_EQ(MousePosition.x, 250);
  EXPECT_EQ(MousePosition.y, 120);
  EXPECT_EQ(MouseDelta.x, 3) << "the panorama turns by the deltas, not by the jump";
  EXPECT_EQ(MouseDelta.y, -1);
  m_input->PushPlace(-40, 900);
  Pass();
  EXPECT_EQ(MousePosition.x, 0);
  EXPECT_EQ(MousePosition.y, 479) << "a place in a full screen's bands is clamped";
  m_input->PushMotion(6, 6);
  m_input->PushPlace(100, 100);
  MousePosition = CPoint(320, 240);  // the panorama centres the cursor
  Pass();
  // The game moved the cursor after the last pass, so neither the place (100, 100) nor the motion
  // of 6 touches it. The delta is reported all the same.
  EXPECT_EQ(MousePosition.x, 320);
  EXPECT_EQ(MousePosition.y, 240);
  EXPECT_EQ(MouseDelta.x, 6);
}

struct ClickCase {
  const char* name;
  std::vector<std::pair<int, bool>> pushed;  // (button, pressed), all between two passes
  std::vector<uint32_t> buttonsAfterPass;
  std::vector<bool> downCalls;  // the button handlers called, in order: true for a press
};

// Global, because a lambda has to capture nothing to serve as a plain function.
std::vector<bool> g_buttonCalls;

// The frame polls MouseButtons once a pass: a button that changes twice in
// one pass keeps its second change for the next, so every click is seen.
TEST_F(InputDispatchTest, EveryClickIsSeenDownByOnePassEvenWhenReleasedBeforeIt) {
  const CKeyCallback down([](void*) { g_buttonCalls.push_back(true); });
  const CKeyCallback up([](void*) { g_buttonCalls.push_back(false); });
  SetInputHandler(InputHandler::MouseButtonDown, &down);
  SetInputHandler(InputHandler::MouseButtonUp, &up);
  // The rows build on one another, as no state is reset between them: button 3 stays down after
  // the fifth and is let go in the sixth. Unlike a repeated key, a repeated button press does not
  // call its handler.
  const ClickCase cases[] = {
      {"a click", {{0, true}, {0, false}}, {0b1, 0}, {true, false}},
      {"a double click", {{0, true}, {0, false}, {0, true}, {0, false}}, {0b1, 0, 0b1, 0}, {true, false, true, false}},
      {"two buttons clicked together", {{0, true}, {1, true}, {0, false}, {1, false}}, {0b11, 0}, {true, true, false, false}},
      {"a repeated press changes nothing", {{2, true}, {2, true}, {2, false}}, {0b100, 0}, {true, false}},
      {"a button held", {{3, true}}, {0b1000, 0b1000}, {true}},
      {"and let go, then pressed again", {{3, false}, {3, true}}, {0, 0b1000}, {false, true}},
  };
  for (const ClickCase& c : cases) {
    g_buttonCalls.clear();
    for (const auto& [button, pressed] : c.pushed) m_input->PushButton(button, pressed);
    for (size_t pass = 0; pass < c.buttonsAfterPass.size(); ++pass) {
      Pass();
      EXPECT_EQ(MouseButtons, c.buttonsAfterPass[pass]) << c.name << ", pass " << pass;
    }
    // Compared after all passes of the row, so calls made in a later pass count too.
    EXPECT_EQ(g_buttonCalls, c.downCalls) << c.name;
  }
}

// Key ids 1 to 123 in order: name, scan code, virtual key ("--": none).
TEST(KeyTables, EveryKeyHasItsNameScanCodeAndVirtualKey) {
  std::istringstream rows(
      "escape 01 1B one 02 31 two 03 32 three 04 33 four 05 34 five 06 35 six 07 36 seven 08 37 "
      "eight 09 38 nine 0A 39 zero 0B 30 minus 0C -- equals 0D -- backspace 0E 08 tab 0F 09 q 10 51 "
      "w 11 57 e 12 45 r 13 52 t 14 54 y 15 59 u 16 55 i 17 49 o 18 4F p 19 50 leftBracket 1A -- "
      "rightBracket 1B -- enter 1C 0D leftControl 1D A2 a 1E 41 s 1F 53 d 20 44 f 21 46 g 22 47 "
      "h 23 48 j 24 4A k 25 4B l 26 4C semicolon 27 -- apostrophe 28 -- grave 29 -- leftShift 2A A0 "
      "backslash 2B -- z 2C 5A x 2D 58 c 2E 43 v 2F 56 b 30 42 n 31 4E m 32 4D comma 33 -- "
      "period 34 -- slash 35 -- rightShift 36 A1 numpadMultiply 37 6A leftAlt 38 A4 space 39 20 "
      "capital 3A 14 f1 3B 70 f2 3C 71 f3 3D 72 f4 3E 73 f5 3F 74 f6 40 75 f7 41 76 f8 42 77 f9 43 78 "
      "f10 44 79 numLock 45 90 scrollLock 46 91 numpadSeven 47 67 numpadEight 48 68 numpadNine 49 69 "
      "numpadSubtract 4A 6D numpadFour 4B 64 numpadFive 4C 65 numpadSix 4D 66 numpadAdd 4E 6B "
      "numpadOne 4F 61 numpadTwo 50 62 numpadThree 51 63 numpadZero 52 60 numapdDecimal 53 6E "
      "f11 57 7A f12 58 7B f13 64 7C f14 65 7D f15 66 7E kana 70 -- convert 79 -- noConvert 7B -- "
      "yen 7D -- numpadEquals 8D -- circumflex 90 -- at 91 -- colon 92 -- underline 93 -- kanji 94 -- "
      "stop 95 -- ax 96 -- unlabeled 97 -- numpadEnter 9C 6C rightControl 9D A3 numpadComma B3 6E "
      "numpadDivide B5 6F sysrq B7 -- rightAlt B8 A5 home C7 24 up C8 26 pageUp C9 21 left CB 25 "
      "right CD 27 end CF 23 down D0 28 pageDown D1 22 insert D2 2D erase D3 2E leftWindows DB 5B "
      "rightWindows DC 5C appMenu DD 5D control 1D 11 alt 38 12 shift 2A 10");
  const CKeyTables& tables = KeyTables();
  int id = 0;
  std::string name, scanCode, virtualKey;
  // Reads three words at a time; the codes are hexadecimal and stay strings, because "--" is not a
  // number.
  while (rows >> name >> scanCode >> virtualKey) {
    ++id;
    EXPECT_EQ(tables.names.at(id), name) << id;
    EXPECT_EQ(tables.ids.at(name), id) << name;
    EXPECT_EQ(tables.keyToScanCode[size_t(id)], std::stoi(scanCode, nullptr, 16)) << name;
    // A key without a virtual key holds 0xFF.
    EXPECT_EQ(tables.keyToVirtualKey[size_t(id)], virtualKey == "--" ? 0xFF : std::stoi(virtualKey, nullptr, 16))
        << name;
  }
  // Shows that the list was read to its end, with no row lost.
  EXPECT_EQ(id, 123);
}

TEST(KeyTables, LaterIdsWinSharedCodes) {
  const CKeyTables& tables = KeyTables();
  // Scan code 0x1D belongs to leftControl, id 29, and control, id 121; the reverse table keeps the
  // later one.
  EXPECT_EQ(tables.scanCodeToKey[0x1D], 121);
  EXPECT_EQ(tables.scanCodeToKey[0x38], 122);
  EXPECT_EQ(tables.virtualKeyToKey[0x10], 123);
  EXPECT_EQ(tables.virtualKeyToKey[0x11], 121);
  EXPECT_EQ(tables.virtualKeyToKey[0x6E], 104);
  // 0xFF marks a missing virtual key, so all such keys share this entry and the last of them,
  // sysrq, holds it.
  EXPECT_EQ(tables.virtualKeyToKey[0xFF], 106);
  EXPECT_EQ(tables.ids.at("numapdDecimal"), 83);
  EXPECT_EQ(tables.ids.count("Escape"), 0u) << "names are case-sensitive";
  EXPECT_EQ(tables.names.size(), 123u);
}

// ---------------------------------------------------------------- ending the program

struct ProgramEnd {
  int code;
};

int g_exitHookCalls = 0;

// Takes the place of the real exit: the exception carries the code out of the main loop and back
// into the test, where ending the process would end the whole test run.
void ThrowEnd(int code) { throw ProgramEnd{code}; }

class ProgramEndTest : public HeadlessDisplayFixture {
 protected:
  void SetUp() override {
    // The base class comes first, so the handler and the hook are set on fresh backends.
    HeadlessDisplayFixture::SetUp();
    g_exitHookCalls = 0;
    m_previousExit = SetExitHandler(ThrowEnd);
    const CApplicationHook exitHook([](void*) { ++g_exitHookCalls; });
    SetExitHook(&exitHook);
  }
  void TearDown() override {
    // Hook and handler go back before the base class tears down, so later tests do not meet them.
    SetExitHook(nullptr);
    SetExitHandler(m_previousExit);
    HeadlessDisplayFixture::TearDown();
  }

  ExitHandler m_previousExit = nullptr;
};

TEST_F(ProgramEndTest, ClosingTheWindowEndsTheMainLoopThroughTheExitHook) {
  OpenWindow(640, 480, CPixelFormat(PIXEL_R5G6B5), 0);
  ASSERT_EQ(CTask::ScheduledCount(), 1u) << "the window started the dispatch task";
  m_display->InjectEvent(plat::DisplayEvent::CloseRequested);
  try {
    // The loop has no other way out here: the close request becomes a quit, the exit hook runs,
    // and then ThrowEnd leaves through the exception.
    CTask::RunAll();
    FAIL() << "the main loop ran on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, 0);
  }
  EXPECT_EQ(g_exitHookCalls, 1);
  // The display is closed by the time the exit handler is called.
  EXPECT_FALSE(m_display->IsOpen());
}

// A quit that ends the game by surprise must say where it came from.
TEST_F(ProgramEndTest, AQuitIsLoggedWithWhoAskedForIt) {
  const char* const origins[] = {"the window was closed", "the disc prompt was cancelled"};
  for (const char* origin : origins) {
    // Opened anew each round, since the quit of the round before has closed the display.
    OpenWindow(640, 480, CPixelFormat(PIXEL_R5G6B5), 0);
    CLogCapture log;
    // Compares pointers, which is enough because origin comes from this very array.
    if (origin == origins[0]) {
      m_display->InjectEvent(plat::DisplayEvent::CloseRequested);
    } else {
      plat::PostQuitMessage(0, origin);
    }
    // A single pass notices the quit, so the main loop is not needed.
    EXPECT_THROW(Pass(), ProgramEnd) << origin;
    EXPECT_TRUE(CLogCapture::Contains(std::string("Quit asked by ") + origin + ".")) << CLogCapture::Text();
  }
}

}  // namespace
