#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The words of a command line, split at blanks; a part in double or single
// quotes keeps its blanks and loses its quotes. No other character means
// anything: no variables, patterns, pipes or redirections.
std::vector<std::string> SplitCommandLine(std::string_view line);

// Runs the program the first word names (looked for on PATH) with the other
// words as its arguments, and waits for it to end. No shell reads the line,
// so text a script put together is never taken as shell syntax. Answers the
// program's exit status, 128 + the signal that ended it, and 127 when there
// is no word or the program cannot be started, as a shell answers.
int RunCommand(std::string_view line);

}  // namespace plat
