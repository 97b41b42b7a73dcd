#pragma once

#include <string>
#include <vector>

namespace plat {

// Runs the program the first argument names (looked for on PATH) with the
// others as its arguments, and waits for it to end. No shell reads them, so
// text a script put together is never taken as shell syntax. Answers the
// program's exit status, 128 + the signal that ended it, and 127 when there
// is no argument or the program cannot be started, as a shell answers.
int RunProgram(std::vector<std::string> arguments);

}  // namespace plat
