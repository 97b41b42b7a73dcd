#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FakeScriptHost.h"
#include "platform/system/MessageBox.h"
#include "script/LuaDebugServer.h"

// A script to debug, the host that runs it from disk with the debugger
// asked for, and message boxes answered without a screen.

inline constexpr const char* kPath = "SCP\\TEST.SCP";

// The script under the debugger; its line numbers are what the tests stop at.
inline constexpr char kTestScript[] =
    "TEST = { name = \"table field\" }\n"  // 1
    "count = 0\n"                           // 2
    "shadow = \"global\"\n"                 // 3
    "function Helper(n)\n"                  // 4
    "  local doubled = n * 2\n"             // 5
    "  return doubled\n"                    // 6
    "end\n"                                 // 7
    "function Outer()\n"                    // 8
    "  return Helper(1)\n"                  // 9
    "end\n"                                 // 10
    "function TEST.Update(time)\n"          // 11
    "  local step = time + 1\n"             // 12
    "  local shadow = \"local\"\n"          // 13
    "  count = count + Helper(step)\n"      // 14
    "  local tail = Outer()\n"              // 15
    "  return 1\n"                          // 16
    "end\n";                                // 17

// A host whose scripts come from disk (development mode) and whose
// configuration asks for the debugger.
class CDebuggedHost : public CFakeScriptHost {
 public:
  CDebuggedHost() {
    loader = [this](std::string_view name) -> std::optional<ScriptFile> {
      const auto found = files.find(std::string(name));
      if (found == files.end()) return std::nullopt;
      return ScriptFile{found->first, found->second, onDisk};
    };
  }
  CLuaDebugServer::ClientFinder DebuggerClientFinder() override { return finder; }

  CLuaDebugServer::ClientFinder finder;
  bool onDisk = true;
};

// Message boxes answered without a screen, and remembered: the queued
// answers first, then Cancel.
class CBoxes {
 public:
  CBoxes() {
    plat::SetMessageBoxResponder([this](std::string_view text, std::string_view, plat::MessageButtons) {
      texts.emplace_back(text);
      if (answers.empty()) return plat::MessageAnswer::Cancel;
      const plat::MessageAnswer answer = answers.front();
      answers.pop_front();
      return answer;
    });
  }
  ~CBoxes() { plat::SetMessageBoxResponder({}); }
  std::vector<std::string> texts;
  std::deque<plat::MessageAnswer> answers;
};
