/*
 * Hands text to one atomic sink, loaded once per call so check and call agree.
 */
#include "platform/system/DebugOutput.h"

#include <atomic>

namespace plat {
namespace {
std::atomic<DebugSink> g_sink{nullptr};
}

void OutputDebugText(const char* text) {
  if (DebugSink sink = g_sink.load()) sink(text);
}

DebugSink SetDebugSink(DebugSink sink) { return g_sink.exchange(sink); }

}  // namespace plat
