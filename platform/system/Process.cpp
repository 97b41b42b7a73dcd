/*
 * Starts a program with this process's own environment, waits for it, and folds a failed start, an
 * exit and a signal into one number.
 */
#include "platform/system/Process.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace plat {
namespace {

constexpr int kCannotStart = 127;
constexpr int kSignalBase = 128;

}  // namespace

int RunProgram(std::vector<std::string> arguments) {
  if (arguments.empty()) return kCannotStart;
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return kCannotStart;
  int status = 0;
  // A signal handled in this process can interrupt the wait while the child still runs, so EINTR
  // waits again.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return kCannotStart;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? kSignalBase + WTERMSIG(status) : kCannotStart;
}

}  // namespace plat
