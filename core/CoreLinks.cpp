// The core's steps that reach subsystems still on their way: each body is
// filled in when its subsystem lands.
#include "core/CoreObject.h"

// Puts the mouse at the centre of the screen. Waits for the input state.
void CCore::CenterMouse() {}

// Places the current scene's camera node at the decor's current warp frame.
// Waits for the transform nodes.
void CCore::PlaceSceneCamera() {}

// Rebuilds the display with the current options. Waits for the display.
void CCore::ResetDisplay() {}
