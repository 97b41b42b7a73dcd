#pragma once

// The debugger output channel. The engine's log and trace copy their lines
// here; nothing listens by default, and tests install a sink to capture them.
namespace plat {

using DebugSink = void (*)(const char* text);

// Sends one piece of text to the current sink.
void OutputDebugText(const char* text);

// Installs a sink (null: discard) and returns the previous one.
DebugSink SetDebugSink(DebugSink sink);

}  // namespace plat
