#pragma once

// The script functions of the current interface: its message box, the item
// being dragged and its widgets. Every script state opened after this call
// has them.
void RegisterInterfaceScriptApi();
