/*
 * Tests how script_binding::Bind turns C++ functions into script functions. SetUp registers a
 * table of small probes; the Take probes write what they received to g_seen, and Try runs one
 * script call in protected mode and returns either g_seen or the error text. Conversions and
 * refusals can therefore both be checked by comparing one string. g_seen is shared by the whole
 * file, so Try resets it before each call.
 */
#include "script/ScriptBinding.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <iterator>
#include <stdexcept>
#include <string>

#include "FakeScriptHost.h"

namespace {

std::string g_seen;

// Made-up addresses: the probes only compare these pointers and must not read through them.
CItem* const kItem = reinterpret_cast<CItem*>(0x1000);
CScript* const kScript = reinterpret_cast<CScript*>(0x2000);

void TakeNumber(int v) { g_seen = std::to_string(v); }
void TakeByte(uint8_t v) { g_seen = std::to_string(v); }
void TakeFloat(float v) { g_seen = std::to_string(v); }
void TakeString(const char* v) { g_seen = v != nullptr ? v : "(null)"; }
void TakeUserdata(void* v) { g_seen = v == kItem ? "item" : v == nullptr ? "(null)" : "other"; }
void TakeBool(bool v) { g_seen = v ? "true" : "false"; }
void TakeItem(CItem* v) { g_seen = v == kItem ? "item" : v == nullptr ? "(null)" : "other"; }
CItem* MakeItem() { return kItem; }
CScript* MakeScript() { return kScript; }
CItem* MakeNothing() { return nullptr; }
// The manager takes up no script argument: the script writes Count('x') and the binding supplies
// the manager itself.
int Count(CScriptManager& manager, const char* text) {
  g_seen = text != nullptr ? text : "(null)";
  return manager.GetState() != nullptr ? 7 : 0;
}
void SaveNow() { g_seen = "now"; }
int Throw() { throw std::runtime_error("disk gone"); }
void SaveGiven(const char*, const char*, const char*, const char*, CQuaternion*, C3DVector*, float fov) {
  g_seen = "given " + std::to_string(static_cast<int>(fov));
}

// One entry can hold several functions. Save tries SaveNow, then SaveGiven, then SaveNow again, so
// a call that fits none of them reports the error of SaveNow, the last one.
const ScriptBindingEntry kTestBindings[] = {
    {"TakeNumber", &script_binding::Bind<&TakeNumber>},
    {"TakeByte", &script_binding::Bind<&TakeByte>},
    {"TakeFloat", &script_binding::Bind<&TakeFloat>},
    {"TakeString", &script_binding::Bind<&TakeString>},
    {"TakeUserdata", &script_binding::Bind<&TakeUserdata>},
    {"TakeBool", &script_binding::Bind<&TakeBool>},
    {"TakeItem", &script_binding::Bind<&TakeItem>},
    {"MakeItem", &script_binding::Bind<&MakeItem>},
    {"MakeScript", &script_binding::Bind<&MakeScript>},
    {"MakeNothing", &script_binding::Bind<&MakeNothing>},
    {"Count", &script_binding::Bind<&Count>},
    {"Save", &script_binding::Bind<&SaveNow, &SaveGiven, &SaveNow>},
    {"Throw", &script_binding::Bind<&Throw>},
};

class ScriptBindingTest : public ScriptManagerFixture, public ::testing::Test {
 protected:
  // The scripts' language has no boolean of its own; the engine's values may
  // be 5.1 booleans all the same.
  void SetUp() override {
    lua_State* L = manager.GetState();
    RegisterScriptBindings(L, manager, kTestBindings, std::size(kTestBindings));
    // lua_setglobal pops the pushed value, so the stack is level again after each pair.
    lua_pushboolean(L, 1);
    lua_setglobal(L, "BOOL_TRUE");
    lua_pushboolean(L, 0);
    lua_setglobal(L, "BOOL_FALSE");
  }

  // Calls `call` in 4.0's protected mode: what the routine saw, or the error text.
  std::string Try(const std::string& call) {
    // If the script succeeds without reaching a probe that writes g_seen, this text comes back
    // instead of the value left by an earlier call.
    g_seen = "(not called)";
    // Mode 'x' makes call return nil on an error instead of stopping the script, and the handler
    // keeps the message. The "return 1" gives a successful call a non-nil result, and clearing
    // message first keeps an old error from showing up again.
    const std::string result = Eval("message = nil local ok = call(function() " + call +
                                    " return 1 end, {}, 'x', function(m) message = m end) r = ok and 'ok' or message");
    // Eval shows strings in single quotes, hence 'ok' with quotes; error texts also come back
    // quoted.
    return result == "'ok'" ? g_seen : result;
  }
};

TEST_F(ScriptBindingTest, ArgumentKindsAcceptAndConvertTheirValues) {
  // A comparison gives 1 or nil in this language, so TakeNumber(1 == 1) sees 1 and TakeString(1 ==
  // 2) a null pointer. An int drops the fraction and stops at its maximum (1e12 gives 2147483647),
  // while a byte wraps: 257 - 256 = 1, and -1 gives 255.
  const struct {
    const char* call;
    const char* seen;
  } cases[] = {
      {"TakeNumber(12)", "12"},
      {"TakeNumber(-3.9)", "-3"},
      {"TakeNumber(1e12)", "2147483647"},
      {"TakeNumber(1 == 1)", "1"},
      {"TakeString(1 == 2)", "(null)"},
      {"TakeItem(1 == 2)", "(null)"},
      {"TakeByte(257)", "1"},
      {"TakeByte(-1)", "255"},
      {"TakeFloat(0.5)", "0.500000"},
      {"TakeString('a')", "a"},
      {"TakeString(nil)", "(null)"},
      {"TakeUserdata(MakeItem())", "item"},
      {"TakeUserdata(nil)", "(null)"},
      {"TakeBool(1)", "true"},
      {"TakeBool(0)", "false"},
      {"TakeBool(nil)", "false"},
      {"TakeBool(1 == 1)", "true"},
      {"TakeBool(1 == 2)", "false"},
      {"TakeBool(BOOL_TRUE)", "true"},
      {"TakeBool(BOOL_FALSE)", "false"},
      {"TakeItem(MakeItem())", "item"},
      {"TakeItem(nil)", "(null)"},
      {"TakeItem(MakeNothing())", "(null)"},
      {"Count('x')", "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(Try(c.call), c.seen) << c.call;
}

TEST_F(ScriptBindingTest, WrongArgumentsRaiseTheFunctionsErrorWithoutCallingIt) {
  const struct {
    const char* call;
    const char* argument;  // the expected "argument #n is 'x'; 'y' expected" part
  } cases[] = {
      {"TakeNumber('12')", "#1 is 'string'; 'number' expected"},
      {"TakeNumber(nil)", "#1 is 'nil'; 'number' expected"},
      {"TakeNumber(BOOL_FALSE)", "#1 is 'boolean'; 'number' expected"},
      {"TakeNumber()", "#1 is 'no value'; 'number' expected"},
      {"TakeNumber(1, 2)", "#2 is 'number'; 'no value' expected"},
      {"TakeString(12)", "#1 is 'number'; 'string' expected"},
      {"TakeString(BOOL_TRUE)", "#1 is 'boolean'; 'string' expected"},
      {"TakeBool('x')", "#1 is 'string'; 'bool' expected"},
      {"TakeUserdata(5)", "#1 is 'number'; 'userdata' expected"},
      {"TakeItem(MakeScript())", "#1 is 'CScript'; 'CItem' expected"},
      {"TakeItem({})", "#1 is 'table'; 'CItem' expected"},
  };
  for (const auto& c : cases) {
    // The name is the text before the first parenthesis: "TakeNumber('12')" gives "TakeNumber".
    const std::string name = std::string(c.call).substr(0, std::string(c.call).find('('));
    const std::string expected =
        "'error in function '" + name + "'.\n     argument " + c.argument + ".\n'";
    EXPECT_EQ(Try(c.call), expected) << c.call;
  }
}

TEST_F(ScriptBindingTest, ArgumentErrorsAreLoggedAndStopTheScript) {
  // Runs without protection, so the error ends the chunk before "after" is assigned, and the
  // global stays nil.
  manager.DoString("TakeNumber('1') after = 1");
  EXPECT_TRUE(CLogCapture::Contains("\n/** LUA ERROR\n"));
  EXPECT_TRUE(CLogCapture::Contains("error in function 'TakeNumber'.\n     argument #1 is 'string'; 'number' expected."));
  EXPECT_EQ(Eval("r = after"), "nil");
}

TEST_F(ScriptBindingTest, OneObjectIsOneValue) {
  // Pushing the same pointer twice has to give values that compare equal, and a null pointer has
  // to arrive as plain nil.
  EXPECT_EQ(Eval("r = MakeItem() == MakeItem()"), "1");
  EXPECT_EQ(Eval("r = MakeItem() == MakeScript()"), "nil");
  EXPECT_EQ(Eval("r = MakeNothing()"), "nil");
}

TEST_F(ScriptBindingTest, ANameRegisteredSeveralTimesTriesEachAndFailsAsTheLast) {
  EXPECT_EQ(Try("Save()"), "now");
  // SaveNow refuses the seven arguments, so the second candidate takes them; its two nil arguments
  // stand for null object pointers.
  EXPECT_EQ(Try("Save('f', 'l', 'd', 's', nil, nil, 60)"), "given 60");
  EXPECT_EQ(Try("Save('f')"), "'error in function 'Save'.\n     argument #1 is 'string'; 'no value' expected.\n'");
}

TEST_F(ScriptBindingTest, AnEngineExceptionBecomesAScriptError) {
  // The exception's what() text takes the place of the argument line. The next Eval shows that the
  // interpreter still works afterwards.
  EXPECT_EQ(Try("Throw()"), "'error in function 'Throw'.\n     disk gone\n'");
  EXPECT_EQ(Eval("r = 1 + 1"), "2");
}

TEST_F(ScriptBindingTest, UnregisteringSetsEveryNameToNil) {
  // With a number in place of the function, the name still has to be nil after unregistering.
  manager.DoString("TakeNumber = 5");
  UnregisterScriptBindings(manager.GetState(), kTestBindings, std::size(kTestBindings));
  for (const auto& entry : kTestBindings) {
    EXPECT_EQ(Eval(std::string("r = type(") + entry.name + ")"), "'nil'") << entry.name;
  }
}

}  // namespace
