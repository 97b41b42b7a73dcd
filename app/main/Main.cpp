// Entry point of the engine executable: the game installs its hooks, the
// arguments are joined into one command line and split again by the
// engine's own rules (blanks, tabs and double quotes), then the application
// frame runs the game's hooks and the main loop.
#include <string>
#include <vector>

#include "base/Application.h"
#include "game/GameCore.h"
#include "platform/system/Allocator.h"
#include "platform/system/Messages.h"

int main(int argc, char** argv) {
  plat::KeepFreedMemoryForReuse();
  plat::HandleTerminationSignals();
  InstallGameHooks();
  const std::vector<std::string> arguments(argv, argv + argc);
  RunApplication(SplitCommandLine(JoinCommandLine(arguments)));
  return 0;
}
