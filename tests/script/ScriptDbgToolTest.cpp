// The scriptdbg tool against a game in this process, over the real socket.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "DebuggedScript.h"
#include "tests/script/TestFolder.h"
#include "platform/debuglink/SocketDebugTransport.h"

namespace {

// Runs the tool with `commands` as its input until it ends; its output.
std::string RunClient(const std::filesystem::path& commands) {
  // The shell feeds the command file to the tool and joins its error output to the normal output,
  // so a failed check can print both.
  const std::string command =
      std::string(ENGINE_TOOLS_DIR) + "/scriptdbg --wait 10 < '" + commands.string() + "' 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string text;
  char buffer[4096];
  // fread adds no terminator, so exactly n bytes are appended; 0 means the tool closed its output.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  // Waits for the tool to exit, so clientEnded is set only after the process is gone.
  pclose(pipe);
  return text;
}

TEST(ScriptDbgTool, SetsABreakpointStepsAndPrintsLocals) {
  const auto folder = ShortTestFolder("scriptdbg");
  std::filesystem::create_directories(folder);
  // Leaves access to the owner alone, as the XDG specification asks of a runtime directory.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  const char* previous = std::getenv("XDG_RUNTIME_DIR");
  // Copied because the pointer from getenv may become invalid once setenv changes the variable.
  const std::string saved = previous ? previous : "";
  // Set before the thread starts: the tool inherits the variable, and both sides then look in the
  // same folder.
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  // The temporary stream closes at the end of this statement, so the commands are on disk before
  // the tool reads them.
  std::ofstream(folder / "commands") << "break scp\\test.scp 13\n"
                                        "watch step\n"
                                        "step\n"
                                        "print shadow\n"
                                        "print TEST.name\n"
                                        "continue\n";
  std::string output;
  // Atomic because the update loop polls it while the client thread runs; output is a plain string
  // and is read only after the join.
  std::atomic<bool> clientEnded = false;
  std::thread client([&] {
    output = RunClient(folder / "commands");
    clientEnded = true;
  });

  CLogCapture log;
  CBoxes boxes;
  CDebuggedHost host;
  host.files[kPath] = kTestScript;
  host.finder = [] { return plat::ConnectToDebugClient(CLuaDebugServer::kClientName, 10000); };
  {
    // The manager lives only in this block, so it is destroyed before the client is joined.
    CScriptManager manager(host);
    ASSERT_TRUE(manager.Create(nullptr));
    const int handle = NewScriptHandle();
    ASSERT_TRUE(manager.CreateScript(nullptr, handle, kPath));
    EXPECT_TRUE(manager.GetDebugServer()->IsConnected());
    // The first update may run before the breakpoint arrives; the link
    // serves waiting requests at each entry.
    for (int i = 0; i < 500 && !clientEnded && manager.GetDebugServer()->IsConnected(); ++i) {
      manager.ScriptUpdate(handle, 10);
      manager.DispatchEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  client.join();
  // Tells a variable that was unset from one that was empty, which saved alone could not.
  if (previous) {
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
  std::filesystem::remove_all(folder);

  EXPECT_NE(output.find("game connected\n"), std::string::npos) << output;
  EXPECT_NE(output.find("breakpoint SCP\\TEST.SCP:13\n"), std::string::npos) << output;
  const std::string stops = "stopped at SCP\\TEST.SCP:13\nstep = 11\nstopped at SCP\\TEST.SCP:14\nstep = 11\n"
                            "shadow = \"local\"\nTEST.name = \"table field\"\n";
  EXPECT_NE(output.find(stops), std::string::npos) << output;
}

}  // namespace
