// scriptdbg: a script debugger client. It waits for a game started with the
// DEBUGGER option, then sets breakpoints, steps and prints variables as
// commands come in on standard input.

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/debuglink/SocketDebugTransport.h"
#include "script/LuaDebugRecords.h"
#include "script/LuaDebugServer.h"

namespace {

// Lets a user drive one game's script debugger from a stream of text commands. main opens a
// listener, accepts one game and hands its transport to CClient, whose Run loop takes turns
// between records from the game and command lines. OnGameRecord and OnCommand share the flags
// m_stopped, m_going and m_hasPendingGo, which decide when a step may be sent and when the next
// line is read. Replies to variable requests come back later as records, so no command waits for
// its own answer.
const char kUsage[] =
    "usage: scriptdbg [--name NAME] [--wait SECONDS] [--verbose]\n"
    "  Listens for a game started with DEBUGGER=1 in [OPTION] of its config.ini, on\n"
    "  the socket NAME (default \"LuaDebug Client\"; the game takes the first socket\n"
    "  whose name holds \"LuaDebug Client\") in $XDG_RUNTIME_DIR, else in a private\n"
    "  folder luadebug-<uid> under the temporary folder. --wait gives up after that\n"
    "  many seconds without a game; --verbose prints each script file entered.\n"
    "Commands, one a line on standard input:\n"
    "  break FILE LINE    (b) add a breakpoint; FILE is the path the game names, or\n"
    "                         the end of a path it has entered (global.scp)\n"
    "  delete FILE LINE   (d) remove one\n"
    "  step               (s) step over  \\\n"
    "  into               (i) step into   > sent once the game stands at a line\n"
    "  continue           (c) go on      /   (and the input waits for the next stop)\n"
    "  print NAME         (p) a local of the stopped function, a global, or TABLE.FIELD\n"
    "  set NAME VALUE         VALUE is Lua source text\n"
    "  watch NAME         (w) print NAME at every stop\n"
    "  quit               (q) leave the game running without the debugger\n"
    "At the end of the input the client leaves as with quit.\n";

// The lambda takes unsigned char because toupper is undefined for negative values, which a plain
// char may hold for bytes above 127.
std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

void PrintVariable(const CLuaDebugVariable& reply) {
  const std::string name = reply.GetName().value_or("?");
  switch (reply.GetKind()) {
    case CLuaDebugVariable::Number:
      std::printf("%s = %g\n", name.c_str(), double(reply.GetNumber()));
      break;
    case CLuaDebugVariable::String: {
      // The view carries its own length, so the precision in the format bounds the output and no
      // terminating zero is needed.
      const std::string_view text = reply.GetValueBytes();
      // The mark goes by length alone: a text that fills kMaxString bytes is shown as cut.
      std::printf("%s = \"%.*s\"%s\n", name.c_str(), int(text.size()), text.data(),
                  text.size() == CLuaDebugVariable::kMaxString ? " (cut)" : "");
      break;
    }
    case CLuaDebugVariable::Nil:
      std::printf("%s = nil\n", name.c_str());
      break;
    case CLuaDebugVariable::Userdata:
      std::printf("%s = userdata 0x%08x\n", name.c_str(), unsigned(reply.GetValueWord()));
      break;
    default:
      std::printf("%s = (a table or a function)\n", name.c_str());
      break;
  }
  // Standard output is block-buffered on a pipe, so without the flush a program reading it would
  // see replies late.
  std::fflush(stdout);
}

class CClient {
 public:
  CClient(std::unique_ptr<plat::CDebugTransport> game, bool verbose) : m_game(std::move(game)), m_verbose(verbose) {}

  // Serves the game and the commands until either ends; the exit status.
  int Run();

 private:
  void Send(LuaDebugClientMessage message, const std::vector<uint8_t>& data = {}) {
    m_game->Send(static_cast<uint32_t>(message), data.data(), data.size());
  }
  void Acknowledge() { Send(LuaDebugClientMessage::Acknowledge); }
  void OnGameRecord(const plat::DebugRecord& record);
  // False when the client is to end.
  bool OnCommand(const std::string& line);
  void RequestVariable(LuaDebugClientMessage message, const std::string& name, const std::string& value = "");
  void Go(LuaDebugClientMessage message);
  std::string ResolvePath(const std::string& file) const;
  bool InputWaiting() const;

  std::unique_ptr<plat::CDebugTransport> m_game;
  bool m_verbose;
  // True from a Stopped record until Go sends the next step or continue.
  bool m_stopped = false;
  bool m_closing = false;
  // A go command came while the game was running and is kept in m_pendingGo. One slot is enough,
  // since Run reads no further input while this is set.
  bool m_hasPendingGo = false;
  bool m_going = false;  // a step or continue was sent and no stop has come since
  LuaDebugClientMessage m_pendingGo = LuaDebugClientMessage::Continue;
  // Script paths exactly as the game sent them; entering a file again adds nothing. ResolvePath
  // searches them.
  std::set<std::string> m_entered;
  // Asked for at each stop in the order they were added; a name watched twice is asked for twice.
  std::vector<std::string> m_watches;
};

// Connected, Closing, Entered and Variable records are each answered with Acknowledge. A Stopped
// record is not: what follows it are the watch requests and, now or later, the message sent by Go.
void CClient::OnGameRecord(const plat::DebugRecord& record) {
  switch (static_cast<LuaDebugGameMessage>(record.type)) {
    case LuaDebugGameMessage::Connected:
      std::printf("game connected\n");
      Acknowledge();
      break;
    case LuaDebugGameMessage::Closing:
      std::printf("game closing\n");
      Acknowledge();
      m_closing = true;
      break;
    case LuaDebugGameMessage::Entered: {
      // The path ends at the first zero byte, or at the end of the data if there is none, because
      // find then returns the end.
      const std::string path(record.data.begin(), std::find(record.data.begin(), record.data.end(), 0));
      m_entered.insert(path);
      if (m_verbose) std::printf("entered %s\n", path.c_str());
      Acknowledge();
      break;
    }
    case LuaDebugGameMessage::Stopped: {
      const auto stop = LuaDebugLine::Decode(record.data);
      // A record that does not decode changes none of the flags.
      if (!stop) break;
      m_stopped = true;
      m_going = false;
      std::printf("stopped at %s:%d\n", stop->path.c_str(), int(stop->line));
      // The watches are requested before a waiting step goes out, so that they reach a game still
      // standing at this line.
      for (const auto& name : m_watches) RequestVariable(LuaDebugClientMessage::GetVariable, name);
      // A step typed before the first stop is sent here, once, as Go clears the pending flag.
      if (m_hasPendingGo) Go(m_pendingGo);
      break;
    }
    case LuaDebugGameMessage::Variable:
      // The acknowledgement goes out even if the reply could not be decoded and nothing was
      // printed.
      if (const auto reply = CLuaDebugVariable::Decode(record.data)) PrintVariable(*reply);
      Acknowledge();
      break;
    default:
      break;
  }
  std::fflush(stdout);
}

// Reading and setting use the same record; a read leaves the value empty. Nothing is awaited here:
// a Variable record that comes back is printed by OnGameRecord.
void CClient::RequestVariable(LuaDebugClientMessage message, const std::string& name, const std::string& value) {
  const CLuaDebugVariable request(name, value);
  const auto& bytes = request.Bytes();
  Send(message, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// Steps are sent only to a game that stands at a line; until then the
// command waits, and so does the input after it. The input also waits after
// a step until the game stops again, so that a script of commands speaks of
// the line it expects.
void CClient::Go(LuaDebugClientMessage message) {
  if (!m_stopped) {
    m_hasPendingGo = true;
    m_pendingGo = message;
    return;
  }
  m_hasPendingGo = false;
  // From here a further go command has to wait for a new Stopped record.
  m_stopped = false;
  m_going = true;
  Send(message);
}

// Compares the upper-cased text with the end of each entered path, which is taken as it came:
// "global.scp" becomes "GLOBAL.SCP" and finds a path with that ending. The first match in sorted
// order wins. Without a match the upper-cased text itself is returned, so a breakpoint can name a
// file not yet entered.
std::string CClient::ResolvePath(const std::string& file) const {
  const std::string wanted = Upper(file);
  for (const auto& path : m_entered) {
    if (path.size() >= wanted.size() && path.compare(path.size() - wanted.size(), wanted.size(), wanted) == 0) {
      return path;
    }
  }
  return wanted;
}

// Returns false for quit alone; empty, malformed and unknown lines leave the client running.
bool CClient::OnCommand(const std::string& line) {
  std::istringstream words(line);
  std::string command, name;
  words >> command;
  if (command.empty()) return true;
  if (command == "q" || command == "quit") return false;
  if (command == "s" || command == "step") {
    Go(LuaDebugClientMessage::StepOver);
  } else if (command == "i" || command == "into") {
    Go(LuaDebugClientMessage::StepInto);
  } else if (command == "c" || command == "continue") {
    Go(LuaDebugClientMessage::Continue);
  } else if (command == "b" || command == "break" || command == "d" || command == "delete") {
    std::string file;
    int lineNumber = 0;
    if (!(words >> file >> lineNumber)) {
      std::fprintf(stderr, "scriptdbg: %s FILE LINE\n", command.c_str());
      return true;
    }
    // Only b, break, d and delete reach this branch, so the first letter tells them apart.
    const bool add = command[0] == 'b';
    const LuaDebugLine breakpoint{ResolvePath(file), lineNumber};
    Send(add ? LuaDebugClientMessage::AddBreakpoint : LuaDebugClientMessage::RemoveBreakpoint, breakpoint.Encode());
    std::printf("%s %s:%d\n", add ? "breakpoint" : "removed", breakpoint.path.c_str(), lineNumber);
  } else if ((command == "p" || command == "print") && words >> name) {
    RequestVariable(LuaDebugClientMessage::GetVariable, name);
  } else if ((command == "w" || command == "watch") && words >> name) {
    m_watches.push_back(name);
  } else if (command == "set" && words >> name) {
    std::string value;
    // Takes the rest of the line, so a value may hold spaces: "set x 1 + 2" sends "1 + 2". With
    // nothing after the name the value stays empty.
    std::getline(words >> std::ws, value);
    RequestVariable(LuaDebugClientMessage::SetVariable, name, value);
  } else {
    // A print, watch or set without a name also ends here, since its condition needs a second
    // word.
    std::fprintf(stderr, "scriptdbg: unknown command: %s\n", line.c_str());
  }
  std::fflush(stdout);
  return true;
}

// The zero timeout makes poll return at once. A closed input counts as waiting too, which lets Run
// go on to getline and find the end.
bool CClient::InputWaiting() const {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return poll(&input, 1, 0) > 0;
}

int CClient::Run() {
  for (;;) {
    plat::DebugRecord record;
    switch (m_game->Receive(record, 20)) {
      case plat::DebugReceive::Record:
        OnGameRecord(record);
        // Checked after OnGameRecord, so the game has its acknowledgement before the client
        // leaves.
        if (m_closing) return 0;
        break;
      case plat::DebugReceive::Closed:
        std::printf("game gone\n");
        return 0;
      case plat::DebugReceive::Timeout:
        break;
    }
    // At most one line is read per pass, and none while a step is pending or under way. Given
    // "step" and then "print x", the print is read only after the stop that ends the step.
    if (m_hasPendingGo || m_going || !InputWaiting()) continue;
    std::string line;
    // The end of the input and quit take the same way out, so the game is told in both cases.
    if (!std::getline(std::cin, line) || !OnCommand(line)) {
      Send(LuaDebugClientMessage::GoingAway);
      return 0;
    }
  }
}

}  // namespace

// The exit status is 2 for bad arguments, 1 if listening fails or no game comes, and otherwise 0.
int main(int argc, char** argv) {
  std::string name = CLuaDebugServer::kClientName;
  // Stays -1 unless --wait gives a number of seconds, which is turned into milliseconds.
  int waitMs = -1;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // An option given last, without its value, fails this test and is reported as a bad argument.
    if (arg == "--name" && i + 1 < argc) {
      name = argv[++i];
    } else if (arg == "--wait" && i + 1 < argc) {
      waitMs = std::atoi(argv[++i]) * 1000;
    } else if (arg == "--verbose") {
      verbose = true;
    } else {
      std::fprintf(stderr, "scriptdbg: bad argument %s\n%s", arg.c_str(), kUsage);
      return 2;
    }
  }
  const auto listener = plat::CDebugClientListener::Open(name);
  if (!listener) {
    std::fprintf(stderr, "scriptdbg: cannot listen as \"%s\" (another client runs, or no private folder)\n",
                 name.c_str());
    return 1;
  }
  std::printf("waiting for a game on %s\n", listener->GetPath().c_str());
  std::fflush(stdout);
  auto game = listener->Accept(waitMs);
  if (!game) {
    std::fprintf(stderr, "scriptdbg: no game came\n");
    return 1;
  }
  return CClient(std::move(game), verbose).Run();
}
