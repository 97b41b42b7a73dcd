/*
 * Drives a CScriptManager through its life against a fake host: opening the Lua state with a root
 * script, running that script again, loading game scripts under handles, forwarding notifications,
 * dispatching queued events and exchanging globals. Source text comes from host.files, log text is
 * read back through CLogCapture, and Eval runs Lua code and gives the global r as text, so Eval
 * with an empty string shows what an earlier handler left in r. The calls share one Lua state,
 * which is why many tests end with a small sum or a stack check: a failure must leave the state
 * usable for the next call.
 */
#include "script/ScriptManager.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <functional>

#include "FakeScriptHost.h"
#include "script/Script.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptRun.h"

namespace {

class ScriptManagerTest : public ScriptManagerFixture, public ::testing::Test {};

// The handle counter is not reset by Close or Create, so a handle kept from before the Close does
// not come to name a script loaded afterwards.
TEST_F(ScriptManagerTest, HandlesGrowAcrossCloseAndCreate) {
  const int first = NewScriptHandle();
  manager.Close();
  manager.Create(nullptr);
  const int second = NewScriptHandle();
  EXPECT_EQ(second, first + 1);
}

// The result of Create speaks for the root script, not for the state: a missing, empty or broken
// root file gives false, yet the Lua state is open and usable. A caller must not read false as
// "there is no state".
TEST_F(ScriptManagerTest, RootScriptRunsAtCreateAndItsFailureIsReported) {
  host.files["Scp\\Global.scp"] = "GLOBAL = {} started = 1\n";
  ASSERT_TRUE(manager.Create("Scp\\Global.scp"));
  EXPECT_EQ(Eval("r = started"), "1");

  const struct {
    const char* name;
    const char* source;  // null: no such file
  } failures[] = {{"Scp\\Missing.scp", nullptr}, {"Scp\\Empty.scp", ""}, {"Scp\\Broken.scp", "x = = 1"}};
  for (const auto& f : failures) {
    if (f.source != nullptr) host.files[f.name] = f.source;
    CLogCapture::Clear();
    EXPECT_FALSE(manager.Create(f.name)) << f.name;
    EXPECT_TRUE(CLogCapture::Contains(f.name)) << f.name;
    EXPECT_TRUE(CLogCapture::Contains("Erreur ( CScriptManager \\ Create ) : Création de table de script impossible !"));
    // The state stays open: text runs and scripts load and update.
    EXPECT_EQ(Eval("r = 1 + 1"), "2") << f.name;
    // Getting true from this Update needs the load, the table, the call and the returned number to
    // work, which shows more than the plain sum above.
    const int handle = Load("AFTER.SCP", "AFTER = {} function AFTER.Update() return 1 end");
    EXPECT_TRUE(manager.ScriptUpdate(handle, 0)) << f.name;
  }
}

// ReInit runs the root file in the same state, so globals add up: Create makes runs 1 and ReInit
// makes it 2. Dropping the last byte costs nothing when it is the closing newline, but it shortens
// a file that ends in code.
TEST_F(ScriptManagerTest, ReInitRunsTheRootScriptWithoutItsLastByte) {
  host.files["G.scp"] = "runs = (runs or 0) + 1\n";
  ASSERT_TRUE(manager.Create("G.scp"));
  ASSERT_TRUE(manager.ReInit());
  EXPECT_EQ(Eval("r = runs"), "2") << "globals stay across ReInit";
  host.files["G.scp"] = "runs = 10";  // the last byte cut off leaves "runs = 1"
  ASSERT_TRUE(manager.ReInit());
  EXPECT_EQ(Eval("r = runs"), "1");
  // One byte shorter this is "x = ", still a syntax error, so ReInit fails and names the file in
  // the log.
  host.files["G.scp"] = "x = (";
  EXPECT_FALSE(manager.ReInit());
  EXPECT_TRUE(CLogCapture::Contains("CScriptManager::ReInit() : erreur lors de l'exécution de G.scp"));
}

TEST_F(ScriptManagerTest, AReInitThatFailsKeepsTheStateAndItsScripts) {
  host.files["G.scp"] = "runs = (runs or 0) + 1\n";
  ASSERT_TRUE(manager.Create("G.scp"));
  const int handle = Load("U.SCP", "U = {} function U.Update(t) last = t return 1 end");
  const struct {
    const char* why;
    const char* root;  // null: no such file
  } failures[] = {{"empty root file", ""}, {"missing root file", nullptr}};
  for (const auto& f : failures) {
    if (f.root != nullptr) {
      host.files["G.scp"] = f.root;
    } else {
      host.files.erase("G.scp");
    }
    CLogCapture::Clear();
    EXPECT_FALSE(manager.ReInit()) << f.why;
    // The log text is checked for the empty file alone; for the missing file the false result is
    // what counts.
    if (f.root != nullptr) {
      EXPECT_TRUE(CLogCapture::Contains("CScriptManager::ReInit() : erreur lors de l'exécution de G.scp")) << f.why;
    }
    EXPECT_TRUE(manager.ScriptUpdate(handle, 7)) << f.why;
    // last is 7 from the update just above and runs is still 1 from Create, so the sum is 8. A
    // root script run once more would give 9, and a fresh state would have no runs to add.
    EXPECT_EQ(Eval("r = last + runs"), "8") << f.why << ": the first run's globals stay";
  }
  // There is no default for runs here, so the line works because the global survived both
  // failures: 1 + 1 is 2.
  host.files["G.scp"] = "runs = runs + 1\n";
  EXPECT_TRUE(manager.ReInit()) << "a mended root file runs again";
  EXPECT_EQ(Eval("r = runs"), "2");
}

// A refused CreateScript leaves the first script in place, so table A and not B is still found
// under the handle. After the Close a new handle is used, which leaves the closed state as the
// reason for the refusal.
TEST_F(ScriptManagerTest, CreateScriptRefusesATakenHandleAndAClosedState) {
  const int handle = Load("A.SCP", "A = {} A.v = 1");
  host.files["B.SCP"] = "B = {}";
  EXPECT_FALSE(manager.CreateScript(nullptr, handle, "B.SCP"));
  EXPECT_TRUE(CLogCapture::Contains("Handle de script déja utilisé !"));
  EXPECT_EQ(manager.GetScript(handle)->GetTableName(), "A");
  manager.Close();
  EXPECT_FALSE(manager.CreateScript(nullptr, NewScriptHandle(), "B.SCP"));
  EXPECT_TRUE(CLogCapture::Contains("Erreur ( CScriptManager \\ CreateScript ) : Erreur objet LUA non ouvert !"));
}

TEST_F(ScriptManagerTest, ForwardersToAMissingHandleLogAndFail) {
  EXPECT_FALSE(manager.ScriptUpdate(9999, 0));
  EXPECT_FALSE(manager.ActionNotifyScript(9999, "i", "e", nullptr, 0));
  // This forwarder gives no result to test, so its log line is the sign that the handle was not
  // found.
  manager.SoundNotifyScript(9999, "s", true, true, 0);
  EXPECT_TRUE(CLogCapture::Contains("Erreur ( CScriptManager \\ ScriptUpdate ) : Script introuvable !"));
  EXPECT_TRUE(CLogCapture::Contains("Erreur ( CScriptManager \\ ActionNotifyScript ) : Script introuvable !"));
  EXPECT_TRUE(CLogCapture::Contains("Erreur ( CScriptManager \\ SoundNotifyScript ) : Script introuvable !"));
}

// Events are delivered in the order they were added, and one added during delivery joins the end
// of the same dispatch. Three events are queued; the hook adds "late" while "button" is being
// delivered, so "late" comes fourth, and the queue is empty when DispatchEvents returns.
TEST_F(ScriptManagerTest, DispatchDeliversToTheCoreThenTheScriptIncludingEventsPostedMeanwhile) {
  const int handle = Load("D.SCP", "D = {} r = '' function D.ActionNotify(item, event, data, value) r = r .. item .. event .. value .. ';' end");
  // The core's hook posts a follow-up event the first time it sees "Clic".
  host.onEvent.push_back([&](const ScriptEvent& event) {
    // Without the test of the name each follow-up would post another one and the dispatch would
    // not end.
    if (event.eventName == "Clic") manager.AddEvent(handle, "late", "Goto", nullptr, 2);
  });
  manager.AddEvent(handle, "button", "Clic", nullptr, 0);
  manager.AddEvent(-1, "zone", "SetCursor", nullptr, 3);
  manager.AddEvent(handle, "zone", "SetCursor", nullptr, 4);
  manager.DispatchEvents();
  ASSERT_EQ(host.events.size(), 4u);
  EXPECT_EQ(host.events[3].itemName, "late");
  EXPECT_EQ(Eval(""), "'buttonClic0;zoneSetCursor4;lateGoto2;'") << "handle -1 reaches only the core";
  EXPECT_EQ(manager.GetEventCount(), 0u);
}

// The format string has a letter per argument: d for a double, i for an int, s for a text, while x
// takes no argument. The number the function returns becomes the answer, with 0 as false: "dis"
// with 1.5, 2 and "abc" gives 1.5 + 2 + 3 = 6.5, so true. With a handle the function is looked up
// in the script's table, without one among the globals.
TEST_F(ScriptManagerTest, NotifyCallsTableAndGlobalFunctions) {
  const int handle = Load("T.SCP", "T = {} function T.Sum(a, b, c) return a + b + strlen(c) end function T.Fail() error('no') end");
  manager.DoString("function Twice(x) return x * 2 end function Equal(a, b) return a == b end");
  EXPECT_TRUE(manager.Notify(handle, "Sum", "dis", 1.5, 2, "abc"));
  EXPECT_FALSE(manager.Notify(handle, "Sum", "dxis", -3.0, 0, "abc")) << "x is skipped: -3 + 0 + 3 is 0";
  EXPECT_FALSE(manager.Notify(handle, "Absent", ""));
  EXPECT_TRUE(manager.Notify("Twice", "i", 4));
  EXPECT_TRUE(manager.Notify("Equal", "ii", 4, 4)) << "a 5.1 true reads as 1";
  EXPECT_FALSE(manager.Notify("Equal", "ii", 4, 5));
  // A script error answers false just as a result of 0 does, so the log line is what tells the two
  // apart.
  EXPECT_FALSE(manager.Notify(handle, "Fail", ""));
  EXPECT_TRUE(CLogCapture::Contains(
      "Erreur dans CScriptManager::Notify() : l'exécution d'une fonction du script T a rencontré une erreur !"));
  EXPECT_TRUE(manager.Notify("Twice", "i", 1)) << "the state stays usable";
}

TEST_F(ScriptManagerTest, ScriptErrorsOfEveryKindLeaveTheStateUsable) {
  // The first chunk adds 1 after the inner call returns, so it is no tail call and the Lua stack
  // really grows. The second recurses through call, which nests C calls until their own limit is
  // met.
  const char* const failures[] = {
      "local function f(n) return f(n + 1) + 1 end f(1)",       // Lua stack overflow
      "local function f() return call(f, {}, 'x') end f() error('end')",  // C stack overflow
      "error({})",                                              // a message that is no text
      "_ERRORMESSAGE = function() error('again') end error('x')",
      "x = = 1",                                                // syntax
      "GetTime(1)",                                             // a binding's argument check
  };
  for (const char* code : failures) {
    CLogCapture::Clear();
    EXPECT_NE(manager.DoString(code), 0) << code;
    EXPECT_TRUE(CLogCapture::Contains("\n/** LUA ERROR\n")) << code;
    // Values left behind by an error path would pile up in the shared state, so the stack must be
    // empty again after each failure.
    EXPECT_EQ(lua_gettop(manager.GetState()), 0) << code;
    EXPECT_EQ(Eval("r = 1 + 1"), "2") << code;
  }
}

// For an error with no protected call around it Lua calls the panic function, and ends the process
// if that function returns. Leaving it by a C++ exception is what keeps the process alive.
TEST_F(ScriptManagerTest, AnErrorOutsideAnyProtectedCallIsLoggedAndThrownInsteadOfEndingTheProcess) {
  lua_State* L = manager.GetState();
  // Gives the panic path something to clear: the empty stack checked below shows that values
  // pushed before the error are dropped too.
  lua_pushnumber(L, 1);
  EXPECT_THROW(luaL_error(L, "raised by the %s", "engine"), CScriptPanic);
  EXPECT_TRUE(CLogCapture::Contains("\n/** LUA ERROR\n"));
  EXPECT_TRUE(CLogCapture::Contains("raised by the engine"));
  EXPECT_EQ(lua_gettop(L), 0);
  EXPECT_EQ(Eval("r = 1 + 1"), "2");
}

// Wraps the state's allocator: while `failing` is set every request for more
// memory fails, inside protected calls and outside them (the engine's own
// pushes).
class CFailingAllocator {
 public:
  // Keeps the state's allocator and its data pointer before taking their place. Lua holds the
  // address of this object from then on, so the object must stay where it is, hence the deleted
  // copies.
  explicit CFailingAllocator(lua_State* L) : m_state(L) {
    m_original = lua_getallocf(L, &m_originalData);
    lua_setallocf(L, &CFailingAllocator::Allocate, this);
  }
  // Blocks obtained meanwhile came from the original allocator, so it can simply take over again.
  // The state must still be open at this point.
  ~CFailingAllocator() { lua_setallocf(m_state, m_original, m_originalData); }
  CFailingAllocator(const CFailingAllocator&) = delete;
  CFailingAllocator& operator=(const CFailingAllocator&) = delete;

  bool failing = false;

 private:
  static void* Allocate(void* data, void* block, size_t oldSize, size_t newSize) {
    auto* self = static_cast<CFailingAllocator*>(data);
    // Growth alone is refused, because Lua relies on freeing and shrinking to succeed. A new block
    // has an old size of 0, so asking for one counts as growth.
    if (self->failing && newSize > oldSize) return nullptr;
    return self->m_original(self->m_originalData, block, oldSize, newSize);
  }

  lua_State* m_state;
  lua_Alloc m_original = nullptr;
  void* m_originalData = nullptr;
};

// When memory runs out the notifications answer as they do for a script error: true for Update and
// the zone click, false for the action. The script is loaded before the allocator is wrapped and
// is written to return the other value, so an answer that came from the script would be noticed.
TEST_F(ScriptManagerTest, OutOfMemoryInAnEngineCallGivesItsDefaultAndTheStateGoesOn) {
  const int handle = Load("P.SCP",
                          "P = {} function P.Initialize() end function P.UnInitialize() end "
                          "function P.Update() return 0 end function P.ZoneClicNotify() return 0 end "
                          "function P.ActionNotify() return 1 end function P.SoundNotify() end "
                          "function P.Yes() return 1 end function Yes() return 1 end");
  ASSERT_NE(handle, -1);
  ScriptValue value;
  ScriptValue text;
  // Lua keeps one copy of each string, so a text or name it already holds might need no new memory
  // and the call would succeed. That is why this text and the names below are new to the state.
  text.type = ScriptValue::String;
  text.text = "a text the state has not seen";
  // Each call's answer when it runs out of memory; the script alone would
  // answer the opposite.
  const struct {
    const char* call;
    // Brings the different results down to a bool. SoundNotifyScript has none, so its lambda gives
    // a fixed false and the log and stack checks do the testing; DoString reports success as 0, so
    // it is compared with 0.
    std::function<bool()> run;
    bool expected;
  } calls[] = {
      {"ScriptUpdate", [&] { return manager.ScriptUpdate(handle, 0); }, true},
      {"ZoneClicNotifyScript", [&] { return manager.ZoneClicNotifyScript(handle, "z", true, false); }, true},
      {"ActionNotifyScript", [&] { return manager.ActionNotifyScript(handle, "i", "Clic", nullptr, 0); }, false},
      {"SoundNotifyScript", [&] { return manager.SoundNotifyScript(handle, "s", true, false, 1), false; }, false},
      {"InitializeScript", [&] { return manager.InitializeScript(handle); }, false},
      {"UnInitializeScript", [&] { return manager.UnInitializeScript(handle); }, false},
      {"Notify of a table", [&] { return manager.Notify(handle, "Yes", ""); }, false},
      {"Notify of a global", [&] { return manager.Notify("Yes", ""); }, false},
      {"DoString", [&] { return manager.DoString("r = 1") == 0; }, false},
      {"GetValueWithName", [&] { return manager.GetValueWithName("aNameNotSeenBefore", value); }, false},
      {"SetValueWithName", [&] { return manager.SetValueWithName("anotherNewName", text); }, false},
      {"SetScriptGlobalString", [&] { return SetScriptGlobalString(manager, "aThirdNewName", text.text); }, true},
      {"CreateScript", [&] { return manager.CreateScript(nullptr, NewScriptHandle(), "P.SCP"); }, false},
  };
  CFailingAllocator allocator(manager.GetState());
  for (const auto& c : calls) {
    CLogCapture::Clear();
    allocator.failing = true;
    const bool result = c.run();
    // Memory must be back before the checks, since Eval needs some itself.
    allocator.failing = false;
    EXPECT_EQ(result, c.expected) << c.call;
    EXPECT_TRUE(CLogCapture::Contains("\n/** LUA ERROR\nnot enough memory")) << c.call;
    EXPECT_EQ(lua_gettop(manager.GetState()), 0) << c.call;
    EXPECT_EQ(Eval("r = 1 + 1"), "2") << c.call;
  }
  EXPECT_TRUE(manager.ActionNotifyScript(handle, "i", "Clic", nullptr, 0)) << "the script answers again";
  // The script's UnInitialize cannot run without memory, but the script is still removed and the
  // answer is still true.
  allocator.failing = true;
  EXPECT_TRUE(manager.DestroyScript(handle)) << "its last UnInitialize fails quietly";
  allocator.failing = false;
}

// One ScriptValue serves all the reads, so their order matters: b leaves the type at Number, and
// the read of table t is then seen to change nothing. An absent global differs from a table in
// that it does set the type, to Nil.
TEST_F(ScriptManagerTest, GlobalsReadAndWrittenByName) {
  ScriptValue value;
  manager.DoString("n = 2.5 s = 'txt' t = {} b = (1 == 1)");
  ASSERT_TRUE(manager.GetValueWithName("n", value));
  EXPECT_EQ(value.type, ScriptValue::Number);
  EXPECT_FLOAT_EQ(value.number, 2.5f);
  manager.GetValueWithName("s", value);
  EXPECT_EQ(value.type, ScriptValue::String);
  EXPECT_EQ(value.text, "txt");
  manager.GetValueWithName("b", value);
  EXPECT_EQ(value.type, ScriptValue::Number) << "true reads as 1";
  manager.GetValueWithName("t", value);
  EXPECT_EQ(value.type, ScriptValue::Number) << "a table leaves the value as it was";
  EXPECT_TRUE(CLogCapture::Contains("Type non supporté par cette fonction !"));
  manager.GetValueWithName("absent", value);
  EXPECT_EQ(value.type, ScriptValue::Nil);
  EXPECT_FALSE(manager.GetValueWithName(nullptr, value));

  ScriptValue unsupported;
  // A type without a conversion is logged and the global keeps 'txt', yet the call answers true.
  // So true does not prove that a value was stored.
  unsupported.type = 3;
  EXPECT_TRUE(manager.SetValueWithName("s", unsupported));
  EXPECT_TRUE(CLogCapture::Contains("Type 3 non supporté par cette fonction !"));
  EXPECT_EQ(Eval("r = s"), "'txt'");
  ScriptValue number;
  number.type = ScriptValue::Number;
  number.number = 7;
  manager.SetValueWithName("s", number);
  EXPECT_EQ(Eval("r = s"), "7");
}

TEST_F(ScriptManagerTest, ScriptGlobalAccessorsRead40Values) {
  manager.DoString("one = 1 two = 2 yes = (1 == 1) no = (1 == 2) num = 12 str = 'x' tab = {}");
  bool flag = false;
  const struct {
    const char* name;
    bool expected;
  } bools[] = {{"one", true}, {"two", false}, {"yes", true}, {"no", false}, {"str", false}};
  // flag carries over from one round to the next: "two" has to turn the true left by "one" into
  // false, and "no" does the same after "yes". A number other than 1, such as 2, is therefore
  // written as false and not skipped.
  for (const auto& b : bools) {
    GetScriptGlobalBool(manager, b.name, flag);
    EXPECT_EQ(flag, b.expected) << b.name;
  }
  // Starts at -1 so that the 0 given for a text that is no number differs from an untouched
  // variable.
  float number = -1;
  GetScriptGlobalNumber(manager, "str", number);
  EXPECT_EQ(number, 0.0f);
  std::string text;
  GetScriptGlobalString(manager, "num", text);
  EXPECT_EQ(text, "12");
  // text still holds "12" here, so the empty result shows that a table clears the string.
  GetScriptGlobalString(manager, "tab", text);
  EXPECT_EQ(text, "");
  SetScriptGlobalBool(manager, "flag", true);
  SetScriptGlobalNumber(manager, "value", 1.5f);
  SetScriptGlobalString(manager, "name", "abc");
  // The flag is stored as the number 1, since Lua cannot add a boolean. Addition binds tighter
  // than the .. operator, so this is 1 + 1.5 = 2.5, joined with "abc".
  EXPECT_EQ(Eval("r = flag + value .. name"), "'2.5abc'");
  EXPECT_EQ(lua_gettop(manager.GetState()), 0);
}

}  // namespace
