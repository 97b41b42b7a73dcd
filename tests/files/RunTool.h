#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

// Runs one of the tools with its arguments and gives its exit code; the
// standard output goes to `out` and the error output is dropped, or goes to
// `out` too with `withErrors`. A tool killed by a signal gives 128 + the
// signal, as the shell reports it. With `cpuSeconds` above 0 the tool's
// processor time is limited to that, past which the tool is killed: the
// limit is generous, it only matters when a tool's work grows out of bounds.
inline int RunTool(const std::string& commandLine, std::string* out = nullptr, bool withErrors = false,
                   int cpuSeconds = 0) {
  const std::string limit = cpuSeconds > 0 ? "ulimit -t " + std::to_string(cpuSeconds) + "; " : "";
  const std::string command =
      limit + std::string(ENGINE_TOOLS_DIR) + "/" + commandLine + (withErrors ? " 2>&1" : " 2>/dev/null");
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  const int status = pclose(pipe);
  if (out) *out = text;
  return WEXITSTATUS(status);
}
