#pragma once

// The script functions that create pictures, texts and buttons and that set
// the behaviour of script-created items (their script, notifications,
// visibility, enabled flag, caption colours) or destroy them. Every script
// state opened after this call has them.
void RegisterItemScriptApi();
