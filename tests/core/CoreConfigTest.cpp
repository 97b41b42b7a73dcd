/*
 * Checks how the core turns config.ini into options, how single values are read and written back,
 * and what happens when the global core is replaced. The keys are read in three stages, by the
 * constructor, by ReadStartOptions and by ReadDisplayOptions, so a case writes the file, makes a
 * new core and then calls the stages it needs. The last tests rely on SetInstance owning the core
 * it is given, and use deletion counts and module destructors to see when the old one goes.
 */
#include <gtest/gtest.h>

#include "CoreFakes.h"
#include "platform/text/CodePage.h"

namespace coretest {
namespace {

using CoreConfigTest = CoreTest;

TEST_F(CoreConfigTest, WithoutConfigFileTheCoreRunsWindowedWithDefaults) {
  // A file left in the folder would make the test check its values instead of the defaults.
  ASSERT_FALSE(std::filesystem::exists(m_folder / "config.ini"));
  Core().ReadStartOptions();
  Core().ReadDisplayOptions();
  EXPECT_FALSE(Core().IsDevMode());
  EXPECT_FALSE(Core().IsFullScreen());
  EXPECT_FALSE(Core().IsDebugger());
  EXPECT_EQ(Core().GetDataRoot(), "");
  EXPECT_FALSE(Core().IsLogEnabled());
  EXPECT_FALSE(Core().IsCenterViewAllowed());
  EXPECT_EQ(Core().GetLanguage(), 0);
  EXPECT_EQ(Core().GetQuality(), 1);
  EXPECT_EQ(Core().GetScreenWidth(), 640);
  EXPECT_EQ(Core().GetScreenHeight(), 480);
  EXPECT_FALSE(Core().IsHighResolution());
  EXPECT_FALSE(Core().UseHardware());
  EXPECT_FALSE(Core().Use32BitsScreen());
  EXPECT_EQ(Core().GetConfigPath(), m_folder / "config.ini");
}

// Flags compared with "1" and integer flags read as atoi would.
TEST_F(CoreConfigTest, OddValuesOfTheConstructorKeys) {
  struct Case {
    const char* value;
    bool devMode;     // DEVMODE equals "1"
    bool fullScreen;  // bFullScreen non-zero
    bool debugger;    // DEBUGGER non-zero
  };
  // The value 01 tells the two readings apart: as text it is not equal to 1, so development mode
  // stays off, while as a number it is 1 and turns the other two flags on. A text without leading
  // digits, such as yes, reads as 0.
  const Case cases[] = {
      {"1", true, true, true},     {"yes", false, false, false}, {"2", false, true, true},
      {"", false, false, false},   {"0", false, false, false},   {"-1", false, true, true},
      {"01", false, true, true},
  };
  for (const Case& c : cases) {
    const std::string v = c.value;
    WriteConfig("[OPTION]\nDEVMODE=" + v + "\nbFullScreen=" + v + "\nDEBUGGER=" + v +
                "\n[INSTALL]\nPATH=/data/game\n");
    // These keys are read while the core is constructed, so the file has to be written before this
    // line.
    TestCore& core = MakeCore();
    EXPECT_EQ(core.IsDevMode(), c.devMode) << "value \"" << v << "\"";
    EXPECT_EQ(core.IsFullScreen(), c.fullScreen) << "value \"" << v << "\"";
    EXPECT_EQ(core.IsDebugger(), c.debugger) << "value \"" << v << "\"";
    // Development mode takes the current folder as data root, else PATH.
    EXPECT_EQ(core.GetDataRoot(),
              c.devMode ? std::filesystem::current_path().string() : std::string("/data/game"));
  }
}

TEST_F(CoreConfigTest, OddValuesOfTheStartAndDisplayKeys) {
  struct Case {
    const char* value;
    bool on;          // keys compared with "1"
    int quality;      // dataset + 1, held within 1..3
    int resolution;   // screen width from bScreenResolution
  };
  // For dataset, 3 gives 3 + 1 = 4, held at 3, and -4 gives -3, held at 1. For the resolution only
  // 1, 2 and 3 choose a wider screen, 800, 1024 or 1280; other values fall back to 640 instead of
  // to the nearest code, so 7 gives 640.
  const Case cases[] = {
      {"1", true, 2, 800},    {"2", false, 3, 1024},  {"3", false, 3, 1280}, {"yes", false, 1, 640},
      {"", false, 1, 640},    {"7", false, 3, 640},   {"-4", false, 1, 640}, {"0", false, 1, 640},
  };
  for (const Case& c : cases) {
    const std::string v = c.value;
    WriteConfig("[OPTION]\nLOG=" + v + "\nbCenterMouse=" + v + "\ndataset=" + v +
                "\nbScreenResolution=" + v + "\nbUseHardware=" + v + "\nbSoftBilinear=" + v +
                "\nbUse32BitsSprites=" + v + "\nbUse32BitsScreen=" + v + "\n");
    TestCore& core = MakeCore();
    core.ReadStartOptions();
    core.ReadDisplayOptions();
    EXPECT_EQ(core.IsLogEnabled(), c.on) << "value \"" << v << "\"";
    // The log switch lives in CLog and not only in the core, so reading the options must set both.
    EXPECT_EQ(CLog::IsEnabled(), c.on) << "value \"" << v << "\"";
    EXPECT_EQ(core.IsCenterViewAllowed(), c.on) << "value \"" << v << "\"";
    EXPECT_EQ(core.IsHardwareAsked(), c.on) << "value \"" << v << "\"";
    EXPECT_FALSE(core.UseHardware()) << "chosen only when the window opens";
    EXPECT_EQ(core.UseSoftBilinear(), c.on) << "value \"" << v << "\"";
    EXPECT_EQ(core.Use32BitsSprites(), c.on) << "value \"" << v << "\"";
    EXPECT_EQ(core.Use32BitsScreen(), c.on) << "value \"" << v << "\"";
    EXPECT_EQ(core.GetQuality(), c.quality) << "value \"" << v << "\"";
    EXPECT_EQ(core.GetScreenWidth(), c.resolution) << "value \"" << v << "\"";
    EXPECT_EQ(core.IsHighResolution(), c.resolution != 640) << "value \"" << v << "\"";
  }
}

TEST_F(CoreConfigTest, LanguageCodesIgnoreCaseAndUnknownOnesKeepTheCodePage) {
  struct Case {
    const char* loc;
    int language, codePage, charSet;
  };
  // The codes are in mixed case on purpose. An unknown or empty code gives language 0 with code
  // page 1252, even directly after HU has set 1250, because a new core is made for the case.
  const Case cases[] = {
      {"FR", 0, 1252, 0}, {"uk", 1, 1252, 0},  {"Us", 2, 1252, 0},   {"RU", 3, 1251, 204},
      {"jp", 4, 932, 128}, {"GE", 5, 1252, 0}, {"IT", 6, 1252, 0},   {"SP", 7, 1252, 0},
      {"HU", 8, 1250, 238}, {"XX", 0, 1252, 0}, {"", 0, 1252, 0},
  };
  for (const Case& c : cases) {
    WriteConfig(std::string("[OPTION]\nLOC=") + c.loc + "\n");
    TestCore& core = MakeCore();
    core.ReadStartOptions();
    EXPECT_EQ(core.GetLanguage(), c.language) << c.loc;
    EXPECT_EQ(core.GetCodePage(), c.codePage) << c.loc;
    EXPECT_EQ(core.GetCharSet(), c.charSet) << c.loc;
    EXPECT_EQ(plat::ProcessCodePage().Number(), c.codePage) << c.loc;
  }
  // The code page belongs to the process, not to the core, so it is put back for the tests that
  // follow.
  plat::SetProcessCodePage(1252);
}

TEST_F(CoreConfigTest, MemoVarsReadAndWriteAnySection) {
  WriteConfig("[OPTION]\nsLoadAndSet=\nMixing=s\n");
  // The text is there to show that a failed read empties the variable. A key that is present
  // without a value counts as a failed read, just like a missing key.
  std::string value = "stale";
  EXPECT_FALSE(Core().GetMemoVar("sLoadAndSet", value));
  EXPECT_EQ(value, "");
  EXPECT_FALSE(Core().GetMemoVar("missing", value));
  EXPECT_TRUE(Core().GetMemoVar("mixing", value));
  EXPECT_EQ(value, "s");

  EXPECT_TRUE(Core().SetMemoVar("bUse32BitsScreen", "1"));
  // The file has no such section yet, so the write must create it. The read below asks for SAVES,
  // which shows that case is ignored in section names as it is in key names.
  EXPECT_TRUE(Core().SetSectionMemoVar("Saves", "nLast", "3"));
  EXPECT_TRUE(Core().GetSectionMemoVar("OPTION", "bUse32BitsScreen", value));
  EXPECT_EQ(value, "1");
  EXPECT_TRUE(Core().GetSectionMemoVar("SAVES", "nLast", value));
  EXPECT_EQ(value, "3");
  EXPECT_TRUE(Core().GetMemoVar("Mixing", value)) << "other keys kept";
}

TEST_F(CoreConfigTest, AFailedWriteIsReported) {
  std::filesystem::create_directory(m_folder / "config.ini");  // cannot be written as a file
  EXPECT_FALSE(Core().SetMemoVar("LOG", "1"));
}

class Counted : public CCore {
 public:
  explicit Counted(int& deleted) : m_deleted(deleted) {}
  ~Counted() override { ++m_deleted; }

 private:
  int& m_deleted;
};

TEST_F(CoreConfigTest, TheAccessorMakesAPlainCoreAndSetInstanceReplacesIt) {
  // With no instance set, the next GetCore() makes a plain core and keeps it, so the second call
  // returns the same one. The fixture's m_core points to a deleted core from here on and is
  // cleared at the end.
  CCore::SetInstance(nullptr);
  CCore* plain = GetCore();
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(GetCore(), plain);

  int deleted = 0;
  auto* first = new Counted(deleted);
  CCore::SetInstance(first);  // the plain core goes
  EXPECT_EQ(GetCore(), first);
  first->SetMainInterface(new FakeInterface("main"));
  // The command never runs, so the module is still in the queue when its core is deleted, and it
  // must be deleted there.
  first->QueueStartPuzzle(new FakeModule("queued"));
  // Deleting the old core without comparing the pointers first would destroy the very core being
  // installed.
  CCore::SetInstance(first);  // the same core again is kept
  EXPECT_EQ(deleted, 0);
  CCore::SetInstance(new Counted(deleted));
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(Calls(), std::vector<std::string>{"queued:delete"}) << "managers and modules go with it";
  m_core = nullptr;
}

// A module that notes which core the accessor gives while it is deleted.
class AccessorWatchingModule : public FakeModule {
 public:
  AccessorWatchingModule(CCore*& seen) : FakeModule("watching"), m_seen(seen) {}
  ~AccessorWatchingModule() override { m_seen = GetCore(); }

 private:
  CCore*& m_seen;
};

TEST_F(CoreConfigTest, WhileSetInstanceDeletesTheOldCoreTheAccessorStillGivesIt) {
  struct Case {
    const char* name;
    bool replacement;
  };
  // Without a replacement there is a second danger: if the instance were cleared before the
  // deletion, GetCore() in the module's destructor would create a new core.
  for (const Case& c : {Case{"a new core", true}, Case{"no core", false}}) {
    SCOPED_TRACE(c.name);
    CCore* const old = &MakeCore();
    // Starts as null, so a destructor that never ran also fails the comparison with the old core.
    CCore* seen = nullptr;
    old->QueueStartPuzzle(new AccessorWatchingModule(seen));
    // Runs the start command, so that the module is deleted as the running one and not as one
    // still queued.
    m_core->RunCommands();
    ASSERT_NE(old->GetRunningModule(), nullptr);

    CCore* next = c.replacement ? new TestCore : nullptr;
    CCore::SetInstance(next);
    // What the old core's modules, items and screens reach while they go
    // must be the core that owned them, not its successor or a new one.
    EXPECT_EQ(seen, old);
    CCore::SetInstance(nullptr);
    m_core = nullptr;
  }
}

}  // namespace
}  // namespace coretest
