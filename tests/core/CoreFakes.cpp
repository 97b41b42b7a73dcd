/*
 * Keeps the call record, the captured log and the register of live levels in function-local
 * statics, and sets up and takes down the core around each test. The fakes append to the shared
 * record while the core drives them, and SetUp empties it so that a test starts with no calls.
 * SetUp installs the loader and the factories before it makes the core; TearDown lets the core go
 * first, then checks the register.
 */
#include "CoreFakes.h"

namespace coretest {

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

std::vector<std::string>& LogLines() {
  static std::vector<std::string> lines;
  return lines;
}

bool Logged(const std::string& fragment) {
  for (const std::string& line : LogLines()) {
    if (line.find(fragment) != std::string::npos) return true;
  }
  return false;
}

namespace {

void CaptureLog(const char* text) { LogLines().emplace_back(text); }

}  // namespace

FakeLevel::FakeLevel(std::string name, std::string file)
    : decor("decor"), m_name(std::move(name)), m_file(std::move(file)) {
  // The parameter has been moved from by now, so the register copies the member.
  Alive()[this] = m_name;
}

FakeLevel::~FakeLevel() {
  // Recorded before the erase, because Record expects this level to be still listed.
  Record("delete");
  Alive().erase(this);
}

std::map<const CLevel*, std::string>& FakeLevel::Alive() {
  static std::map<const CLevel*, std::string> alive;
  return alive;
}

void FakeLevel::Record(const std::string& what) {
  // A call on a deleted level is a fault of the core under test.
  EXPECT_TRUE(Alive().count(this) != 0) << what << " on a deleted level";
  Calls().push_back(m_name + ":" + what);
}

// "a.lvl" gives the name "a"; a file without ".lvl" fails with both outputs untouched and no call
// recorded.
bool LoadFakeLevel(const std::string& file, std::string& name, CLevel*& level) {
  const size_t dot = file.find(".lvl");
  if (dot == std::string::npos) return false;
  name = file.substr(0, dot);
  Calls().push_back("load " + name);
  level = new FakeLevel(name, file);
  return true;
}

void CoreTest::SetUp() {
  m_testFolder = std::make_unique<TestFolder>("core");
  m_folder = m_testFolder->Path();
  plat::SetExecutableDirForTests(m_folder);
  Calls().clear();
  LogLines().clear();
  m_previousSink = plat::SetDebugSink(CaptureLog);
  CLog::SetEnabled(true);
  CLog::Open(nullptr, false, true);
  CLevel::SetLoader(LoadFakeLevel);
  CVideoItem::SetFactory(FakeVideoItem::Make);
  CSprItem::SetFactory(FakeSprItem::Make);
  FakeVideoItem::s_openResult = true;
  FakeSprItem::s_made = 0;
  MakeCore();
}

void CoreTest::TearDown() {
  CCore::SetInstance(nullptr);
  m_core = nullptr;
  EXPECT_TRUE(FakeLevel::Alive().empty()) << "levels left undeleted";
  // A level left over here would otherwise fail the same check in the next test.
  FakeLevel::Alive().clear();
  CLevel::SetLoader(nullptr);
  CVideoItem::SetFactory(nullptr);
  CSprItem::SetFactory(nullptr);
  CLog::SetEnabled(false);
  plat::SetDebugSink(m_previousSink);
  plat::SetExecutableDirForTests({});
  m_testFolder.reset();
}

void CoreTest::WriteConfig(const std::string& text) {
  std::ofstream(m_folder / "config.ini") << text;
}

TestCore& CoreTest::MakeCore() {
  m_core = new TestCore;
  CCore::SetInstance(m_core);
  // The core's log flag follows LOG; tests keep the log on to read it.
  CLog::SetEnabled(true);
  return *m_core;
}

void CoreTest::RunFrame() {
  m_core->RunCommands();
  if (m_core->IsVideoPlaying()) return;
  if (m_core->MainLoop() == 1) return;
  m_core->ZoneGotoStep();
}

}  // namespace coretest
