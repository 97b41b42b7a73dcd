#pragma once

// The script functions of the engine menu and its pages, of the items on
// those pages, and of screen transitions. Every script state opened after
// this call has them.
void RegisterMenuScriptApi();
