/*
 * Checks how a single script behaves behind the manager: how its table name comes from its file
 * name, which files are refused, and what its handlers receive and answer. Load stores a source
 * and creates a script from it, the manager forwards calls to that script by handle, and the
 * handlers leave their findings in the global r for Eval to read. The last tests cover the end of
 * a script, including one that destroys itself while its own Update is running.
 */
#include "script/Script.h"

#include <gtest/gtest.h>

#include <iterator>

#include "FakeScriptHost.h"
#include "script/ScriptBinding.h"

namespace {

// What an engine routine that ends the calling script's owner does.
int DestroyScriptOf(CScriptManager& manager, int handle) { return manager.DestroyScript(handle) ? 0 : -1; }
// Lets a Lua script call DestroyScriptOf. The script passes the handle alone; the manager argument
// is supplied by the binding, from the manager given to RegisterScriptBindings.
const ScriptBindingEntry kDestroyBinding[] = {{"DestroyScriptOf", &script_binding::Bind<&DestroyScriptOf>}};

class ScriptTest : public ScriptManagerFixture, public ::testing::Test {};

// The name is what stands between the last backslash and the extension: "A\B\MENU.SCP" gives MENU.
// The sources are empty, so the name comes from the path and not from a table the file created.
TEST_F(ScriptTest, TableIsNamedAfterTheFileWithoutFolderAndExtension) {
  const struct {
    const char* file;
    const char* table;
  } cases[] = {{"SCP\\GLOBAL.SCP", "GLOBAL"}, {"X.SCP", "X"}, {"A\\B\\MENU.SCP", "MENU"}};
  for (const auto& c : cases) {
    const int handle = Load(c.file, "");
    ASSERT_NE(handle, -1) << c.file;
    EXPECT_EQ(manager.GetScript(handle)->GetTableName(), c.table);
  }
}

// Loading a script also runs it, so an error raised while the file runs is refused just like a
// syntax error.
TEST_F(ScriptTest, NamesThatCannotNameATableOrFilesThatFailAreRefused) {
  EXPECT_EQ(Load(".SCP", "T = {}"), -1) << "no table name";
  EXPECT_EQ(Load("BAD.SCP", "BAD = {"), -1) << "syntax error";
  EXPECT_EQ(Load("RUN.SCP", "error('boom')"), -1) << "run-time error";
  EXPECT_FALSE(manager.CreateScript(nullptr, NewScriptHandle(), "MISSING.SCP"));
  EXPECT_TRUE(CLogCapture::Contains("/** LUA ERROR"));
  EXPECT_TRUE(CLogCapture::Contains("Erreur ( CScriptManager \\ CreateScript ) : Erreur de chargement du script 'MISSING.SCP' !"));
}

// The host has the file under its upper-case name, so the load succeeds because the path is
// changed before the lookup. GetPath gives the changed form.
TEST_F(ScriptTest, LowerCaseFileNamesAreLoadedUpperCased) {
  host.files["SCP\\LOWER.SCP"] = "LOWER = {}";
  const int handle = NewScriptHandle();
  ASSERT_TRUE(manager.CreateScript(nullptr, handle, "scp\\lower.scp"));
  EXPECT_EQ(manager.GetScript(handle)->GetPath(), "SCP\\LOWER.SCP");
}

// The handler itself tests OBJ.this, so the field has to be set before Initialize is called. The
// true it stores in r reads as 1.
TEST_F(ScriptTest, InitializeGivesTheTableItsThisAndRunsInitialize) {
  const int handle = Load("OBJ.SCP", "OBJ = {} function OBJ.Initialize() r = (OBJ.this ~= nil) end");
  ASSERT_TRUE(manager.InitializeScript(handle));
  EXPECT_EQ(Eval(""), "1");
}

// A file that creates no table still loads, and so does a table without Initialize; the failure
// shows up when InitializeScript is called.
TEST_F(ScriptTest, InitializeFailsWithoutTableOrFunction) {
  const int noTable = Load("NOTABLE.SCP", "");
  EXPECT_FALSE(manager.InitializeScript(noTable));
  EXPECT_TRUE(CLogCapture::Contains("Erreur ( CScript \\ Destroy ) : L'execution d'une fonction du script NOTABLE"));
  const int noFunction = Load("NOFUNC.SCP", "NOFUNC = {}");
  EXPECT_FALSE(manager.InitializeScript(noFunction));
}

// What each notification answers for each way the script can respond.
TEST_F(ScriptTest, NotificationResultsFollowTheirColumns) {
  struct Case {
    const char* body;  // the handler's body, or null for no handler
    bool update, zone, action;
    const char* why;
  };
  // The answers part where the script gives no number: for Update and the zone click nothing
  // returned means false, for the action it means true. A script error turns this round, with
  // true, true and false. A returned number decides alike for all three, so '0', which reads as 0,
  // is false everywhere.
  const Case cases[] = {
      {nullptr, true, true, true, "no handler at all (Update: not a function)"},
      {"return 1", true, true, true, "a true number"},
      {"return 0", false, false, false, "zero"},
      {"", false, false, true, "nothing returned"},
      {"return 'text'", false, false, true, "a string that is no number"},
      {"return '0'", false, false, false, "a string that reads as 0"},
      {"return 1 == 1", true, true, true, "a 5.1 true reads as 1"},
      {"return 1 == 2", false, false, true, "a 5.1 false reads as nil"},
      {"error('x')", true, true, false, "a script error"},
  };
  for (const auto& c : cases) {
    // The new table replaces the one from the previous round, so handlers of an earlier case do
    // not linger under the name S.
    std::string source = "S = {}\n";
    if (c.body != nullptr) {
      for (const char* name : {"Update", "ZoneClicNotify", "ActionNotify"}) {
        source += std::string("function S.") + name + "() " + c.body + " end\n";
      }
    }
    const int handle = Load("S.SCP", source);
    ASSERT_NE(handle, -1);
    EXPECT_EQ(manager.ScriptUpdate(handle, 10), c.update) << c.why;
    EXPECT_EQ(manager.ZoneClicNotifyScript(handle, "zone", true, false), c.zone) << c.why;
    EXPECT_EQ(manager.ActionNotifyScript(handle, "item", "Clic", nullptr, 0), c.action) << c.why;
    manager.DestroyScript(handle);
  }
}

TEST_F(ScriptTest, NotificationsPassTheirArgumentsAs40Values) {
  const int handle = Load("N.SCP", R"(
N = {}
function N.ActionNotify(item, event, data, value) r = item .. event .. value end
function N.SoundNotify(name, a, b, channel) r = name .. a .. b .. channel end
function N.SpriteAnimNotify(item, anim, a, b, c) r = item .. anim .. a .. b .. c end
function N.SpriteNotify(name, a, b) r = name .. a .. b end
function N.WidgetNotify(widget, event, item, text) r = widget .. event .. '[' .. item .. ']' .. text end
)");
  // The value arrives as an unsigned 32-bit number, so -1 reads as 2^32 - 1 = 4294967295. The
  // bools of the other notifications arrive as 1 and 0, which is how true, false and channel 2
  // become "102".
  manager.ActionNotifyScript(handle, "door", "Clic", nullptr, -1);
  EXPECT_EQ(Eval(""), "'doorClic4294967295'");
  manager.SoundNotifyScript(handle, "snd", true, false, 2);
  EXPECT_EQ(Eval(""), "'snd102'");
  manager.SpriteAnimNotifyScript(handle, "spr", "walk", false, true, true);
  EXPECT_EQ(Eval(""), "'sprwalk011'");
  manager.SpriteNotifyScript(handle, "spr", true, true);
  EXPECT_EQ(Eval(""), "'spr11'");
  // The null item reaches the handler as an empty string; a nil would make the .. operator raise
  // an error.
  manager.WidgetNotifyScript(handle, "w", "Enter", nullptr, "t");
  EXPECT_EQ(Eval(""), "'wEnter[]t'");
}

// Which handlers exist is noted once, at load. WidgetNotify is removed afterwards but still counts
// as present, so the call is tried and logs a missing function; SpriteNotify is added afterwards
// and is passed over.
TEST_F(ScriptTest, PresenceOfHandlersIsTakenWhenTheFileRan) {
  const int handle = Load("P.SCP", "P = {} function P.WidgetNotify() r = 'called' end");
  manager.DoString("P.WidgetNotify = nil function P.SpriteNotify() r = 'late' end");
  CLogCapture::Clear();
  manager.WidgetNotifyScript(handle, "w", "Clic", nullptr, "");
  EXPECT_TRUE(CLogCapture::Contains("Erreur dans CScript::WidgetNotify() : script P, fonction introuvable !"));
  manager.SpriteNotifyScript(handle, "s", true, true);
  EXPECT_EQ(Eval(""), "nil") << "a handler added later is not called";
}

// An error does not switch the handler off: count reaches 2, and "bad 6" in the log comes from the
// second call. Update answers true both times.
TEST_F(ScriptTest, ScriptErrorInUpdateIsLoggedAndTheNextFrameCallsAgain) {
  const int handle = Load("E.SCP", "E = {} count = 0 function E.Update(t) count = count + 1 error('bad ' .. t) end");
  EXPECT_TRUE(manager.ScriptUpdate(handle, 5));
  EXPECT_TRUE(manager.ScriptUpdate(handle, 6));
  EXPECT_EQ(Eval("r = count"), "2");
  const std::string text = CLogCapture::Text();
  EXPECT_NE(text.find("\n/** LUA ERROR\n"), std::string::npos);
  EXPECT_NE(text.find("bad 6"), std::string::npos);
  EXPECT_NE(text.find("Erreur dans CScript::Update() : l'exécution d'une fonction du script E a rencontré une erreur !"),
            std::string::npos);
}

// UnInitializeScript does not mark the script as finished, so DestroyScript runs the handler again
// and n goes from 1 to 2. An UnInitialize handler must therefore bear being called twice.
TEST_F(ScriptTest, DeletingALoadedScriptRunsUnInitializeOnceMore) {
  const int handle = Load("U.SCP", "U = {} n = 0 function U.UnInitialize() n = n + 1 end");
  EXPECT_TRUE(manager.UnInitializeScript(handle));
  EXPECT_TRUE(manager.DestroyScript(handle));
  EXPECT_EQ(Eval("r = n"), "2");
  EXPECT_FALSE(manager.DestroyScript(handle));
  EXPECT_TRUE(CLogCapture::Contains("Erreur ( CScriptManager \\ DestroyScript ) : Script introuvable !"));
}

}  // namespace

namespace {

// The handle stops resolving at once, but the deletion and its UnInitialize wait for
// DispatchEvents, so the running Update can finish and still return its 1. ends stays 0 until that
// dispatch and is 1 after it.
TEST_F(ScriptTest, AScriptDestroyedDuringItsOwnCallIsDeletedAtTheNextDispatch) {
  RegisterScriptBindings(manager.GetState(), manager, kDestroyBinding, std::size(kDestroyBinding));
  const int handle = Load("SELF.SCP", "SELF = {} ends = 0 function SELF.UnInitialize() ends = ends + 1 end "
                                      "function SELF.Update(t) DestroyScriptOf(handle) return 1 end");
  // The handle is known only once the script is loaded, so it is handed over as a global that
  // Update reads when called.
  manager.DoString(("handle = " + std::to_string(handle)).c_str());
  EXPECT_TRUE(manager.ScriptUpdate(handle, 1));
  EXPECT_EQ(manager.GetScript(handle), nullptr);
  EXPECT_EQ(Eval("r = ends"), "0");
  manager.DispatchEvents();
  EXPECT_EQ(Eval("r = ends"), "1");
}

}  // namespace
