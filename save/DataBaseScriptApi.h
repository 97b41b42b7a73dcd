#pragma once

// The encyclopedia's script functions: building it, browsing its chapters,
// sub-chapters and cards, its document view in the current interface, and
// the texts of the text table. Every script state opened after this call has
// them.
void RegisterDataBaseScriptApi();
