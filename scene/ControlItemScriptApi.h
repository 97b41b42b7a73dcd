#pragma once

// The script functions that create list boxes, vertical sliders, save
// thumbnails and link texts, fill and read list boxes and set the look of
// link texts, and read or set the sliders and link texts of the engine
// menu's pages. Every script state opened after this call has them.
void RegisterControlItemScriptApi();
