#pragma once

// The script functions of the cursor, the mouse position, the frame
// animation of sprite items, scene-item notification and sprite-item
// creation, and the character and 3D-item functions, which do nothing here.
// Every script state opened after this call has them.
void RegisterSpriteScriptApi();
