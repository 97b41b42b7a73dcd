#pragma once

// What the authoring tools share: a failure ends the tool with a message on
// the error output and exit code 1 (2 for a command line it does not
// understand), and --help prints the usage.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace tool {

struct Failure {
  int code;
  std::string message;
};

[[noreturn]] inline void Fail(const std::string& message, int code = 1) { throw Failure{code, message}; }

// Runs `dispatch` on the arguments after the program's name. It gives the
// exit code, or -1 for a command it does not know, which prints the usage.
inline int Main(const char* name, const char* usage, int argc, char** argv,
                const std::function<int(const std::vector<std::string>&)>& dispatch) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::fputs(usage, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  try {
    const int code = dispatch(args);
    if (code >= 0) return code;
    std::fputs(usage, stderr);
    return 2;
  } catch (const Failure& failure) {
    std::fprintf(stderr, "%s: %s\n", name, failure.message.c_str());
    return failure.code;
  }
}

}  // namespace tool
