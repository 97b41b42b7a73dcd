#pragma once

// The printing script functions: the core's print manager, its options and
// its jobs. Every script state opened after this call has them.
void RegisterPrintScriptApi();
