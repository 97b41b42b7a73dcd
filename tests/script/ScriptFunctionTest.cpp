/*
 * Tests the functions that scripts call to reach the engine, by running short Lua chunks and
 * checking both their result and what the fake host recorded. Eval returns the global r as text,
 * with strings in quotes. The host's fields set up the engine's state beforehand, and its config
 * and calls show afterwards which keys were written and which requests arrived, in order.
 */
#include "script/ScriptFunction.h"

#include <gtest/gtest.h>

#include "FakeScriptHost.h"

namespace {

class ScriptFunctionTest : public ScriptManagerFixture, public ::testing::Test {};

TEST_F(ScriptFunctionTest, ConversionsGiveIntegers) {
  // tonumber reads the longest decimal number at the start and cuts it toward zero: ' +7.5e1x'
  // gives 75, '2e' gives 2 and '0x10' stops after the 0. Text without such a start gives 0, and so
  // do 'info' and 'nan', which strtod would take as infinity and not-a-number.
  const struct {
    const char* code;
    const char* value;
  } cases[] = {
      {"r = tonumber('12abc')", "12"},
      {"r = tonumber('-0.9')", "0"},
      {"r = tonumber('-3.9')", "-3"},
      {"r = tonumber('abc')", "0"},
      {"r = tonumber(nil)", "0"},
      {"r = tonumber(' +7.5e1x')", "75"},
      {"r = tonumber('0x10')", "0"},
      {"r = tonumber('info')", "0"},
      {"r = tonumber('nan')", "0"},
      {"r = tonumber('.5e1')", "5"},
      {"r = tonumber('2e')", "2"},
      {"r = tostring(3.9)", "'3'"},
      {"r = tostring(-2.5)", "'-2'"},
      {"r = tostring(-3.9)", "'-3'"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.code), c.value) << c.code;
  // The error stops the chunk before the second assignment, so r keeps its first value.
  EXPECT_EQ(Eval("r = 'kept' r = tonumber(12)"), "'kept'") << "a number is refused";
  EXPECT_TRUE(CLogCapture::Contains("error in function 'tonumber'."));
  EXPECT_EQ(Eval("r = 'kept' r = tostring('x')"), "'kept'");
  EXPECT_TRUE(CLogCapture::Contains("error in function 'tostring'."));
}

TEST_F(ScriptFunctionTest, RandomIsReproducibleAfterASeed) {
  EXPECT_EQ(Eval("r = SeedRandom(5)"), "5");
  // Two draws are joined into one string, so the sequence is compared and not just its first
  // number.
  const std::string first = Eval("r = Random(10) .. ',' .. Random(10)");
  Eval("SeedRandom(5)");
  EXPECT_EQ(Eval("r = Random(10) .. ',' .. Random(10)"), first);
  // A negative seed takes the host's timer value instead, and SeedRandom returns the seed it
  // really used.
  host.timerTime = 123456;
  EXPECT_EQ(Eval("r = SeedRandom(-1)"), "123456");
  EXPECT_EQ(host.randState, 123456u);
  // A fixed start makes the 200 draws below the same on each run.
  host.SeedRand(0);
  // r x (1 / 32767) x n reaches n only for r = 32767.
  for (int i = 0; i < 200; ++i) {
    const int value = std::stoi(Eval("r = Random(3)"));
    EXPECT_GE(value, 0);
    EXPECT_LE(value, 3);
  }
}

TEST_F(ScriptFunctionTest, MemoVarsReadAndWriteTheConfiguration) {
  host.config["OPTION/LOC"] = "FR";
  host.config["OPTION/Empty"] = "";
  host.config["OPTION/Long"] = std::string(300, 'x');
  EXPECT_EQ(Eval("r = GetMemoVar('LOC')"), "'FR'");
  // Setting r to 1 first shows that the nil comes from the call and is no leftover. An empty value
  // counts as a failed read and is logged.
  EXPECT_EQ(Eval("r = 1 r = GetMemoVar('Empty')"), "nil");
  EXPECT_TRUE(CLogCapture::Contains("Empty"));
  EXPECT_TRUE(CLogCapture::Contains("\nErreur ( CScriptFunction \\ GetMemoVar ) : Erreur lecture variable mémo !\n"));
  // The stored 300 characters come back cut to 259.
  EXPECT_EQ(Eval("r = strlen(GetMemoVar('Long'))"), "259");
  EXPECT_EQ(Eval("r = SetMemoVar('nVolume', '80')"), "0");
  EXPECT_EQ(host.config["OPTION/nVolume"], "80");
  EXPECT_EQ(Eval("r = SetSectionMemoVar('INSTALL', 'PATH', 'C:')"), "0");
  EXPECT_EQ(Eval("r = GetSectionMemoVar('INSTALL', 'PATH')"), "'C:'");
  EXPECT_EQ(Eval("r = 1 r = GetSectionMemoVar('INSTALL', 'Missing')"), "nil");
}

TEST_F(ScriptFunctionTest, GfxEngineUpdateWritesTheDisplayKeysAndQueuesTheRebuild) {
  // The first four arguments go to the four keys below in this order, unchanged.
  EXPECT_EQ(Eval("r = GfxEngineUpdate(1, 0, 1, 3, 99)"), "1");
  EXPECT_EQ(host.config["OPTION/bUseHardware"], "1");
  EXPECT_EQ(host.config["OPTION/bUse32BitsSprites"], "0");
  EXPECT_EQ(host.config["OPTION/bUse32BitsScreen"], "1");
  EXPECT_EQ(host.config["OPTION/bScreenResolution"], "3");
  EXPECT_EQ(host.calls.back(), "QueueResetDisplay");
}

TEST_F(ScriptFunctionTest, EngineStateFunctionsReachTheCore) {
  // Larger than the signed 32-bit maximum of 2147483647, so a conversion to int on the way would
  // show; with six significant digits it prints as 4e+09.
  host.gameTime = 4000000000u;
  host.devMode = true;
  host.sequenceRunning = true;
  EXPECT_EQ(Eval("r = GetTime()"), "4e+09");
  EXPECT_EQ(Eval("SetGameVersion(1, 2, 13) r = GetGameVersion()"), "'1.2.13'");
  // Each flag gets its own decimal digit: 1 + 0 * 10 + 1 * 100 = 101.
  EXPECT_EQ(Eval("r = IsDevMode() + IsRenderHardware() * 10 + IsSequenceRunning() * 100"), "101");
  EXPECT_EQ(Eval("r = SendCommand('Echo', 'hi')"), "'hi'");
  EXPECT_EQ(Eval("r = 1 r = SendCommand('Other', 'x')"), "nil");
  EXPECT_EQ(Eval("r = 1 r = SendCommandInterface('Show', 'y')"), "nil");
  // The backslash is escaped once for C++ and once for Lua, so the function receives Scp\a.scp.
  EXPECT_EQ(Eval("r = BuildCmnPath('Scp\\\\a.scp')"), "'D:\\Datas\\CMN\\CMN\\Scp\\a.scp'");
  EXPECT_EQ(Eval("r = IsFileExist('present.txt') .. IsFileExist('absent.txt')"), "'10'");
  Eval("SkipFlips(2) ClearInputEvent() PlaySequence('scp/sequence.rec') ExitGame() CreateColorFilter(1, 2, 3) DestroyColorFilter()");
  EXPECT_EQ(host.skipFlips, 2);
  const std::vector<std::string> expected = {"Command Echo hi", "Command Other x", "InterfaceCommand Show y",
                                             "ClearInputEvent", "PlaySequence scp/sequence.rec", "PostQuitMessage 0"};
  // Compares the whole list, so it also shows that SkipFlips and the two color filter calls record
  // nothing here.
  EXPECT_EQ(host.calls, expected);
}

TEST_F(ScriptFunctionTest, LogWritesTheTextUnformatted) {
  // The percent signs have to come out unchanged, so the text must not be used as a format string.
  Eval("Log('100% %s done')");
  EXPECT_TRUE(CLogCapture::Contains("100% %s done"));
}

TEST_F(ScriptFunctionTest, ExecuteScriptLoadsAndInitializesAScriptWithoutOwner) {
  host.files["SCP\\EXTRA.SCP"] = "EXTRA = {} function EXTRA.Initialize() extra = 1 end";
  // The left operand runs first, so Initialize has set extra to 1 before it is read; the sum of 1
  // means ExecuteScript returned 0.
  EXPECT_EQ(Eval("r = ExecuteScript('Scp\\\\Extra.scp') + extra"), "1");
  EXPECT_EQ(Eval("r = ExecuteScript('Scp\\\\None.scp')"), "-1");
}

TEST_F(ScriptFunctionTest, ReInitGameRunsItsStepsInOrderAndStopsAtAFailure) {
  // Counts how often the root script runs: once in Create and once more in ReInitGame, which makes
  // 2 because the global survives.
  host.files["ROOT.scp"] = "roots = (roots or 0) + 1\n";
  ASSERT_TRUE(manager.Create("ROOT.scp"));
  EXPECT_EQ(Eval("r = ReInitGame()"), "0");
  EXPECT_EQ(Eval("r = roots"), "2");
  const std::vector<std::string> steps = {"RecreateMainInterface", "ClearSaveVariables", "ResetSpwRandomEvents",
                                          "ReInitGame"};
  EXPECT_EQ(host.calls, steps);
  host.calls.clear();
  // Makes the first step fail; the later steps must then be missing from the calls, and the script
  // gets -1.
  host.interfaceRecreated = false;
  EXPECT_EQ(Eval("r = ReInitGame()"), "-1");
  EXPECT_EQ(host.calls, std::vector<std::string>{"RecreateMainInterface"});
}

}  // namespace
