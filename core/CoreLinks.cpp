// The core's steps that reach subsystems still on their way: each body is
// filled in when its subsystem lands.
#include "core/CoreObject.h"

// Script function RestaureWarpState: reads CurLevelFile, CurLevel, CurDecor
// and CurScene from the script globals and queues commands 4 and 5.
// Waits for the script manager.
void CCore::RestoreWarpState() {}

// Script function RestaureOrientation: reads CurViewQuaternion0..3,
// CurViewTranslation0..2 and CurViewFOV and sets the pending view.
// Waits for the script manager.
void CCore::RestoreOrientation() {}

// Queues an item event for a script. Waits for the script manager.
void CCore::QueueItemEvent(int /*scriptHandle*/, const std::string& /*item*/, const char* /*event*/) {}

// Runs a script's initialisation function. Waits for the script manager.
void CCore::InitializeScript(int /*scriptHandle*/) {}

// Puts the mouse at the centre of the screen. Waits for the input state.
void CCore::CenterMouse() {}

// Places the current scene's camera node at the decor's current warp frame.
// Waits for the transform nodes.
void CCore::PlaceSceneCamera() {}

// Rebuilds the display with the current options. Waits for the display.
void CCore::ResetDisplay() {}
