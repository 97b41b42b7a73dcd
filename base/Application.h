#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The application frame: the command line, the three hooks (start, exit,
// exception) and the run of the program: start hook, main loop, exit hook,
// process exit. The game installs its hooks before main runs.

// A hook object: one plain function, cloned into the slot it is set in.
template <typename Argument>
class CHookFunction {
 public:
  using Function = void (*)(Argument argument);

  explicit CHookFunction(Function function = nullptr) : m_function(function) {}
  virtual ~CHookFunction() = default;

  virtual CHookFunction* Clone() const { return new CHookFunction(*this); }
  virtual void Invoke(Argument argument) {
    if (m_function != nullptr) m_function(argument);
  }
  bool IsEmpty() const { return m_function == nullptr; }

 private:
  Function m_function;
};

// A clone of `hook` for a slot to own; null for a null or empty hook.
template <typename Argument>
CHookFunction<Argument>* CloneHook(const CHookFunction<Argument>* hook) {
  return hook != nullptr && !hook->IsEmpty() ? hook->Clone() : nullptr;
}

// Start and exit hooks receive the application context, an opaque pointer
// passed through unchanged; the exception hook receives the escaped exception.
using CApplicationHook = CHookFunction<void*>;
using CExceptionHook = CHookFunction<const std::exception&>;

// Splits a command line: blanks and tabs separate arguments; a double-quoted
// run is one argument without its quotes (no escapes; an unclosed quote runs
// to the end); a quote inside an unquoted argument is dropped. Any number of
// arguments.
std::vector<std::string> SplitCommandLine(std::string_view line);
// Joins arguments into one line that SplitCommandLine splits back, quoting
// those that are empty or hold blanks. (A double quote inside an argument
// cannot be written in this syntax and is lost.)
std::string JoinCommandLine(const std::vector<std::string>& arguments);

// Stores the arguments, runs start hook, CTask::RunAll and exit hook, then
// ends the process with code 0. A standard exception escaping any of them goes
// to the exception hook instead, and the process ends with 0 without the exit
// hook; with no exception hook installed, its text goes to the standard error
// and the process ends with 1. Returns only when the exit handler returns
// (tests).
void RunApplication(std::vector<std::string> arguments, void* context = nullptr);

// Runs the exit hook, then ends the process with `code` (static destructors run).
void ExitApplication(void* context, int code);

// What ends the process; tests install one that records the code (and
// returns or throws) instead. Null restores std::exit.
using ExitHandler = void (*)(int code);
ExitHandler SetExitHandler(ExitHandler handler);

// Each stores a clone of `hook` and deletes the slot's previous hook; an
// empty or null hook empties the slot; setting a slot to its own hook does
// nothing. The getters return the hook in the slot, or null.
void SetStartHook(const CApplicationHook* hook);
void SetExitHook(const CApplicationHook* hook);
void SetExceptionHook(const CExceptionHook* hook);
CApplicationHook* GetStartHook();
CApplicationHook* GetExitHook();
CExceptionHook* GetExceptionHook();

// The arguments stored by RunApplication; argument 0 is the program path.
int GetArgCount();
// Index of the first argument equal to `name` (exact bytes), or -1.
int FindArg(std::string_view name);
// A copy of the argument, or an empty text for an index out of range.
std::string GetArg(int index);
// The environment variable's value, or an empty text when it is not set.
std::string GetEnvVar(const std::string& name);
