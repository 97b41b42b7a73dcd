// Small services: clock, sleep switch, executable folder, the 15-bit
// generator, message boxes and the quit queue.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/MessageBox.h"
#include "platform/system/Messages.h"
#include "platform/system/Random.h"
#include "platform/system/Paths.h"
#include "platform/system/Time.h"

namespace {

// The sleep asked for is sixty seconds and the limit five, so passing shows that the sleep was
// skipped. The switch holds for the whole process and is turned on again for the tests that
// follow.
TEST(TimeTest, ClockNeverGoesBackAndSleepCanBeSwitchedOff) {
  plat::SetSleepEnabled(false);
  const double before = plat::ClockSeconds();
  plat::Sleep(60 * 1000);  // returns at once while sleeping is off
  EXPECT_GE(plat::ClockSeconds(), before);
  EXPECT_LT(plat::ClockSeconds() - before, 5.0);
  plat::SetSleepEnabled(true);
}

// Global so that the replacement clock, a lambda without captures, can read it.
std::atomic<uint32_t> g_fakeMilliseconds{0};

TEST(TimeTest, MillisecondClockCanBeReplacedAndRestored) {
  // Two below 2^32: adding 5 gives 4294967299, and less 4294967296 that is 3.
  g_fakeMilliseconds = 0xFFFFFFFE;
  plat::SetTimeMillisecondsForTests([] { return g_fakeMilliseconds.load(); });
  EXPECT_EQ(plat::TimeMilliseconds(), 0xFFFFFFFEu);
  g_fakeMilliseconds += 5;
  EXPECT_EQ(plat::TimeMilliseconds(), 3u) << "wraps at 2^32";
  plat::SetTimeMillisecondsForTests(nullptr);
  // The real clock is ClockSeconds in milliseconds, wrapped at 2^32. The two are read one after
  // the other, hence the 50 ms of tolerance.
  EXPECT_NEAR(double(plat::TimeMilliseconds()), std::fmod(plat::ClockSeconds() * 1000, 4294967296.0), 50);
}

TEST(TimeTest, ExecutableAndCurrentDirCanBeOverriddenAndRestored) {
  const auto real = plat::ExecutableDir();
  // This test program is itself named platform_tests, so the folder it runs from must hold that
  // name.
  EXPECT_TRUE(std::filesystem::exists(real / "platform_tests"));
  plat::SetExecutableDirForTests("/tmp/somewhere");
  EXPECT_EQ(plat::ExecutableDir(), "/tmp/somewhere");
  // An empty path takes the override away.
  plat::SetExecutableDirForTests({});
  EXPECT_EQ(plat::ExecutableDir(), real);

  EXPECT_EQ(plat::CurrentDir(), std::filesystem::current_path());
  plat::SetCurrentDirForTests("/tmp/elsewhere");
  EXPECT_EQ(plat::CurrentDir(), "/tmp/elsewhere");
  plat::SetCurrentDirForTests({});
}

TEST(RandomTest, FollowsTheClassicRuntimeSequence) {
  plat::CRandom15 random;  // the runtime's start seed is 1
  std::vector<int> values;
  for (int i = 0; i < 5; ++i) values.push_back(random.Next());
  // These numbers fit the well-known step state * 214013 + 2531011, of which bits 16 to 30 are the
  // result: seed 1 gives 2745024, and 2745024 / 65536 is 41. Seed 0 gives 2531011, hence the 38
  // below.
  EXPECT_EQ(values, (std::vector<int>{41, 18467, 6334, 26500, 19169}));
  random.Seed(0);
  EXPECT_EQ(random.Next(), 38);
  random.Seed(0xFFFFFFFFu);  // the state wraps modulo 2^32
  for (int i = 0; i < 1000; ++i) {
    const int value = random.Next();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, plat::CRandom15::kMax);
  }
}

TEST(RandomTest, EachThreadHasItsOwnSequence) {
  plat::SharedRandom().Seed(0);
  int other = -1;
  // The join comes before `other` is read, so the two threads never touch it at the same time.
  std::thread([&] { other = plat::SharedRandom().Next(); }).join();
  EXPECT_EQ(other, 41);  // seed 1, untouched by this thread's seeding
  // Still the first number for seed 0: the draw in the other thread did not move this one on.
  EXPECT_EQ(plat::SharedRandom().Next(), 38);
}

TEST(MessageBoxTest, ScriptedAnswersReceiveTheBox) {
  std::string seen;
  plat::SetMessageBoxResponder([&](std::string_view text, std::string_view caption, plat::MessageButtons buttons) {
    // The caption is put in front though it comes second, so the two passed in the wrong order
    // would show.
    seen = std::string(caption) + ":" + std::string(text);
    return buttons == plat::MessageButtons::RetryCancel ? plat::MessageAnswer::Retry : plat::MessageAnswer::Ok;
  });
  EXPECT_EQ(plat::ShowMessageBox("Insert disc 2", "Game", plat::MessageButtons::RetryCancel), plat::MessageAnswer::Retry);
  EXPECT_EQ(seen, "Game:Insert disc 2");
  // The responder holds a reference to `seen`, so it must be gone before this test returns.
  plat::SetMessageBoxResponder({});
}

// Sets (or, with null, removes) environment variables for one test.
class ScopedEnvironment {
 public:
  // Each old value is copied before the new one is set, because setenv may make the pointer from
  // getenv invalid. A variable that was not set is kept as nullopt, apart from one set to an empty
  // string. Name each variable once: values go back in the order they were saved, so for a name
  // given twice the first new value would stay.
  ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name);
      m_saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
      Set(name, value);
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : m_saved) Set(name.c_str(), value ? value->c_str() : nullptr);
  }

 private:
  static void Set(const char* name, const char* value) {
    if (value != nullptr) {
      // The 1 lets setenv replace a value that is already there.
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// A box is as wide as its longest line: a long data path in the start-up
// error would run off both edges of the screen.
TEST(MessageBoxTest, TheTextIsBrokenIntoLinesThatFitTheScreen) {
  const std::string path = "/home/player/games/a/very/long/folder/name/that/goes/on/and/on/and/on/Datas";
  const std::string sentence = "The game cannot start: the data folder \"" + path + "\" does not exist";
  // The four texts have spaces and slashes to break at, no place to break at all, a break of their
  // own, and no need of one.
  for (const std::string& text : {sentence, std::string(150, 'x'), std::string("one\ntwo"), std::string("short")}) {
    const std::string wrapped = plat::WrapMessageText(text, 40);
    size_t start = 0;
    while (start <= wrapped.size()) {
      // Without a further break find gives npos, and min turns it into the end of the text. After
      // that last line start is size + 1, which ends the loop.
      const size_t end = std::min(wrapped.find('\n', start), wrapped.size());
      EXPECT_LE(end - start, 40u) << "a line of \"" << wrapped << "\"";
      start = end + 1;
    }
    // A break may stand in for a space or be put inside a word, so both are left out before the
    // letters are compared.
    const auto letters = [](std::string line) {
      std::erase_if(line, [](char c) { return c == ' ' || c == '\n'; });
      return line;
    };
    EXPECT_EQ(letters(wrapped), letters(text)) << "only breaks come in: the words stay whole and in order";
  }
  EXPECT_EQ(plat::WrapMessageText("one\ntwo", 40), "one\ntwo") << "the text's own breaks are kept";
  // "aaaa bbbb" is just 9 characters long: a line may fill the width, and the space after it does
  // not count.
  EXPECT_EQ(plat::WrapMessageText("aaaa bbbb cccc", 9), "aaaa bbbb\ncccc") << "a space ending a line becomes the break";
  // The slash stays at the end of its line, the ninth character of "/aaa/bbb/".
  EXPECT_EQ(plat::WrapMessageText("/aaa/bbb/ccc", 9), "/aaa/bbb/\nccc") << "a path breaks after a folder";
  EXPECT_EQ(plat::WrapMessageText("abcdefghij", 4), "abcd\nefgh\nij") << "a word too long for a line is cut";
}

TEST(MessageBoxTest, ReturnTakesTheFirstButtonAndEscapeTheCancelOrTheLoneOk) {
  struct Case {
    plat::MessageButtons buttons;
    plat::MessageAnswer onReturn, onEscape;
  } cases[] = {
      {plat::MessageButtons::Ok, plat::MessageAnswer::Ok, plat::MessageAnswer::Ok},
      {plat::MessageButtons::OkCancel, plat::MessageAnswer::Ok, plat::MessageAnswer::Cancel},
      {plat::MessageButtons::RetryCancel, plat::MessageAnswer::Retry, plat::MessageAnswer::Cancel},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::KeyAnswer(c.buttons, plat::MessageKey::Return), c.onReturn);
    EXPECT_EQ(plat::KeyAnswer(c.buttons, plat::MessageKey::Escape), c.onEscape);
  }
}

TEST(MessageBoxTest, BeforeSdlVideoStartsTheEnvironmentNamesTheWindowSystem) {
  // The environment decides only until SDL's video has started, so a test that starts it has to
  // shut it down again.
  ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  struct Case {
    const char* display;
    const char* wayland;
    const char* driver;
    bool expected;
  };
  // Empty variables count like missing ones, and the drivers "dummy" and "offscreen" outweigh a
  // display that is named.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, false}, {"", "", nullptr, false},       {":0", nullptr, nullptr, true},
      {nullptr, "wayland-0", nullptr, true}, {":0", nullptr, "dummy", false}, {":0", nullptr, "offscreen", false},
      {":0", nullptr, "x11", true},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so the variables are put back before the next case sets its own.
    const ScopedEnvironment environment{{"DISPLAY", c.display}, {"WAYLAND_DISPLAY", c.wayland},
                                        {"SDL_VIDEODRIVER", c.driver}};
    EXPECT_EQ(plat::HasWindowSystem(), c.expected)
        << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-") << " " << (c.driver ? c.driver : "-");
  }
}

TEST(MessageBoxTest, ABoxSdlCannotShowFallsBackToStandardError) {
  // A display that is named but that SDL is not expected to reach: HasWindowSystem goes by the
  // name and says yes, and only showing the box fails.
  const ScopedEnvironment environment{{"DISPLAY", ":97"}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", nullptr}};
  ASSERT_TRUE(plat::HasWindowSystem());
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(plat::ShowMessageBox("Insert disc 1", "Game", plat::MessageButtons::OkCancel), plat::MessageAnswer::Cancel);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Game: Insert disc 1\n");
}

TEST(MessageBoxTest, WithoutAWindowSystemTheAnswerEndsTheWait) {
  const ScopedEnvironment environment{{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(plat::ShowMessageBox("text", "caption", plat::MessageButtons::OkCancel), plat::MessageAnswer::Cancel);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "caption: text\n");
  // A box with a lone Ok has no Cancel to give. Where there is a choice the answer is Cancel,
  // since Retry could have the caller ask again without end.
  EXPECT_EQ(plat::HeadlessAnswer(plat::MessageButtons::Ok), plat::MessageAnswer::Ok);
  EXPECT_EQ(plat::HeadlessAnswer(plat::MessageButtons::RetryCancel), plat::MessageAnswer::Cancel);
}

TEST(MessagesTest, QuitMessagesComeOutInOrderOnce) {
  // The queue outlives a test, so messages left by an earlier one are dropped first.
  plat::ClearMessages();
  EXPECT_EQ(plat::PollMessage(), std::nullopt);
  plat::PostQuitMessage(0);
  plat::PostQuitMessage(3);
  const auto first = plat::PollMessage();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->type, plat::MessageType::Quit);
  EXPECT_EQ(first->param, 0);
  EXPECT_EQ(plat::PollMessage()->param, 3);
  EXPECT_EQ(plat::PollMessage(), std::nullopt);
}

TEST(MessagesTest, WindowSystemQuitBecomesAQuitMessageAndEventsReachTheListener) {
  // Pushed events need SDL's event queue, which this starts without any video.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  plat::ClearMessages();
  std::vector<Uint32> heard;
  plat::SetEventListener([&](const SDL_Event& event) { heard.push_back(event.type); });
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // The poll does both jobs: it takes the event from SDL's queue, shows it to the listener and
  // answers it as a quit message.
  const auto message = plat::PollMessage();
  // Removed before the checks, because a failed ASSERT leaves the test at once and the listener
  // refers to `heard`.
  plat::SetEventListener({});
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->type, plat::MessageType::Quit);
  EXPECT_EQ(message->param, 0);
  // Looks for the quit among the events heard, as SDL may have queued others of its own.
  EXPECT_NE(std::find(heard.begin(), heard.end(), static_cast<Uint32>(SDL_QUIT)), heard.end());
}

TEST(MessageBoxTest, DummyVideoDriverIsNoWindowSystem) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
  const bool dummy = std::string(SDL_GetCurrentVideoDriver()) == "dummy";
  ::testing::internal::CaptureStderr();
  // With a real window system the box is not opened, since it would wait for somebody to press a
  // button.
  const plat::MessageAnswer answer =
      dummy ? plat::ShowMessageBox("t", "c", plat::MessageButtons::RetryCancel) : plat::MessageAnswer::Cancel;
  const std::string written = ::testing::internal::GetCapturedStderr();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // The skip returns from the test, so it comes after the capture has ended and SDL's video is
  // shut down.
  if (!dummy) GTEST_SKIP() << "a real window system is present";
  EXPECT_EQ(answer, plat::MessageAnswer::Cancel);
  EXPECT_EQ(written, "c: t\n");
}

TEST(TimeTest, TheWallClockCanBeFixedAndRestored) {
  plat::SetWallClockForTests([] { return std::time_t(1772107200); });  // 26 February 2026, 12:00 UTC
  ScopedEnvironment utc{{"TZ", "UTC"}};
  // Makes the C library read TZ again; without UTC the hour, and near midnight the day, would
  // depend on the machine.
  tzset();
  const std::tm fixed = plat::LocalTime();
  EXPECT_EQ(fixed.tm_year + 1900, 2026);
  EXPECT_EQ(fixed.tm_mon + 1, 2);
  EXPECT_EQ(fixed.tm_mday, 26);
  EXPECT_EQ(fixed.tm_hour, 12);
  plat::SetWallClockForTests(nullptr);
  EXPECT_GT(plat::LocalTime().tm_year + 1900, 2024) << "the real clock again";
}

TEST(UserDataDirTest, FollowsXdgDataHomeThenTheHomeFolderAndTakesTheTestsFolder) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
    const char* why;
  };
  // A null removes the variable for its case, so both an unset and an empty XDG_DATA_HOME are
  // tried.
  const Case cases[] = {
      {"/data/xdg", "/home/player", "/data/xdg/adv", "XDG_DATA_HOME names the user's data folder"},
      {"", "/home/player", "/home/player/.local/share/adv", "an empty XDG_DATA_HOME counts as unset"},
      {nullptr, "/home/player", "/home/player/.local/share/adv", "the convention's default under HOME"},
  };
  for (const Case& c : cases) {
    ScopedEnvironment environment{{"XDG_DATA_HOME", c.xdg}, {"HOME", c.home}};
    EXPECT_EQ(plat::UserDataDir(), std::filesystem::path(c.expected)) << c.why;
  }
  plat::SetUserDataDirForTests("/tmp/tests-own");
  EXPECT_EQ(plat::UserDataDir(), std::filesystem::path("/tmp/tests-own"));
  plat::SetUserDataDirForTests({});
  // Set again to show that, with the override gone, the environment decides once more.
  ScopedEnvironment environment{{"XDG_DATA_HOME", "/data/xdg"}};
  EXPECT_EQ(plat::UserDataDir(), std::filesystem::path("/data/xdg/adv"));
}

}  // namespace
