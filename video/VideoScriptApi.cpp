#include "video/VideoScriptApi.h"

#include <iterator>

#include "core/Core.h"
#include "script/ScriptApi.h"
#include "script/ScriptBinding.h"

namespace {

// Plays the movie full screen at the next frame; its item's script hears
// "End" when it ends. Always 0: the core reports a refused video itself.
int StartVideo(const char* file, const char* subtitles) {
  GetCore()->QueuePlayVideo(file, -1, -1, -1, -1, subtitles);
  return 0;
}

int IsVideoPlaying() { return GetCore()->IsVideoPlaying() ? 1 : 0; }

void EnableAmbianceDuringVideo() { GetCore()->SetAmbianceDuringVideo(true); }

void DisableAmbianceDuringVideo() { GetCore()->SetAmbianceDuringVideo(false); }

#define VIDEO_API(X)                                         \
  X(StartVideo, &StartVideo)                                 \
  X(IsVideoPlaying, &IsVideoPlaying)                         \
  X(EnableAmbianceDuringVideo, &EnableAmbianceDuringVideo)   \
  X(DisableAmbianceDuringVideo, &DisableAmbianceDuringVideo)

#define VIDEO_API_ENTRY(name, ...) {#name, &script_binding::Bind<__VA_ARGS__>},

const ScriptBindingEntry kVideoScriptApi[] = {VIDEO_API(VIDEO_API_ENTRY)};

}  // namespace

void RegisterVideoScriptApi() { AddScriptApi(kVideoScriptApi, std::size(kVideoScriptApi)); }
