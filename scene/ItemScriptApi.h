#pragma once

// The script functions that make picture items and wire items to the
// scripts that hear their events. Every script state opened after this call
// has them.
void RegisterItemScriptApi();
