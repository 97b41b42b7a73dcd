#pragma once

// The saved-game script functions: the list of the profile's saves, saving,
// loading, the thumbnail and the variables a save carries. Every script
// state opened after this call has them.
void RegisterSaveScriptApi();
