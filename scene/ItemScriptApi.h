#pragma once

#include <cstdint>

class CItem;

// The script functions that create pictures, texts and buttons and that set
// the behaviour of script-created items (their script, notifications,
// visibility, enabled flag, caption colours) or destroy them. Every script
// state opened after this call has them.
void RegisterItemScriptApi();

// r, g, b as scripts give them: each component cut to its low byte, opaque.
uint32_t PackScriptColour(int r, int g, int b);
// Hands an item a script created to the core, or deletes it when its
// creation failed (null then).
CItem* KeepScriptItem(CItem* item, bool created);
