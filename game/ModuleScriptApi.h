#pragma once

// The script functions that start, stop, pause and name the game's
// modules. Every script state opened after this call has them.
void RegisterModuleScriptApi();
