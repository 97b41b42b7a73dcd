// The core's steps that reach subsystems still on their way: each body is
// filled in when its subsystem lands.
#include "core/Core.h"
#include "display/InputDispatch.h"

void CCore::CenterMouse() { MousePosition = CPoint(m_screenWidth / 2, m_screenHeight / 2); }

