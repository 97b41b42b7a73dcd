/*
 * Runs scripts under a debug server and checks both the records on the link and what the script
 * still computes. In most tests the client is a callback on an in-memory link: it answers from
 * within the game's own send, so one thread is enough. A test posts breakpoints and queues actions
 * first, then updates the script, and each stop takes one action from the queue. The script adds
 * 22 to its global count per update, which shows whether it ran to its end. The later tests use
 * real sockets in a temporary folder, the last one with its client on a second thread.
 */
#include "script/LuaDebugServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "DebuggedScript.h"
#include "FakeScriptHost.h"
#include "tests/script/TestFolder.h"
#include "platform/debuglink/MemoryDebugTransport.h"
#include "platform/debuglink/SocketDebugTransport.h"
#include "platform/system/MessageBox.h"
#include "script/LuaDebugRecords.h"

namespace {

using Game = LuaDebugGameMessage;
using Client = LuaDebugClientMessage;

uint32_t Type(Game message) { return static_cast<uint32_t>(message); }

// Adds no terminating zero. Tests that compare with a path record append '\0' themselves.
std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Copies the bytes because the offset need not be aligned for an int. The caller makes sure that
// four bytes are there, usually by checking the record's size first.
int32_t Int32At(const std::vector<uint8_t>& bytes, size_t offset) {
  int32_t value;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

// The test's handle on the memory link, which outlives the link's own end of it.
class CSharedTransport final : public plat::CDebugTransport {
 public:
  explicit CSharedTransport(std::shared_ptr<plat::CMemoryDebugTransport> inner) : m_inner(std::move(inner)) {}
  bool Send(uint32_t type, const void* data, size_t size) override { return m_inner->Send(type, data, size); }
  plat::DebugReceive Receive(plat::DebugRecord& record, int timeoutMs) override {
    return m_inner->Receive(record, timeoutMs);
  }

 private:
  // Shared because the finder has to give away a unique_ptr. When the server drops that wrapper,
  // the test can still post to the link and inspect it.
  std::shared_ptr<plat::CMemoryDebugTransport> m_inner;
};

// A debugger client that answers at once: it acknowledges what needs it, notes
// every stop and, at each one, does what the test queued (continue otherwise).
class CFakeClient {
 public:
  explicit CFakeClient(std::shared_ptr<plat::CMemoryDebugTransport> link) : m_link(std::move(link)) {
    // The callback keeps this, so the client must stay at the same address for as long as the link
    // can send.
    m_link->onSend = [this](const plat::DebugRecord& record) { OnGameRecord(record); };
  }

  void Post(Client message, std::vector<uint8_t> data = {}) {
    m_link->Post(static_cast<uint32_t>(message), std::move(data));
  }
  void Breakpoint(Client message, int line, const std::string& path = kPath) {
    // Adding and removing use the same record, a path and a line. Only the message type tells them
    // apart.
    Post(message, LuaDebugLine{path, line}.Encode());
  }
  void Get(const std::string& name) { Post(Client::GetVariable, Variable(name, "")); }
  void Set(const std::string& name, const std::string& value) { Post(Client::SetVariable, Variable(name, value)); }
  // Gives the whole fixed-size record as plain bytes, so that a test can spoil single fields
  // before posting it.
  static std::vector<uint8_t> Variable(const std::string& name, const std::string& value) {
    const CLuaDebugVariable request(name, value);
    const auto& bytes = request.Bytes();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }
  // Actions are used up in the order queued, one per stop. Each has to post something that resumes
  // the script or end the link, as the client adds no Continue of its own after an action.
  void AtNextStop(std::function<void()> action) { m_atStop.push_back(std::move(action)); }
  // A stop that steps on with `message` after asking for `names`.
  void StepAtNextStop(Client message, std::vector<std::string> names = {}) {
    // Captures copies, as the action runs during a later update, when the arguments of this call
    // are gone.
    AtNextStop([this, message, names] {
      for (const auto& name : names) Get(name);
      Post(message);
    });
  }

  std::vector<int> stopLines;
  std::vector<std::string> stopPaths;
  std::vector<plat::DebugRecord> received;
  // Set to false to play a client that receives everything and never confirms it.
  bool acknowledge = true;

  // The replies of type 6, as records.
  std::vector<CLuaDebugVariable> Replies() const {
    std::vector<CLuaDebugVariable> replies;
    for (const auto& record : received) {
      // Takes only the first of the two records sent per answer. Counting VariableDone too would
      // double the replies.
      if (record.type == Type(Game::Variable)) replies.push_back(*CLuaDebugVariable::Decode(record.data));
    }
    return replies;
  }
  // at() throws on a missing reply, so the test fails there and doesn't read past the end.
  std::string ReplyText(size_t index) const { return std::string(Replies().at(index).GetValueBytes()); }

 private:
  void OnGameRecord(const plat::DebugRecord& record) {
    // Noted before any answer is posted, so received keeps the order in which the game sent its
    // records.
    received.push_back(record);
    const auto type = static_cast<Game>(record.type);
    // The types that the game waits on. Stopped is left out because its answer is a command such
    // as Continue, and VariableDone because it is sent without waiting.
    if (acknowledge && (type == Game::Connected || type == Game::Closing || type == Game::Entered ||
                        type == Game::Variable)) {
      Post(Client::Acknowledge);
    }
    if (type != Game::Stopped) return;
    const auto stop = LuaDebugLine::Decode(record.data);
    stopPaths.push_back(stop->path);
    stopLines.push_back(stop->line);
    if (m_atStop.empty()) {
      Post(Client::Continue);
      return;
    }
    // Taken out of the queue before it runs, so an action may queue further ones without
    // disturbing itself.
    const auto action = std::move(m_atStop.front());
    m_atStop.pop_front();
    action();
  }

  std::shared_ptr<plat::CMemoryDebugTransport> m_link;
  std::deque<std::function<void()>> m_atStop;
};

class LuaDebugServerTest : public ::testing::Test {
 protected:
  LuaDebugServerTest() : link(std::make_shared<plat::CMemoryDebugTransport>()), client(link), manager(host) {
    // Reads link when the finder is called, not now, so a test may put a new link in place before
    // it calls Open.
    host.finder = [this] { return std::make_unique<CSharedTransport>(link); };
    host.files[kPath] = kTestScript;
  }

  void Open() {
    // A failed ASSERT leaves only Open, not the test that called it. The checks after the call
    // still run.
    ASSERT_TRUE(manager.Create(nullptr));
    handle = NewScriptHandle();
    ASSERT_TRUE(manager.CreateScript(nullptr, handle, kPath));
  }
  void Update(int times = 1) {
    for (int i = 0; i < times; ++i) manager.ScriptUpdate(handle, 10);
  }
  float Global(const char* name) {
    ScriptValue value;
    manager.GetValueWithName(name, value);
    return value.number;
  }

  // The order of the members matters: client is built from link and manager from host, so each
  // must come after what it uses. Destruction runs backwards, which ends the manager while its
  // host and the link still exist.
  CLogCapture log;
  CBoxes boxes;
  std::shared_ptr<plat::CMemoryDebugTransport> link;
  CFakeClient client;
  CDebuggedHost host;
  CScriptManager manager;
  int handle = -1;
};

TEST_F(LuaDebugServerTest, ConnectsAndTellsTheClientOfEachEntryByteForByte) {
  Open();
  ASSERT_TRUE(manager.GetDebugServer()->IsConnected());
  ASSERT_GE(client.received.size(), 2u);
  EXPECT_EQ(client.received[0].type, Type(Game::Connected));
  EXPECT_EQ(client.received[0].data.size(), 4u);
  EXPECT_EQ(client.received[1].type, Type(Game::Entered)) << "the file run from disk";
  // The path goes out with its terminating zero and without padding, unlike the fixed-size path in
  // a stop record.
  EXPECT_EQ(client.received[1].data, Bytes(std::string(kPath) + '\0'));

  client.received.clear();
  Update();
  // Exactly one record per update: entering the script is reported, leaving it is not.
  ASSERT_EQ(client.received.size(), 1u);
  EXPECT_EQ(client.received[0].data, Bytes(std::string(kPath) + '\0'));

  manager.Close();
  EXPECT_EQ(client.received.back().type, Type(Game::Closing));
  EXPECT_TRUE(client.received.back().data.empty());
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(LuaDebugServerTest, StopRecordHoldsThePathAndTheLineAtTheirOffsets) {
  Open();
  client.Breakpoint(Client::AddBreakpoint, 12);
  Update();
  const auto stop = std::find_if(client.received.begin(), client.received.end(),
                                 [](const auto& record) { return record.type == Type(Game::Stopped); });
  ASSERT_NE(stop, client.received.end());
  // The record is 264 bytes: 260 for the path with its zero, then four for the line.
  ASSERT_EQ(stop->data.size(), 264u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stop->data.data())), kPath);
  EXPECT_EQ(Int32At(stop->data, 260), 12);
}

TEST_F(LuaDebugServerTest, BreakpointCountsFollowAddsAndRemoves) {
  Open();
  const struct {
    // Posted in this order before the updates. Adds on the same line are counted, so it stops
    // until as many removals have come.
    std::vector<std::pair<Client, int>> requests;
    std::vector<int> stops;  // over two updates
    const char* why;
  } cases[] = {
      {{{Client::AddBreakpoint, 12}}, {12, 12}, "a breakpoint stops each time"},
      {{{Client::AddBreakpoint, 12}, {Client::AddBreakpoint, 12}, {Client::RemoveBreakpoint, 12}},
       {12, 12}, "added twice, removed once"},
      {{{Client::AddBreakpoint, 12}, {Client::AddBreakpoint, 12}, {Client::RemoveBreakpoint, 12},
        {Client::RemoveBreakpoint, 12}},
       {}, "added twice, removed twice"},
      {{{Client::AddBreakpoint, 12}, {Client::AddBreakpoint, 14}, {Client::RemoveBreakpoint, 12}},
       {14, 14}, "the other line of the file still stops"},
      {{{Client::RemoveBreakpoint, 13}, {Client::AddBreakpoint, 13}}, {13, 13}, "a removal of nothing is lost"},
      {{{Client::AddBreakpoint, 5}}, {5, 5, 5, 5}, "a line of a function called twice"},
      {{{Client::AddBreakpoint, 3}}, {}, "a line that does not run"},
  };
  for (const auto& c : cases) {
    for (const auto& [message, line] : c.requests) client.Breakpoint(message, line);
    // Cleared after the requests and before the updates, so only the stops of this case are
    // compared.
    client.stopLines.clear();
    Update(2);
    EXPECT_EQ(client.stopLines, c.stops) << c.why;
    for (int line : {3, 5, 12, 13, 14}) {
      // The cases share one server, so leftover breakpoints would stop the next case.
      // DispatchEvents lets the server take in the posted removal; without it the count would not
      // fall and the loop would not end.
      while (manager.GetDebugServer()->GetBreakpointCount(kPath, line) > 0) {
        client.Breakpoint(Client::RemoveBreakpoint, line);
        manager.DispatchEvents();
      }
    }
  }
  // Seven cases with two updates each make 14 updates of 22, so 308. A new case has to raise the
  // 7.
  EXPECT_EQ(Global("count"), 2 * 2 * 11 * 7) << "every update ran to its end";
}

TEST_F(LuaDebugServerTest, PathsAreComparedExactlyAndBufferScriptsNeverStop) {
  host.files["SCP\\BUFFER.SCP"] = "BUFFER = {}\nfunction BUFFER.Update()\n  x = 1\nend\n";
  // Set before Open, so that it holds for both scripts loaded below.
  host.onDisk = false;
  Open();
  const int buffered = NewScriptHandle();
  ASSERT_TRUE(manager.CreateScript(nullptr, buffered, "SCP\\BUFFER.SCP"));
  client.Breakpoint(Client::AddBreakpoint, 12, "scp\\test.scp");
  client.Breakpoint(Client::AddBreakpoint, 3, "SCP\\BUFFER.SCP");
  Update();
  manager.ScriptUpdate(buffered, 0);
  EXPECT_TRUE(client.stopLines.empty());
}

TEST_F(LuaDebugServerTest, StepsFollowCallsAndReturns) {
  Open();
  const struct {
    // One step is used per stop, and a stop that finds none left continues. In the first case four
    // steps lead from 12 to 16, where the fifth stop lets the script run on.
    std::vector<Client> steps;
    std::vector<int> stops;
    const char* why;
  } cases[] = {
      {{Client::StepOver, Client::StepOver, Client::StepOver, Client::StepOver}, {12, 13, 14, 15, 16},
       "step over runs each call through, a tail call included"},
      {{Client::StepOver, Client::StepOver, Client::StepInto, Client::StepOver, Client::StepOver},
       {12, 13, 14, 5, 6, 15}, "step into stops in the callee and again after its return"},
      {{Client::StepOver, Client::StepOver, Client::StepOver, Client::StepInto, Client::StepInto,
        Client::StepOver},
       {12, 13, 14, 15, 9, 5, 6, 16}, "a continue still stops after the calls stepped into"},
      {{Client::Continue}, {12}, "continue runs to the end"},
  };
  client.Breakpoint(Client::AddBreakpoint, 12);
  for (const auto& c : cases) {
    for (Client step : c.steps) client.StepAtNextStop(step);
    client.stopLines.clear();
    Update();
    EXPECT_EQ(client.stopLines, c.stops) << c.why;
  }
}

TEST_F(LuaDebugServerTest, LocalsComeBeforeGlobalsAndFieldsAreReadThroughTheirTable) {
  Open();
  // strrep makes 5000 bytes, more than the 4096 that a reply carries. The other globals cover an
  // empty string, a truth value and a function.
  manager.DoString("long = strrep(\"ab\", 2500) empty = \"\" flag = (1 == 1) f = print");
  client.Breakpoint(Client::AddBreakpoint, 14);
  client.AtNextStop([this] {
    for (const char* name : {"shadow", "step", "count", "TEST.name", "TEST.name.more", "count.x", "missing", ""}) {
      client.Get(name);
    }
    // The request's value bytes show what the reply leaves alone.
    client.Post(Client::GetVariable, CFakeClient::Variable("long", std::string(4099, 'z')));
    for (const char* name : {"empty", "flag", "TEST", "f"}) client.Get(name);
    client.Post(Client::Continue);
  });
  Update();
  const auto replies = client.Replies();
  // Eight names, then long, then four more. The indexes below follow this order, so a new request
  // belongs at the end.
  ASSERT_EQ(replies.size(), 13u);
  EXPECT_EQ(client.ReplyText(0), "local") << "the local hides the global";
  EXPECT_EQ(replies[1].GetKind(), CLuaDebugVariable::Number);
  EXPECT_EQ(replies[1].GetNumber(), 11.0f);
  EXPECT_EQ(replies[2].GetNumber(), 0.0f) << "count is still 0";
  EXPECT_EQ(client.ReplyText(3), "table field");
  EXPECT_EQ(client.ReplyText(4), "table field") << "a second dot ends the field name";
  // A field of a number, an unknown name and an empty name answer nil. None of them fails or goes
  // without a reply.
  for (size_t i : {5u, 6u, 7u}) EXPECT_EQ(replies[i].GetKind(), CLuaDebugVariable::Nil) << i;
  EXPECT_EQ(replies[8].GetSize(), 4096);
  std::string expected;
  while (expected.size() < 4096) expected += "ab";
  EXPECT_EQ(client.ReplyText(8), expected);
  // The request filled its value with 4099 z's. The reply overwrites the 4096 from offset 276 on,
  // so the byte right after them must still be the request's.
  EXPECT_EQ(replies[8].Bytes()[276 + 4096], 'z') << "no zero byte after a full string";
  EXPECT_EQ(replies[9].GetKind(), CLuaDebugVariable::String);
  EXPECT_EQ(replies[9].GetSize(), 0);
  EXPECT_EQ(replies[10].GetNumber(), 1.0f) << "true reads as 1";
  // Kind 0 is what the request was sent with, so for these two the reply returns it unchanged.
  for (size_t i : {11u, 12u}) EXPECT_EQ(replies[i].GetKind(), 0) << "tables and functions keep the request";

  // Each reply goes out twice: waiting as 6, then as 1 without waiting.
  std::vector<uint32_t> types;
  for (const auto& record : client.received) {
    if (record.type == Type(Game::Variable) || record.type == Type(Game::VariableDone)) types.push_back(record.type);
  }
  // Thirteen requests with two records each.
  ASSERT_EQ(types.size(), 26u);
  EXPECT_EQ(types[0], Type(Game::Variable));
  EXPECT_EQ(types[1], Type(Game::VariableDone));
}

TEST_F(LuaDebugServerTest, VariableReplyKeepsTheRecordLayout) {
  Open();
  manager.DoString("answer = 42");
  client.Get("answer");
  // No breakpoint is set, so the request is served in the course of an ordinary update.
  Update();
  const auto reply = std::find_if(client.received.begin(), client.received.end(),
                                  [](const auto& record) { return record.type == Type(Game::Variable); });
  ASSERT_NE(reply, client.received.end());
  // The name takes 268 bytes from offset 4, the size four at 272 and the value 4100 from 276,
  // which adds up to 4376.
  ASSERT_EQ(reply->data.size(), 4376u);
  EXPECT_EQ(Int32At(reply->data, 0), 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply->data.data() + 4)), "answer");
  EXPECT_EQ(Int32At(reply->data, 272), 4);
  float number;
  std::memcpy(&number, reply->data.data() + 276, 4);
  EXPECT_EQ(number, 42.0f);
}

TEST_F(LuaDebugServerTest, SetRunsTheStatementAndRepliesUnlessItFails) {
  Open();
  client.Breakpoint(Client::AddBreakpoint, 14);
  client.AtNextStop([this] {
    // The value is run as Lua code, not stored as text: this one sets 41. The next is a syntax
    // error, and a string has to bring its own quotes, as for newGlobal.
    client.Set("count", "40 + 1");
    client.Set("count", "= =");
    client.Set("count", std::string(300, '1'));
    client.Set("newGlobal", "\"text\"");
    client.Post(Client::Continue);
  });
  Update();
  const auto replies = client.Replies();
  // The failed requests send nothing at all, so the reply for newGlobal follows directly on that
  // for count.
  ASSERT_EQ(replies.size(), 2u) << "the bad and the too long statements get no reply";
  EXPECT_EQ(replies[0].GetNumber(), 41.0f);
  EXPECT_EQ(client.ReplyText(1), "text");
  EXPECT_EQ(Global("count"), 41 + 22) << "the script went on from the value set";
}

TEST_F(LuaDebugServerTest, RecordsWithoutTerminatorOrTooShortAreRefused) {
  Open();
  // A path without a zero byte, followed by a line number made of the same bytes, 0x41414141.
  std::vector<uint8_t> noZero(264, 'A');
  client.Post(Client::AddBreakpoint, noZero);
  // One byte short of the 264 of a full record. The 4375 below is likewise one short of 4376.
  client.Post(Client::AddBreakpoint, std::vector<uint8_t>(263, 0));
  std::vector<uint8_t> nameNoZero = CFakeClient::Variable("", "");
  std::fill(nameNoZero.begin() + 4, nameNoZero.begin() + 4 + 268, 'x');
  client.Post(Client::GetVariable, nameNoZero);
  std::vector<uint8_t> valueNoZero = CFakeClient::Variable("count", "");
  // Fills the value to its last byte. Had it been run as a statement, count would not be 22 below.
  std::fill(valueNoZero.begin() + 276, valueNoZero.end(), '1');
  client.Post(Client::SetVariable, valueNoZero);
  client.Post(Client::GetVariable, std::vector<uint8_t>(4375, 0));
  Update();
  // Asks for the path as it would read if cut to 259 characters and a zero, so a record shortened
  // to fit would be noticed as well as one taken whole.
  EXPECT_EQ(manager.GetDebugServer()->GetBreakpointCount(std::string(259, 'A'), 0x41414141), 0);
  EXPECT_TRUE(client.Replies().empty());
  EXPECT_TRUE(client.stopLines.empty());
  EXPECT_EQ(Global("count"), 22.0f);
  // A malformed record is dropped on its own; the link carries on. An oversized one ends the link,
  // as the next test shows.
  EXPECT_TRUE(manager.GetDebugServer()->IsConnected());
}

// While a script stands at a breakpoint, a client that goes away in any
// manner lets the game go on.
TEST_F(LuaDebugServerTest, LosingTheClientAtABreakpointResumesTheGame) {
  const struct {
    std::function<void(CFakeClient&, plat::CMemoryDebugTransport&)> leave;
    const char* why;
  } cases[] = {
      {[](CFakeClient& c, plat::CMemoryDebugTransport&) { c.Post(Client::GoingAway); }, "says it goes away"},
      {[](CFakeClient&, plat::CMemoryDebugTransport& l) { l.Close(); }, "its connection ends"},
      {[](CFakeClient& c, plat::CMemoryDebugTransport&) {
         c.Post(Client::GetVariable, std::vector<uint8_t>(plat::kMaxDebugRecordSize + 1, 0));
       },
       "sends an oversized record"},
  };
  for (const auto& c : cases) {
    // The fixture's finder picks up this new link at the next Open. The fixture's own client stays
    // on the first link and sees nothing of these cases.
    link = std::make_shared<plat::CMemoryDebugTransport>();
    // Made before Open, so that its callback is in place for the first record the game sends.
    CFakeClient fake(link);
    boxes.texts.clear();
    Open();
    fake.Breakpoint(Client::AddBreakpoint, 14);
    // Posts no Continue, so nothing but the loss of the client can let the script go on.
    fake.AtNextStop([&] { c.leave(fake, *link); });
    Update(2);
    EXPECT_EQ(fake.stopLines, std::vector<int>{14}) << c.why;
    EXPECT_FALSE(manager.GetDebugServer()->IsConnected()) << c.why;
    // Each case opens a new script, so count starts from 0 and two updates bring it to 44.
    EXPECT_EQ(Global("count"), 2 * 11 * 2) << c.why;
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Lua Debugger client connection lost."}) << c.why;
    // Closes this case's manager state before the next Open. With the client lost, closing shows a
    // message of its own.
    manager.Close();
    EXPECT_EQ(boxes.texts.back(), "no Lua Debugger client connection.") << c.why;
  }
}

TEST_F(LuaDebugServerTest, MissingClientIsAskedAboutThenTheGameRunsWithoutTheLink) {
  // One answer for two questions: the first box leads to a second search, and the second, with no
  // Retry left, ends the searching.
  boxes.answers = {plat::MessageAnswer::Retry};
  int searches = 0;
  host.finder = [&]() -> std::unique_ptr<plat::CDebugTransport> {
    ++searches;
    return nullptr;
  };
  Open();
  EXPECT_EQ(searches, 2);
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Lua Debugger client cannot be found.",
                                                   "Lua Debugger client cannot be found."}));
  Update();
  EXPECT_EQ(Global("count"), 22.0f);
  manager.Close();
  EXPECT_EQ(boxes.texts.back(), "no Lua Debugger client connection.");
}

TEST_F(LuaDebugServerTest, UnacknowledgedMessagesAreWaitedForAWhileOnly) {
  client.acknowledge = false;
  // The manager is given no finder, as the server is built by hand below and installed before
  // Create.
  host.finder = {};
  CLuaDebugServer server([this] { return std::make_unique<CSharedTransport>(link); }, 20);
  SetLuaDebugServer(&server);
  manager.Create(nullptr);
  server.Connect(manager.GetState());
  server.Enter(kPath);
  server.Leave();
  EXPECT_TRUE(server.IsConnected());
  // Connected and Entered are sent although nothing confirms them, and the link stays up. Leave
  // adds no record.
  EXPECT_EQ(client.received.size(), 2u);
}

// The socket backend: found by name in the user's runtime folder, and a
// peer that breaks the framing while the game stands at a breakpoint.
class LuaDebugSocketTest : public ::testing::Test {
 protected:
  // A Unix socket's address holds only about a hundred bytes of path, so the folder's own path has
  // to be short.
  LuaDebugSocketTest() : folder(ShortTestFolder("luadebug")) {
    std::filesystem::create_directories(folder);
    // The mode of a new folder depends on the umask, so it is set outright.
    chmod(folder.c_str(), 0700);
    // Both variables must be saved before the first setenv, or the destructor would restore the
    // test's own values.
    Remember("XDG_RUNTIME_DIR");
    Remember("TMPDIR");
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  }
  ~LuaDebugSocketTest() override {
    for (const auto& [name, value] : saved) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    std::filesystem::remove_all(folder);
  }
  void Remember(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    // Copies the text, because a later setenv may invalidate the pointer from getenv. An empty
    // optional marks a variable that was not set, which differs from one set to an empty text.
    saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }

  std::filesystem::path folder;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(LuaDebugSocketTest, GameFindsTheClientByNameAndRecordsCrossBothWays) {
  const auto listener = plat::CDebugClientListener::Open("LuaDebug Client (scriptdbg)");
  ASSERT_NE(listener, nullptr);
  EXPECT_EQ(listener->GetPath().parent_path(), folder);
  // Works on one thread because a listening socket queues the connection until Accept takes it.
  auto game = plat::ConnectToDebugClient(CLuaDebugServer::kClientName, 1000);
  ASSERT_NE(game, nullptr);
  auto client = listener->Accept(1000);
  ASSERT_NE(client, nullptr);

  const std::vector<uint8_t> path = Bytes(std::string(kPath) + '\0');
  ASSERT_TRUE(game->Send(Type(Game::Entered), path.data(), path.size()));
  plat::DebugRecord record;
  ASSERT_EQ(client->Receive(record, 1000), plat::DebugReceive::Record);
  EXPECT_EQ(record.type, Type(Game::Entered));
  EXPECT_EQ(record.data, path);
  ASSERT_TRUE(client->Send(static_cast<uint32_t>(Client::Acknowledge), nullptr, 0));
  ASSERT_EQ(game->Receive(record, 1000), plat::DebugReceive::Record);
  EXPECT_EQ(record.type, 1u);
  EXPECT_TRUE(record.data.empty());
  // A timeout of 0 only looks: with the link up and nothing waiting it answers Timeout, not
  // Closed.
  EXPECT_EQ(game->Receive(record, 0), plat::DebugReceive::Timeout);

  client.reset();
  EXPECT_EQ(game->Receive(record, 1000), plat::DebugReceive::Closed);
  // Writing to a closed socket can raise SIGPIPE, which would end the whole test program. Send has
  // to come back with false instead.
  EXPECT_FALSE(game->Send(1, nullptr, 0));
}

TEST_F(LuaDebugSocketTest, MissingClientEndsTheSearchAfterItsTimeout) {
  const auto startMs = std::chrono::steady_clock::now();
  EXPECT_EQ(plat::ConnectToDebugClient(CLuaDebugServer::kClientName, 100), nullptr);
  // Far above the 100 ms asked for, so a slow machine passes while a search that ignores its
  // timeout does not.
  EXPECT_LT(std::chrono::steady_clock::now() - startMs, std::chrono::seconds(2));
  {
    const auto other = plat::CDebugClientListener::Open("Some Other Program");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(plat::ConnectToDebugClient(CLuaDebugServer::kClientName, 0), nullptr) << "the name does not match";
  }
  const auto first = plat::CDebugClientListener::Open("LuaDebug Client");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(plat::CDebugClientListener::Open("LuaDebug Client"), nullptr) << "a running client keeps its name";
}

TEST_F(LuaDebugSocketTest, SocketFolderIsPrivateToTheUser) {
  // Without the runtime folder the sockets go into a folder of their own below TMPDIR, which is
  // checked here.
  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", folder.c_str(), 1);
  const auto own = plat::DebugSocketFolder();
  ASSERT_TRUE(own.has_value());
  EXPECT_EQ(own->parent_path(), folder);
  struct stat info{};
  ASSERT_EQ(stat(own->c_str(), &info), 0);
  // The mask leaves out the file type bits that st_mode also holds.
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  chmod(own->c_str(), 0755);
  EXPECT_FALSE(plat::DebugSocketFolder().has_value()) << "a folder others may enter is refused";
  // The real folder has to go before a link can take its name. The link leads to a folder with
  // mode 0700, so the mode gives no ground for refusing it; being a link does.
  std::filesystem::remove(*own);
  std::filesystem::create_directory_symlink(folder, *own);
  EXPECT_FALSE(plat::DebugSocketFolder().has_value()) << "a link is refused";
}

// A client on its own thread that acknowledges, and at the first stop writes
// `fault` raw to the socket and then falls silent.
TEST_F(LuaDebugSocketTest, BrokenFramingAtABreakpointEndsTheLinkAndTheGameGoesOn) {
  // Builds the eight bytes before a record's data: type, then size, lowest byte first. A size of
  // 264 becomes 8, 1, 0, 0.
  auto header = [](uint32_t type, uint32_t size) {
    std::vector<uint8_t> bytes(8);
    for (int i = 0; i < 4; ++i) {
      bytes[i] = uint8_t(type >> (8 * i));
      bytes[4 + i] = uint8_t(size >> (8 * i));
    }
    return bytes;
  };
  // Promises 264 bytes and brings 10. The socket stays open, so the game sees no end of connection
  // and must give up waiting by itself.
  std::vector<uint8_t> cutShort = header(3, 264);
  cutShort.resize(cutShort.size() + 10, 'A');
  const struct {
    std::vector<uint8_t> fault;
    const char* why;
  } cases[] = {
      {cutShort, "a record that stops half-way"},
      {header(5, plat::kMaxDebugRecordSize + 1), "an oversized record"},
      {{1, 0, 0}, "a header cut short"},
  };
  for (const auto& c : cases) {
    int sockets[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    // c is held by reference, which is sound because the thread is joined before the loop moves
    // on. The descriptor is copied.
    std::thread client([&c, fd = sockets[1]] {
      // The reader works on a duplicate, so that fd stays in the thread's hands for the raw write
      // and its own close.
      plat::CSocketDebugTransport reader(dup(fd));
      const LuaDebugLine breakpoint{kPath, 12};
      const auto bytes = breakpoint.Encode();
      // Sent before the game side is set up. The socket holds the record until the server reads
      // it.
      reader.Send(static_cast<uint32_t>(Client::AddBreakpoint), bytes.data(), bytes.size());
      plat::DebugRecord record;
      // Ends when the game closes its side, or after five seconds without a record.
      while (reader.Receive(record, 5000) == plat::DebugReceive::Record) {
        if (record.type == Type(Game::Stopped)) {
          EXPECT_EQ(write(fd, c.fault.data(), c.fault.size()), ssize_t(c.fault.size()));
          // Skips the acknowledgement below, so after the fault nothing more comes from this
          // client.
          continue;
        }
        reader.Send(static_cast<uint32_t>(Client::Acknowledge), nullptr, 0);
      }
      close(fd);
    });
    CLogCapture log;
    CBoxes boxes;
    CDebuggedHost host;
    host.files[kPath] = kTestScript;
    // Hands the game's end of the pair to the transport, so this finder can serve one search only.
    host.finder = [fd = sockets[0]] { return std::make_unique<plat::CSocketDebugTransport>(fd, 100); };
    {
      // The inner scope destroys the manager before the join, so the game's side is finished by
      // the time the client thread is waited for.
      CScriptManager manager(host);
      ASSERT_TRUE(manager.Create(nullptr));
      const int handle = NewScriptHandle();
      ASSERT_TRUE(manager.CreateScript(nullptr, handle, kPath));
      manager.ScriptUpdate(handle, 10);
      EXPECT_FALSE(manager.GetDebugServer()->IsConnected()) << c.why;
      ScriptValue count;
      manager.GetValueWithName("count", count);
      // Reached only if the script left its breakpoint without a Continue, as this client never
      // sends one.
      EXPECT_EQ(count.number, 22.0f) << c.why << ": the update ran to its end";
      EXPECT_EQ(boxes.texts, std::vector<std::string>{"Lua Debugger client connection lost."}) << c.why;
    }
    client.join();
  }
}

}  // namespace
