#pragma once

#include <ostream>
#include <string>

// The engine log: one printf-style function that every subsystem reports
// through. It writes only while the core's log flag (option LOG = "1") is on.
class CLog {
 public:
  // Truncates the file at `path`, writes the banner and routes later
  // messages to the file and/or the debugger output. Always true.
  static bool Open(const char* path, bool toFile, bool toDebugger);

  // The core's log flag; the core sets it from its configuration.
  static void SetEnabled(bool enabled);
  static bool IsEnabled();

  static void Write(const char* text);

 private:
  static std::string s_path;
  static bool s_toFile;
  static bool s_toDebugger;
  static bool s_enabled;
};

void LogMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The debug trace: a replaceable callback that receives whole texts.
using TraceCallback = void (*)(const char* text);
void TraceToDebugger(const char* text);
TraceCallback SetTraceCallback(TraceCallback callback);
TraceCallback GetTraceCallback();
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A standard output stream whose lines go to the trace callback.
extern std::ostream& TraceStream;
