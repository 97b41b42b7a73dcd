#pragma once

// The sound script functions: named sounds of the core's sound manager and
// the four channel volumes. Every script state opened after this call has them.
void RegisterSoundScriptApi();
