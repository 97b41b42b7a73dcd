#pragma once

// The video functions of the script API: StartVideo, IsVideoPlaying and the
// switch of the decor's ambience during videos. The core registers them
// once; every script state opened afterwards has them.
void RegisterVideoScriptApi();
