#pragma once

#include <cstdint>
#include <memory>

#include "base/Application.h"
#include "base/Point.h"
#include "base/Rect.h"

class CDirectInputDevice;
class CTask;

// The keyboard and mouse state of the whole program, written by the input
// dispatch task once per pass of the main loop and read directly by the
// core, the interfaces, the text entry and the input recorder.

// A key or mouse handler: one plain function, cloned into its slot. The
// argument carries nothing; handlers read LastKey, KeyState and the tables.
using CKeyCallback = CHookFunction<void*>;

extern uint8_t KeyState[256];  // by scan code: 1 while the key is down
extern uint32_t LastKey;       // the scan code of the last key event
extern int KeyboardMode;       // 0 virtual keys, 1 scan codes
extern const uint8_t* KeyCodeOf;  // key id -> code of the current mode
extern const uint8_t* KeyOf;      // code of the current mode -> key id

extern CPoint MouseDelta;
extern int MouseWheelDelta;
extern CPoint MousePosition;  // screen pixels; the panorama and the menus move it too
extern float MouseSensitivity[2];
extern CRect MouseClamp;
extern int MouseWheel;  // the sum of every wheel movement, 120 per notch
extern uint32_t MouseButtons;  // bit 0 left, 1 right, 2 middle, 3 fourth
extern uint32_t MousePreviousButtons;
extern uint32_t MouseChangedButton;

// The handler slots; each setter keeps a clone (null empties the slot). A
// handler may replace any slot, its own included, while it runs.
enum class InputHandler { KeyDown, KeyUp, MouseMove, MouseButtonDown, MouseButtonUp };
void SetInputHandler(InputHandler slot, const CKeyCallback* handler);
CKeyCallback* GetInputHandler(InputHandler slot);

// 0 reads keys by virtual key, 1 by scan code; other values change nothing.
void SetKeyboardMode(int mode);
// True while key id `key` (1 to 123) is down; false for any other id.
bool IsKeyDown(int key);
// The character of LastKey in the current layout as a code-page byte; 0
// when it is none or below 32 (bytes from 128 come out negative).
char GetKeyAscii();

// The keyboard and mouse devices, made by the display window's first open.
void CreateKeyboard(unsigned displayFlags);
void CreateMouse(unsigned displayFlags);
CDirectInputDevice* KeyboardDevice();
CDirectInputDevice* MouseDevice();

// One pass of the input dispatch task: the key events (at most 256; a key
// changes at most once a pass, so a key pressed and released between two
// frames is seen down by the first and up by the next), the mouse, then the window's events and messages; a quit message ends the
// program through the exit hook.
void DXDispatch(CTask& task);

// Back to the start-up state: no devices, no handlers, keys up, mouse at
// (0, 0), virtual-key mode (tests).
void ResetInputState();
