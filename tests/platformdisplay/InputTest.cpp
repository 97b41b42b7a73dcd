/*
 * Tests the input buffer first with events pushed by hand, then through SDL events and scan codes.
 * Keys, text, movement and clicks are pushed in and wait until the next read, which takes them
 * out. Whether a device is acquired governs both sides: input pushed while it is not acquired is
 * dropped, and reads then answer NotAcquired. Movement is summed between reads, the pointer's
 * place is replaced by the latest one, and button changes are handed out one per read.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/input/BufferedInput.h"
#include "platform/input/SdlInput.h"
#include "platform/text/CodePage.h"

namespace {

class BufferedInputTest : public ::testing::Test {
 protected:
  // Both devices must be acquired first, or the pushes in the tests would be dropped.
  void SetUp() override {
    input.Acquire(plat::InputDevice::Keyboard);
    input.Acquire(plat::InputDevice::Mouse);
  }

  plat::HeadlessInput input;
};

TEST_F(BufferedInputTest, KeysComeOutInOrderAndOnlyWhileAcquired) {
  input.PushKey(0x1E, true);
  input.PushKey(0x1E, false);
  // Unacquiring discards the two queued events of 0x1E, and the press of 0x30 that follows is
  // never queued.
  input.Unacquire(plat::InputDevice::Keyboard);
  input.PushKey(0x30, true);
  plat::KeyEvent events[4];
  // Starts at -1 so that the 0 below proves ReadKeys sets the count even when it refuses.
  int count = -1;
  EXPECT_EQ(input.ReadKeys(events, 4, count), plat::InputResult::NotAcquired);
  EXPECT_EQ(count, 0);
  input.Acquire(plat::InputDevice::Keyboard);
  input.PushKey(0x1E, true);
  input.PushKey(0x30, true);
  input.PushKey(0x30, false);
  // Room for two takes the two presses; the release of 0x30 stays queued for the next read.
  ASSERT_EQ(input.ReadKeys(events, 2, count), plat::InputResult::Ok);
  ASSERT_EQ(count, 2) << "unacquiring dropped the earlier keys; two of three fit";
  EXPECT_EQ(events[0].scanCode, 0x1E);
  EXPECT_EQ(events[1].scanCode, 0x30);
  ASSERT_EQ(input.ReadKeys(events, 4, count), plat::InputResult::Ok);
  ASSERT_EQ(count, 1);
  EXPECT_FALSE(events[0].pressed);
}

TEST_F(BufferedInputTest, TextGivesTheLastPressedKeyItsCodePageCharacter) {
  // The expected 0xE9 and 0x80 depend on this page.
  plat::SetProcessCodePage(1252);
  input.PushKey(0x1E, true);
  // Text arrives as UTF-8 and belongs to the key pressed last, so each PushKey must come before
  // its PushText.
  input.PushText("a");
  input.PushKey(0x03, true);
  input.PushText("\xC3\xA9");  // e acute, 0xE9 in code page 1252
  input.PushKey(0x04, true);
  input.PushText("\xE2\x82\xAC");  // the euro sign, 0x80 in code page 1252
  input.PushKey(0x05, true);
  input.PushText("\xE4\xB8\x80");  // a CJK character the code page lacks
  EXPECT_EQ(input.KeyCharacter(0x1E), 'a');
  EXPECT_EQ(input.KeyCharacter(0x03), 0xE9);
  EXPECT_EQ(input.KeyCharacter(0x04), 0x80);
  EXPECT_EQ(input.KeyCharacter(0x05), 0);
  EXPECT_EQ(input.KeyCharacter(0x1C), 0) << "a key that typed nothing";
}

TEST_F(BufferedInputTest, MouseMovementAndWheelAddUpUntilRead) {
  input.PushMotion(3, -2);
  input.PushMotion(4, 1);
  input.PushWheel(-2);
  input.PushButton(3, true);
  input.PushButton(7, true);
  plat::MouseState state;
  ASSERT_EQ(input.ReadMouse(state), plat::InputResult::Ok);
  EXPECT_EQ(state.dx, 7);
  EXPECT_EQ(state.dy, -1);
  // A wheel notch counts 120, so -2 notches give -240.
  EXPECT_EQ(state.wheel, -240);
  EXPECT_TRUE(state.buttons[3]);
  ASSERT_EQ(input.ReadMouse(state), plat::InputResult::Ok);
  EXPECT_EQ(state.dx, 0);
  EXPECT_EQ(state.wheel, 0);
  EXPECT_TRUE(state.buttons[3]) << "a held button stays held";
  // Two pushes of the largest int would overflow a plain sum; the total is held at the limit
  // instead.
  input.PushMotion(2147483647, 0);
  input.PushMotion(2147483647, 0);
  ASSERT_EQ(input.ReadMouse(state), plat::InputResult::Ok);
  EXPECT_EQ(state.dx, 2147483647) << "a flood of movement stops at the int range";
  input.Unacquire(plat::InputDevice::Mouse);
  EXPECT_EQ(input.ReadMouse(state), plat::InputResult::NotAcquired);
}

TEST_F(BufferedInputTest, ThePointersLastPlaceBeforeAReadCountsAndAGameMoveReplacesIt) {
  plat::MouseState state;
  input.PushMotion(5, 0);
  input.PushPlace(105, 40);
  input.PushMotion(-2, 3);
  input.PushPlace(103, 43);
  ASSERT_EQ(input.ReadMouse(state), plat::InputResult::Ok);
  EXPECT_TRUE(state.placed);
  EXPECT_EQ(state.x, 103);
  EXPECT_EQ(state.y, 43);
  // 5 - 2 = 3: places do not disturb the sums.
  EXPECT_EQ(state.dx, 3) << "the deltas still add up";
  ASSERT_EQ(input.ReadMouse(state), plat::InputResult::Ok);
  EXPECT_FALSE(state.placed) << "a place is read once";
  input.PushMotion(4, 4);
  input.PushPlace(200, 200);
  // A place is pending here, so it is overwritten with the game's own, while the movement of 4 is
  // kept. Further down, with nothing pending, the same call leaves no place to read.
  input.PlacePointer(320, 240);
  ASSERT_EQ(input.ReadMouse(state), plat::InputResult::Ok);
  EXPECT_TRUE(state.placed);
  EXPECT_EQ(state.x, 320) << "the place from before the game moved its cursor is stale";
  EXPECT_EQ(state.y, 240);
  EXPECT_EQ(state.dx, 4) << "its deltas are kept for the panorama";
  input.PlacePointer(10, 10);
  ASSERT_EQ(input.ReadMouse(state), plat::InputResult::Ok);
  EXPECT_FALSE(state.placed) << "no place pending, none made: the pointer's own move will tell";
  input.Unacquire(plat::InputDevice::Mouse);
  input.PushPlace(1, 1);
  input.Acquire(plat::InputDevice::Mouse);
  ASSERT_EQ(input.ReadMouse(state), plat::InputResult::Ok);
  EXPECT_FALSE(state.placed) << "a place while not acquired is dropped";
}

// SDL's motion events as the X server's moves give them: each carries the
// pointer's place in the frame and the deltas since the last one, whether
// the pointer is a mouse or an absolute device (a tablet, a remote desktop).
TEST(SdlInput, EveryMotionEventGivesThePointersPlaceAndItsDeltas) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
  // The events are handed straight to OnEvent, so the test needs neither a window nor a real
  // pointer.
  plat::SdlInput input;
  input.Acquire(plat::InputDevice::Mouse);
  auto motion = [](int x, int y, int xrel, int yrel) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = xrel;
    event.motion.yrel = yrel;
    return event;
  };
  plat::MouseState state;
  input.OnEvent(motion(300, 200, 0, 0));  // an absolute jump SDL gives no deltas for
  ASSERT_EQ(input.ReadMouse(state), plat::InputResult::Ok);
  EXPECT_TRUE(state.placed);
  EXPECT_EQ(state.x, 300);
  EXPECT_EQ(state.y, 200);
  EXPECT_EQ(state.dx, 0);
  input.OnEvent(motion(310, 190, 10, -10));
  input.OnEvent(motion(315, 191, 5, 1));
  ASSERT_EQ(input.ReadMouse(state), plat::InputResult::Ok);
  EXPECT_EQ(state.x, 315);
  EXPECT_EQ(state.y, 191);
  // The place is that of the last event, but the deltas are sums: 10 + 5 = 15 and -10 + 1 = -9.
  EXPECT_EQ(state.dx, 15);
  EXPECT_EQ(state.dy, -9);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(BufferedInputTest, AButtonChangesOnceAReadSoThatAClickBetweenReadsIsSeen) {
  plat::MouseState state;
  input.PushButton(0, true);
  input.PushButton(0, false);
  input.PushButton(0, true);
  // Press, release and press come out one per read; the fourth read finds no change left and
  // repeats the held state.
  const bool held[] = {true, false, true, true};
  for (const bool expected : held) {
    ASSERT_EQ(input.ReadMouse(state), plat::InputResult::Ok);
    EXPECT_EQ(state.buttons[0], expected);
  }
  for (int i = 0; i < 1001; ++i) input.PushButton(1, i % 2 == 0);  // the last one a press
  // However many changes were pushed, this many reads must reach the last state. Push 1000 is even
  // and so a press, which leaves the button held.
  for (int i = 0; i < plat::BufferedInput::kButtonChangeCapacity; ++i) input.ReadMouse(state);
  EXPECT_TRUE(state.buttons[1]) << "a flood of clicks is read in a bounded number of reads";
  input.ReadMouse(state);
  EXPECT_TRUE(state.buttons[1]) << "and ends in its last state";
  input.Unacquire(plat::InputDevice::Mouse);
  input.Acquire(plat::InputDevice::Mouse);
  input.ReadMouse(state);
  EXPECT_FALSE(state.buttons[1]) << "changes not read are forgotten with the device";
}

struct ScancodeCase {
  SDL_Scancode sdl;
  uint8_t scanCode;
};

// Extended keys carry the code of their plain twin plus 0x80: the right Ctrl key is 0x1D + 0x80 =
// 0x9D, and keypad Enter is 0x1C + 0x80 = 0x9C. A key without a code, such as F16, gives 0.
TEST(SdlScanCodes, MapToTheGameSetWithExtendedKeysAbove0x80) {
  const ScancodeCase cases[] = {
      {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_A, 0x1E},      {SDL_SCANCODE_LSHIFT, 0x2A},
      {SDL_SCANCODE_RCTRL, 0x9D},  {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_UP, 0xC8},
      {SDL_SCANCODE_LEFT, 0xCB},   {SDL_SCANCODE_DELETE, 0xD3}, {SDL_SCANCODE_F12, 0x58},
      {SDL_SCANCODE_F16, 0},       {SDL_SCANCODE_UNKNOWN, 0},
  };
  for (const ScancodeCase& c : cases) EXPECT_EQ(plat::ScanCodeOfSdlScancode(c.sdl), c.scanCode) << c.sdl;
  // Values just outside SDL's range, one below the first and one past the last, also give 0.
  EXPECT_EQ(plat::ScanCodeOfSdlScancode(-1), 0);
  EXPECT_EQ(plat::ScanCodeOfSdlScancode(SDL_NUM_SCANCODES), 0);
}

}  // namespace
