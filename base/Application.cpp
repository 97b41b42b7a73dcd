/*
 * Splits and rebuilds command lines, keeps the three hooks, and drives a run from stored arguments
 * to process exit. The setters fill file-level slots that RunApplication and ExitApplication read
 * when they reach each step, so a hook has to be in its slot by then. Both ways out end in
 * EndProcess, whose handler may return, so the code after it can still run.
 */
#include "base/Application.h"

#include <cstdio>
#include <cstdlib>

#include "base/Task.h"

namespace {

std::vector<std::string> g_arguments;
std::unique_ptr<CApplicationHook> g_startHook;
std::unique_ptr<CApplicationHook> g_exitHook;
std::unique_ptr<CExceptionHook> g_exceptionHook;
ExitHandler g_exitHandler = nullptr;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

template <typename Hook>
void Replace(std::unique_ptr<Hook>& slot, const Hook* hook) {
  // Keeps a pointer obtained from a getter valid when it is set again: the reset below would store
  // a new clone and delete the object it points to.
  if (hook == slot.get()) return;
  slot.reset(CloneHook(hook));
}

void EndProcess(int code) {
  if (g_exitHandler != nullptr) {
    g_exitHandler(code);
  } else {
    std::exit(code);
  }
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> arguments;
  size_t pos = 0;
  const auto skipBlanks = [&] {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
  };
  skipBlanks();
  while (pos < line.size()) {
    std::string argument;
    if (line[pos] == '"') {
      const size_t close = line.find('"', ++pos);
      // With no closing quote, `close` is npos and the length is larger than what is left, so
      // substr takes the rest of the line. No blank is needed after a closing quote: "a b"c gives
      // the two arguments a b and c.
      argument = line.substr(pos, close - pos);
      pos = close == std::string_view::npos ? line.size() : close + 1;
      if (close != std::string_view::npos) skipBlanks();
    } else {
      for (; pos < line.size() && !IsBlank(line[pos]); ++pos) {
        // A quote met here does not start a quoted run, so blanks after it still separate: a"b c"d
        // gives ab and cd.
        if (line[pos] != '"') argument.push_back(line[pos]);
      }
      skipBlanks();
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line.push_back(' ');
    std::string text;
    for (char c : argument) {
      if (c != '"') text.push_back(c);
    }
    // An empty argument is written as a pair of quotes; written bare it would vanish in the split
    // and shift the indices of those after it.
    const bool quote = text.empty() || text.find_first_of(" \t") != std::string::npos;
    line += quote ? "\"" + text + "\"" : text;
  }
  return line;
}

void RunApplication(std::vector<std::string> arguments, void* context) {
  // Stored before the start hook runs, so that hooks and tasks can already query the arguments.
  g_arguments = std::move(arguments);
  try {
    if (g_startHook) g_startHook->Invoke(context);
    CTask::RunAll();
    if (g_exitHook) g_exitHook->Invoke(context);
  } catch (const std::exception& error) {
    // Without a game hook nobody would hear of it: an engine that stopped on
    // an error must not look like one that ended normally.
    if (!g_exceptionHook) {
      std::fprintf(stderr, "%s\n", error.what());
      EndProcess(1);
      // Reached only when the exit handler returns; falling through would end the process a second
      // time, with code 0.
      return;
    }
    g_exceptionHook->Invoke(error);
  }
  EndProcess(0);
}

void ExitApplication(void* context, int code) {
  if (g_exitHook) g_exitHook->Invoke(context);
  EndProcess(code);
}

ExitHandler SetExitHandler(ExitHandler handler) {
  const ExitHandler previous = g_exitHandler;
  g_exitHandler = handler;
  return previous;
}

void SetStartHook(const CApplicationHook* hook) { Replace(g_startHook, hook); }
void SetExitHook(const CApplicationHook* hook) { Replace(g_exitHook, hook); }
void SetExceptionHook(const CExceptionHook* hook) { Replace(g_exceptionHook, hook); }
CApplicationHook* GetStartHook() { return g_startHook.get(); }
CApplicationHook* GetExitHook() { return g_exitHook.get(); }
CExceptionHook* GetExceptionHook() { return g_exceptionHook.get(); }

int GetArgCount() { return static_cast<int>(g_arguments.size()); }

int FindArg(std::string_view name) {
  // The scan includes index 0, so the program path can match as well.
  for (size_t i = 0; i < g_arguments.size(); ++i) {
    if (g_arguments[i] == name) return static_cast<int>(i);
  }
  return -1;
}

std::string GetArg(int index) {
  if (index < 0 || index >= GetArgCount()) return {};
  return g_arguments[static_cast<size_t>(index)];
}

std::string GetEnvVar(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value != nullptr ? value : "";
}
