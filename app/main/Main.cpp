// Entry point of the engine executable: the arguments go through the same
// command-line rules as on the original platform, then the application frame
// runs the game's hooks and the main loop.
#include <string>
#include <vector>

#include "app/Application.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv, argv + argc);
  RunApplication(SplitCommandLine(JoinCommandLine(arguments)));
  return 0;
}
