// The script functions of dialogue lines, questions and the main interface's
// inventory: what each gives without an interface, with arguments of the
// wrong kind and with names nobody bears, and the line that ends at once.
#include <gtest/gtest.h>

#include <string>

#include "InterfaceFixture.h"

namespace widgettest {
namespace {

using DialogueScriptApi = InterfaceFixture;

// Each call, its result without a current (or main) interface, and the
// function its log line names.
struct Refusal {
  // Lua text for Eval. It has to assign the global `r`, because Eval reads nothing else back.
  const char* call;
  // The answer in Eval's text form, so the number -1 is compared as the string "-1".
  const char* result;
  const char* function;
};

// No row calls SetInterface first, so each function has to refuse by itself. Eval sets `r` to nil
// before the call, which keeps a returned -1 apart from a call that raised an error and returned
// nothing.
TEST_F(DialogueScriptApi, WithoutTheInterfaceEachFunctionFailsAndSaysWhy) {
  const Refusal refusals[] = {
      {"r = PlayDialog('Line', 0, 40, 255, 255, 255)", "-1", "PlayDialog"},
      {"r = PlayMultipleChoiceDialog('Q', 0, 1, 2, 3, -1, 255, 255, 255, 0, 0, 0)", "-1",
       "PlayMultipleChoiceDialog"},
      {"r = StopDialog()", "-1", "StopDialog"},
      {"r = AddInventoryItem('Key')", "-1", "AddInventoryItem"},
      {"r = SupInventoryItem('Key')", "-1", "SupInventoryItem"},
      {"r = IsItemInInventory('Key')", "-1", "IsItemInInventory"},
      {"r = SetDraggedItem('Key')", "-1", "SetDraggedItem"},
  };
  for (const Refusal& refusal : refusals) {
    // Emptied for each row, so that a message left by an earlier function cannot satisfy the
    // check.
    CLogCapture::Clear();
    EXPECT_EQ(Eval(refusal.call), refusal.result) << refusal.call;
    EXPECT_TRUE(log.Contains(std::string("Erreur ( CScriptFunction \\ ") + refusal.function + " )"))
        << refusal.call << ": " << log.Text();
  }
}

TEST_F(DialogueScriptApi, ArgumentsOfTheWrongKindCallNothing) {
  // The core is lent a plain pointer while the fixture keeps ownership. It is set back to null at
  // the end, before TearDown destroys the interface.
  core->SetInterface(iface.get());
  const char* const calls[] = {
      "r = PlayDialog('Line', 'loud', 40, 255, 255, 255)",
      "r = PlayDialog('Line', 0, 40, 255, 255)",
      "r = PlayMultipleChoiceDialog('Q', 0, 1, 2, 3, {}, 255, 255, 255, 0, 0, 0)",
      "r = StopDialog(1)",
      "r = AddInventoryItem(12)",
      "r = IsItemInInventory({})",
  };
  for (const char* call : calls) {
    CLogCapture::Clear();
    // The failed call never reaches its assignment, so `r` keeps the nil Eval gave it. With an
    // interface present, a refusal of the other sort would read "-1" instead.
    EXPECT_EQ(Eval(call), "nil") << call;
    EXPECT_TRUE(log.Contains("error in function")) << call << ": " << log.Text();
    EXPECT_FALSE(iface->IsDialogPlaying()) << call;
  }
  core->SetInterface(nullptr);
}

TEST_F(DialogueScriptApi, ANegativeLineEndsAtOnceForTheScripts) {
  core->SetInterface(iface.get());
  // HEARD starts empty here, so the single entry "-5;" proves exactly one sound notification.
  core->GetScriptManager()->DoString("HEARD = ''");
  EXPECT_EQ(Eval("r = PlayDialog('Line', 0, -5, 255, 255, 255)"), "0");
  EXPECT_EQ(Eval("r = HEARD"), "'-5;'") << "once: the sound manager's script is the interface's";
  EXPECT_FALSE(iface->IsDialogPlaying()) << "no line plays";
  core->SetInterface(nullptr);
}

TEST_F(DialogueScriptApi, TheInventoryTakesScriptItemsByName) {
  core->SetInterface(iface.get());
  // Ownership passes to the core and `iface` becomes null, so the fixture's TearDown has nothing
  // left to destroy. From here the test reaches the interface through `main`.
  core->SetMainInterface(iface.release());
  CInterface* main = core->GetMainInterface();
  core->AddItem(new TestItem("Key", 0.1f, 0.1f));
  EXPECT_EQ(Eval("r = IsItemInInventory('Key')"), "0");
  EXPECT_EQ(Eval("r = AddInventoryItem('Key')"), "0");
  // Added as "Key" and asked for as "key": the lookup ignores case, as does the removal by "KEY"
  // below.
  EXPECT_EQ(Eval("r = IsItemInInventory('key')"), "1");
  CLogCapture::Clear();
  EXPECT_EQ(Eval("r = AddInventoryItem('Ghost')"), "-1");
  EXPECT_TRUE(log.Contains("AddInventoryItem ) : objet inconnu Ghost !")) << log.Text();
  EXPECT_EQ(Eval("r = SupInventoryItem('Ghost')"), "-1");
  EXPECT_TRUE(log.Contains("SupInventoryItem ) : objet absent Ghost !")) << log.Text();
  EXPECT_NE(main->FindItem("Key"), nullptr) << "a refused removal changes nothing";
  EXPECT_EQ(Eval("r = SupInventoryItem('KEY')"), "0");
  EXPECT_EQ(Eval("r = IsItemInInventory('Key')"), "0");
  CLogCapture::Clear();
  // An unknown widget gives an empty string, not nil or -1, so only the log tells the scripts that
  // the name was wrong.
  EXPECT_EQ(Eval("r = GetWidgetItem('Nothing')"), "''");
  EXPECT_TRUE(log.Contains("GetWidgetItem ) : widget inconnu Nothing !")) << log.Text();
  core->SetMainInterface(nullptr);
}

}  // namespace
}  // namespace widgettest
