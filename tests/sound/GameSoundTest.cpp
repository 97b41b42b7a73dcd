// The game sound layer on the null device: named sounds read from an
// archive through the core's file manager, notified to scripts, faded over
// game time, and driven by the sound script functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/Core.h"
#include "files/BigFileWriter.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/system/Time.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "sound/SoundScriptApi.h"
#include "sound/SoundStartup.h"
#include "tests/TestFolder.h"
#include "tests/sound/OggFixture.h"
#include "tests/sound/SoundFixtures.h"

namespace {

namespace fs = std::filesystem;

// The tests drive the game's sound manager against a null audio device that captures what it is
// sent. The fixture packs waves, an Ogg file and two scripts into an archive, registers it with
// the core's file manager, installs the device factory, opens the sound library and then creates
// the manager and a script that logs notifications. A test pumps frames through the device and
// passes game time to the manager, then compares captured peaks, volumes and the script's log. The
// mixer test at the end needs none of this and runs without the fixture.
class SoundCore : public CCore {
 public:
  CSoundManagerEx& MakeSoundManager() {
    // The manager is read back through the core, so a test works on the same object that the core
    // hands out.
    SetSoundManager(new CSoundManagerEx);
    return *GetSoundManager();
  }
};

// 441 frames (20 ms) of a mono 22,050 Hz tone, never silent.
std::vector<int16_t> ShortTone() { return Sine(441, 1, 1000, 22050, 8000); }

// Each notification is appended as name, looped, ended and channel with no separator, so a loop of
// "click" on channel 0 adds "click100;". `dropOthers` is nil, hence false, until a test sets it.
const char* const kNotifyScript = R"(
N = {}
function N.UnInitialize() end
heard = ""
function N.SoundNotify(name, looped, ended, channel)
  heard = heard .. name .. looped .. ended .. channel .. ";"
  if dropOthers then DestroySnd("b") DestroySnd("c") end
end
)";

// `started` stays nil when CreateSnd fails, so a test that expects "0" there covers both calls. In
// CreateSnd the 1 asks for auto-destroy and the 2 is the channel.
const char* const kPlayerScript = R"(
S = {}
function S.UnInitialize() end
function S.Start()
  if CreateSnd("amb", "Sfx\\Amb.wav", 1, 2) ~= 0 then return end
  started = PlaySnd("amb", -1)
end
function S.Fade() faded = FadeOutSnd("amb", 1000, 100, 0) end
function S.Stop() stopped = StopSnd("amb") end
)";

class GameSound : public ::testing::Test {
 protected:
  void SetUp() override {
    // Sleeping is switched off for the test and on again in TearDown, so pumping need not wait in
    // real time.
    plat::SetSleepEnabled(false);
    core = new SoundCore;
    CCore::SetInstance(core);
    RegisterSoundScriptApi();
    CFileManager& files = core->GetFileManager();
    files.SetDataDir(root.Path().c_str());
    files.SetDiscCallback([](int) { return false; });
    // Archive names are stored in upper case, while scripts and tests ask for them in mixed case
    // such as "Sfx\\Click.wav".
    Put("SFX\\CLICK.WAV", PcmWave(ShortTone(), 1, 22050));
    Put("SFX\\AMB.WAV", PcmWave(Sine(22050, 1, 440, 22050, 8000), 1, 22050));
    Put("OGG\\DOOR.OGG", EncodeOgg(Sine(4410, 1, 500, 22050, 8000), 1, 22050));
    // The length comes from strlen, so the terminating zero does not become part of the script in
    // the archive.
    Put("N.SCP", std::vector<uint8_t>(kNotifyScript, kNotifyScript + std::strlen(kNotifyScript)));
    Put("S.SCP", std::vector<uint8_t>(kPlayerScript, kPlayerScript + std::strlen(kPlayerScript)));
    CBigFileWriter writer;
    for (const auto& [name, bytes] : archived) ASSERT_TRUE(writer.AddFile(name, bytes));
    fs::create_directories(root.Path() / "cd1");
    ASSERT_TRUE(writer.Write(root.Path() / "cd1/cmn_cmn.bf", true)) << writer.GetError();
    // The archive is registered by its bare name although it lies in the cd1 folder of the data
    // root; its entries are then made known one by one.
    files.AddBigFile("cmn_cmn.bf", 0, true);
    for (const auto& entry : archived) files.AddFile(entry.first.c_str(), 0, true);

    // The factory has to be in place before the library is initialized. `device` is taken before
    // ownership moves to the library, so it is valid only while the library keeps the device.
    GetSoundLibrary().SetDeviceFactory([this](size_t) {
      auto made = std::make_unique<plat::CNullAudioDevice>();
      made->SetCapture(true);
      device = made.get();
      return std::unique_ptr<plat::CAudioDevice>(std::move(made));
    });
    ASSERT_TRUE(InitializeSoundLibrary(nullptr));
    sounds = &core->MakeSoundManager();
    scripts = core->GetScriptManager();
    ASSERT_TRUE(scripts->Create(nullptr));
    notifyHandle = NewScriptHandle();
    ASSERT_TRUE(scripts->CreateScript(nullptr, notifyHandle, "N.SCP"));
    sounds->SetNotifyScript(notifyHandle);
  }

  void TearDown() override {
    // Sounds go before the library they play through is closed.
    sounds->DestroyAllSounds();
    CloseSoundLibrary();
    CCore::SetInstance(nullptr);
    plat::SetSleepEnabled(true);
  }

  // Only queues the entry. SetUp writes the queue to the archive once, so an entry must be added
  // before that point.
  void Put(const std::string& name, std::vector<uint8_t> bytes) { archived.emplace_back(name, std::move(bytes)); }

  // Numbers are cut to whole ones, so 0.5 would read as "0"; fractional results are read with
  // Number instead. A value that is neither text nor number reads as "nil".
  std::string Global(const char* name) {
    ScriptValue value;
    scripts->GetValueWithName(name, value);
    return value.type == ScriptValue::String ? value.text
                                             : value.type == ScriptValue::Number ? std::to_string(int(value.number))
                                                                                 : "nil";
  }

  // The fallback of -999 lies far outside the volumes compared here, so a missing value cannot
  // pass for a volume.
  double Number(const char* name) {
    ScriptValue value;
    scripts->GetValueWithName(name, value);
    return value.type == ScriptValue::Number ? value.number : -999.0;
  }

  // Frames of sound, then one frame of the game at `now`.
  void Frame(int now, uint32_t frames = 512) {
    // The device runs first, so a sound that runs out within these frames has already ended when
    // Update looks at it. It also means that a volume set by this Update is heard only in the next
    // pump.
    device->Pump(frames);
    sounds->Update(now);
  }

  static double Peak(const std::vector<int16_t>& samples) {
    int peak = 0;
    // Widening to int before taking the absolute value lets -32768 give 32768. With no samples the
    // peak is 0.
    for (int16_t sample : samples) peak = std::max(peak, std::abs(int(sample)));
    return peak;
  }

  TestFolder root;
  SoundCore* core = nullptr;
  CSoundManagerEx* sounds = nullptr;
  CScriptManager* scripts = nullptr;
  // Borrowed from the library, which owns the device.
  plat::CNullAudioDevice* device = nullptr;
  int notifyHandle = -1;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> archived;
};

TEST_F(GameSound, ASoundPlayedThreeTimesLoopsTwiceThenEndsAndDestroysItself) {
  ASSERT_TRUE(sounds->CreateSound("click", "Sfx\\Click.wav", 0, true, true));
  ASSERT_TRUE(sounds->PlaySound("click", 3, false));
  std::vector<int16_t> mix;
  // At most 20 steps of 20 ms are run, and the loop leaves as soon as the sound is gone. A sound
  // that never ends therefore fails the checks below instead of hanging the test.
  for (int now = 0; now < 400 && sounds->HasSound("click"); now += 20) {
    Frame(now);
    const std::vector<int16_t> out = device->TakeOutput();
    mix.insert(mix.end(), out.begin(), out.end());
  }
  // Three plays give two loop notices (looped 1, ended 0) and one end notice (looped 0, ended 1),
  // all on channel 0.
  EXPECT_EQ(Global("heard"), "click100;click100;click010;");
  EXPECT_FALSE(sounds->HasSound("click")) << "an auto-destroy sound goes when it ends";
  EXPECT_GT(Peak(mix), 1000);
}

TEST_F(GameSound, FadesReachTheirVolumeAtTheirGameTime) {
  ASSERT_TRUE(sounds->CreateSound("amb", "Sfx\\Amb.wav", 2, true, true));
  // The fade runs from 0 to 100 in 2,000 ms of game time. Each step pumps just 512 frames while
  // `now` jumps by up to a second, so the volume follows the time given to Update and not the
  // audio played.
  ASSERT_TRUE(sounds->FadeInSound("amb", 2000, 0, 100, -1));
  Frame(10000);  // the first update only remembers the time
  EXPECT_EQ(sounds->GetSoundVolume("amb"), 0);
  // 1,000 of 2,000 ms have passed since the remembered 10000, which gives 50; at 11999 it is 1999
  // / 2000 * 100 = 99.95.
  Frame(11000);
  EXPECT_NEAR(sounds->GetNameSnd("amb")->GetVolume(), 50.0f, 0.01f);
  Frame(11999);
  EXPECT_NEAR(sounds->GetNameSnd("amb")->GetVolume(), 99.95f, 0.01f);
  Frame(12000);
  EXPECT_EQ(sounds->GetSoundVolume("amb"), 100);
  EXPECT_TRUE(sounds->IsSndPlaying("amb")) << "a fade in leaves the sound playing";

  // The clock is already known here, so this fade counts from the last update at 12000: half way
  // at 12500 and finished at 13000.
  ASSERT_TRUE(sounds->FadeOutSound("amb", 1000, 100, 0));
  Frame(12500);
  EXPECT_NEAR(sounds->GetNameSnd("amb")->GetVolume(), 50.0f, 0.01f);
  Frame(13000);
  EXPECT_FALSE(sounds->HasSound("amb")) << "a fade out stops the sound and destroys it";
}

TEST_F(GameSound, FadesWithoutTimeOrDistanceSetTheVolumeAtOnce) {
  // Auto-destroy is off, so the sound can still be asked for its volume after a fade out has
  // stopped it.
  ASSERT_TRUE(sounds->CreateSound("amb", "Sfx\\Amb.wav", 2, false, true));
  ASSERT_TRUE(sounds->FadeInSound("amb", 1000, 40, 40, -1));
  EXPECT_EQ(sounds->GetSoundVolume("amb"), 40);
  ASSERT_TRUE(sounds->FadeInSound("amb", 0, 10, 70, -1));
  EXPECT_EQ(sounds->GetSoundVolume("amb"), 70);
  // Two updates are needed, because the first only remembers the time; a leftover fade would show
  // in the second.
  Frame(0);
  Frame(500);
  EXPECT_EQ(sounds->GetSoundVolume("amb"), 70) << "no fade is left to move it";
  // The target is 20 and not silence, yet reaching it stops the sound.
  ASSERT_TRUE(sounds->FadeOutSound("amb", 0, 80, 20));
  EXPECT_EQ(sounds->GetSoundVolume("amb"), 20);
  EXPECT_FALSE(sounds->IsSndPlaying("amb")) << "a fade out that arrives stops the sound";
  EXPECT_FALSE(sounds->FadeInSound("amb", 1000, 80, 20, 1)) << "a fade in must rise";
}

TEST_F(GameSound, AHandlerMayDestroySoundsWhileTheEndsAreScanned) {
  for (const char* name : {"a", "b", "c"}) {
    ASSERT_TRUE(sounds->CreateSound(name, "Sfx\\Click.wav", 0, false, true));
    ASSERT_TRUE(sounds->PlaySound(name, 1, false));
  }
  // Set once the three sounds are playing. From here the first handler call destroys "b" and "c".
  scripts->DoString("dropOthers = 1");
  // 2,048 frames outlast the 441-frame tone even on a device running at four times its rate, so
  // all three sounds have ended before one scan. Only "a" is heard, since its handler removes the
  // others before their turn.
  Frame(0, 2048);
  EXPECT_EQ(Global("heard"), "a010;");
  EXPECT_TRUE(sounds->HasSound("a"));
  EXPECT_FALSE(sounds->HasSound("b"));
  EXPECT_FALSE(sounds->HasSound("c"));
}

TEST_F(GameSound, AMissingWaveIsPlayedAsOggVorbisOfTheSameName) {
  // The archive has no Door.wav, only OGG\DOOR.OGG. Both the folder and the extension change,
  // while the spelling of the leaf name is kept.
  ASSERT_TRUE(sounds->CreateSound("door", "Sfx\\Door.wav", 0, false, true));
  EXPECT_EQ(sounds->GetNameSnd("door")->GetFileName(), "ogg\\Door.ogg");
  ASSERT_TRUE(sounds->PlaySound("door", 1, false));
  device->Pump(2048);
  EXPECT_GT(Peak(device->TakeOutput()), 1000);
  ASSERT_TRUE(sounds->CreateStream("doorStream", "Sfx\\Door.wav", 0, false));
  ASSERT_TRUE(sounds->PlaySound("doorStream", 1, false));
  EXPECT_EQ(sounds->GetNameSnd("doorStream")->GetFileName(), "ogg\\Door.ogg");
}

TEST_F(GameSound, AScriptPlaysFadesAndStopsANamedSoundFromTheArchive) {
  const int handle = NewScriptHandle();
  ASSERT_TRUE(scripts->CreateScript(nullptr, handle, "S.SCP"));
  scripts->DoString("S.Start()");
  ASSERT_EQ(Global("started"), "0");
  // This update gives the manager its clock at 0, so the 1,000 ms fade started below is half way
  // at 500.
  Frame(0);
  const double full = Peak(device->TakeOutput());
  EXPECT_GT(full, 7000) << "the null device receives the sound's samples";

  scripts->DoString("S.Fade()");
  EXPECT_EQ(Global("faded"), "0");
  Frame(500);
  scripts->DoString("volume = GetVolumeSnd('amb')");
  EXPECT_NEAR(Number("volume"), 50.0, 1.0);
  // The frames pumped by Frame(500) were mixed before its Update lowered the volume. They are
  // thrown away, and the next 512 frames show the faded level.
  device->TakeOutput();
  device->Pump(512);
  const double half = Peak(device->TakeOutput());
  // The band is wide because the test asks only that volume 50 be clearly quieter yet audible, not
  // for an exact gain.
  EXPECT_LT(half, full * 0.8);
  EXPECT_GT(half, full * 0.2);

  scripts->DoString("S.Stop()");
  EXPECT_EQ(Global("stopped"), "0");
  // Looped 0, ended 1, channel 2: a stop by script is notified like an end.
  EXPECT_EQ(Global("heard"), "amb012;");
  EXPECT_FALSE(sounds->HasSound("amb"));
  device->Pump(512);
  EXPECT_EQ(Peak(device->TakeOutput()), 0);
}

TEST_F(GameSound, ScriptFunctionsTestTheirArgumentsBeforeTheManager) {
  // The rows run in order and build on each other. 't' from the second row serves the later ones,
  // and GetPanSnd gives -100 because -101 was refused and -100 then accepted. Channel 3 is valid
  // for CreateSnd but not for CreateStream.
  struct Case {
    const char* call;
    const char* result;
  } const cases[] = {
      {"CreateStream('s', 'Sfx\\\\Amb.wav', 0, 3)", "-1"},
      {"CreateSnd('t', 'Sfx\\\\Click.wav', 0, 3)", "0"},
      {"CreateSnd('u', 'Sfx\\\\Click.wav', 2, 0)", "-1"},
      {"SetVolumeSfx(101)", "-1"},
      {"SetVolumeSfx(-1)", "-1"},
      {"SetVolumeAmbient(40)", "0"},
      {"SetPanSnd('t', -101)", "-1"},
      {"SetPanSnd('t', -100)", "0"},
      {"GetPanSnd('t')", "-100"},
      {"GetVolumeSnd('nothing')", "-1"},
      {"FadeInSnd('t', 100, 80, 20, 1)", "-1"},
      {"FadeInSnd('t', 100, 20, 101, 1)", "-1"},
      {"PlaySnd('t', -2)", "-1"},
  };
  for (const Case& c : cases) {
    scripts->DoString((std::string("r = ") + c.call).c_str());
    EXPECT_EQ(Global("r"), c.result) << c.call;
  }
  scripts->DoString("r = GetVolumeAmbient()");
  EXPECT_NEAR(Number("r"), 40.0, 0.001);
  EXPECT_EQ(sounds->GetNameSnd("t")->GetChannel(), 3);
  EXPECT_FALSE(sounds->HasSound("s"));
  EXPECT_FLOAT_EQ(GetSoundChannelFactor(0), 1.0f);
  // The accepted ambient volume of 40 becomes the factor 0.4 on channel 2, while channel 0 keeps
  // 1.
  EXPECT_FLOAT_EQ(GetSoundChannelFactor(2), 0.4f);
  // The channel factors are read through a free function, not through this manager, so the volume
  // is put back for the tests that follow.
  core->SetVolumeAmbient(100);
}

TEST_F(GameSound, ChannelFactorsScaleWhatTheLibraryReceives) {
  ASSERT_TRUE(sounds->CreateSound("amb", "Sfx\\Amb.wav", 2, false, true));
  ASSERT_TRUE(sounds->PlaySound("amb", -1, true));
  device->Pump(512);
  const double full = Peak(device->TakeOutput());
  // A volume above 100 leaves the old one in force.
  sounds->SetAmbientVolume(101);
  EXPECT_FLOAT_EQ(sounds->GetAmbientVolume(), 100.0f);
  sounds->SetAmbientVolume(0);
  device->Pump(512);
  EXPECT_EQ(Peak(device->TakeOutput()), 0);
  // The sound kept playing while its channel was at 0, so raising the factor brings it back
  // without a new PlaySound. The 5% margin allows for a peak taken from another stretch of the
  // tone.
  sounds->SetAmbientVolume(100);
  device->Pump(512);
  EXPECT_NEAR(Peak(device->TakeOutput()), full, full * 0.05);
  EXPECT_FALSE(sounds->GetNameSnd("amb")->SetVolume(100.5f));
  EXPECT_FLOAT_EQ(sounds->GetNameSnd("amb")->GetVolume(), 100.0f);
}

TEST_F(GameSound, TheMainInterfaceHearsEverySoundAndTheListenerFollowsTheScene) {
  SoundSceneHooks hooks;
  hooks.mainInterfaceScript = [this] { return notifyHandle; };
  hooks.currentView = [](plat::AudioVector& position, plat::AudioVector& forward) {
    position = {1, 2, 3};
    forward = {1, 0, 0};
    return true;
  };
  CSoundManagerEx::SetSceneHooks(hooks);
  // With no notify script set, notifications can reach the log only through the main interface
  // hook.
  sounds->SetNotifyScript(-1);
  ASSERT_TRUE(sounds->CreateSound("a", "Sfx\\Click.wav", 1, true, true));
  ASSERT_TRUE(sounds->CreateSound("b", "Sfx\\Click.wav", 0, false, true));
  // Neither sound was played, yet both are notified as ended. Only "a" was created with
  // auto-destroy, so it alone is checked to be gone.
  sounds->StopAllSounds();
  EXPECT_EQ(Global("heard"), "a011;b010;") << "the main interface's script, in name order";
  EXPECT_FALSE(sounds->HasSound("a"));
  EXPECT_FALSE(sounds->StopSound("a"));
  Frame(0);
  Frame(10);
  const plat::AudioListenerParams& listener = GetSoundLibrary().GetListener();
  EXPECT_FLOAT_EQ(listener.position.x, 1);
  EXPECT_FLOAT_EQ(listener.position.z, 3);
  EXPECT_FLOAT_EQ(listener.front.x, 1);
  // The hooks are static and one of them captures this fixture, so they must be cleared before the
  // test object goes.
  CSoundManagerEx::SetSceneHooks({});
}

TEST(SoundMixer, LinesKeepTheirValueWithTheLowByteEqualToTheHighByte) {
  float fraction = 0;
  ASSERT_TRUE(SetWaveOutVolume(0.5f));
  ASSERT_TRUE(GetMixerLineVolume(kMixerLineWaveOut, &fraction));
  // 0.5 of the 16-bit range is 0x7FFF. Its high byte 0x7F is repeated in the low byte, giving
  // 0x7F7F, which is 127/255 of 0xFFFF.
  EXPECT_FLOAT_EQ(fraction, 127.0f / 255.0f);
  EXPECT_FALSE(SetMixerLineVolume(0x1234, 0.5f));
  // Puts the line back to full volume.
  ASSERT_TRUE(SetWaveOutVolume(1.0f));
}

}  // namespace
