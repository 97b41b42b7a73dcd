#pragma once

// The script functions of the current interface: its message box, dialogue
// lines and questions, the item being dragged and its widgets; and the
// inventory of the main interface. Every script state opened after this call
// has them.
void RegisterInterfaceScriptApi();
