/*
 * Runs the library's frame: it lists the audio devices, opens one, keeps the playback settings and
 * closes the device again. Initialize probes the devices and fills m_devices; Open takes one of
 * those records, resets the state and creates m_device; Close drops the instances and then the
 * device. Errors travel through one shared pair, m_lastError and m_lastDetail, which a typical
 * operation clears on entry and Fail sets, so a caller has to read them before its next call.
 */
#include "sound/SoundManager.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <string>

#include "files/LibraryError.h"
#include "platform/system/MessageBox.h"
#include "sound/BigFileIoProc.h"

namespace {

constexpr const char* kBanner = "Vesk Sound Library Version 1.10.0 (DX8 SDK compiled)";
// DSSPEAKER_STEREO: the output is always two channels.
constexpr uint32_t kStereoSpeakers = 4;

// Each text begins with a string conversion for the library's name, and some add one hexadecimal
// conversion for the detail. GetErrorString supplies just these two values, so a new text must
// keep that order and ask for no more.
constexpr LibraryErrorMessage kErrorTexts[] = {
    {-1010, "%sSound Manager already Opened. Can't open twice."},
    {-1020, "%sSound Manager is not Opened. Can't close."},
    {-1030, "%scannot create direct sound object (%x)."},
    {-1040, "%scannot set priority level for application and device (%x)."},
    {-1050, "%scannot set format for primary buffer (%x)."},
    {-1060, "%sSound manager not opened"},
    {-1070, "%sPrimary buffer not allocated"},
    {-1080, "%sEnumarate device failed (%x)."},
    {-1090, "%sUndefined error."},
    {-1100, "%scant open given sound file."},
    {-1110, "%serror while reading sound file (%x)."},
    {-1120, "%scannot allocate memory for sound (%x)."},
    {-1130, "%sReally fatal error (%x)."},
    {-1140, "%serror locking secondary buffer (%x)."},
    {-1150, "%serror unlocking secondary buffer (%x)."},
    {-1160, "%sget status failed (%x)."},
    {-1170, "%sbuffer lost (%x)."},
    {-1180, "%scan't allocate buffer (%x)."},
    {-1190, "%scan't play sound (%x)."},
    {-1200, "%sDialog box failed"},
    {-1210, "%sstop sound failed (%x)."},
    {-1220, "%sset volume failed (%x)."},
    {-1230, "%sset pan failed (%x)."},
    {-1240, "%sset frequency failed (%x)."},
    {-1250, "%sset position failed (%x)."},
    {-1260, "%sset position failed (%x)."},
    {-1270, "%sdirectsound object getcaps failed (%x)."},
    {-1280, "%sgetspeaker config failed (%x)."},
    {-1290, "%sget 3d buffer interface failed (%x)."},
    {-1300, "%sget property set interface failed (%x)."},
    {-1310, "%sget property set interface failed (%x)."},
    {-1320, "%sSound manager was not opened in 3D mode"},
    {-1330, "%sget sound notify interface failed (%x)."},
    {-1340, "%sset notify positions failed (%x)."},
    {-1350, "%sDirectSound Not initialized."},
    {-1360, "%sUndefined error."},
    {-1370, "%sLoadSoundUser user info failed."},
    {-1380, "%sLoadSoundUser user read failed."},
    {-1390, "%sNo listener exist."},
    {-1400, "%sBad system coordinates (%x)."},
    {-1410, "%sUnsupported DirectSound Version (%x)."},
    {-1420, "%sWindow error (%x)."},
    {-1430, "%sNo DirectSound Installed (%x)."},
    {-1440, "%sBad DirectSoundVersion detail (%x)."},
    {-1450, "%scannot use percent notification (%x)."},
    {-1460, "%scannot create critical section object (%x)."},
    {-1470, "%scannot continue the sound (%x)."},
    {-1480, "%scannot pause the sound (%x)."},
    {-1490, "%scannot get sound buffer format (%x)."},
    {-1500, "%scannot get sound buffer caps (%x)."},
    {-1510, "%sGiven instance is now unavailable (%x)."},
    {-1520, "%sUndefined error."},
};

void InvertSecondAxis(plat::AudioVector* vector) { vector->y = -vector->y; }

}  // namespace

CSoundManager::CSoundManager() {
  Reset();
  m_masterVolume = 100;
  InstallBigFileIoProc();
}

// Close does the same cleanup, but only while open, so both steps run again here. Threads left in
// m_endedCueThreads must be joined before the vector goes, because destroying a joinable
// std::thread calls std::terminate.
CSoundManager::~CSoundManager() {
  if (m_open) Close();
  FreeEndedPlayOnceSounds();
  JoinEndedCueThreads();
  RemoveBigFileIoProc();
}

// Puts the state back to closed, for the constructor, for Open before it creates a device and for
// an Open that fails. The master volume, speaker configuration, device list, device factory,
// buffer memory limit and opening count are left alone and carry over to the next opening.
void CSoundManager::Reset() {
  m_open = false;
  m_timerTick = 5;
  m_window = nullptr;
  m_bufferBytes = 0;
  m_device.reset();
  m_instances.clear();
  ClearError();
  m_hasListener = false;
  ResetListener();
  m_listenerPending = false;
  m_reverbPending = false;
  m_eaxState = 7;
  m_openFlags = kSoundOpen2D;
  m_coordinateSystem = 1;
  m_converter = nullptr;
  m_playPan = 0;
  m_playVolume = 100;
  m_playFrequency = 0;
  m_playPosition = 0;
  ResetStreamBuffer();
  m_reverseStereo = false;
  m_softwareBuffers = false;
  m_lastInstance = -1;
}

// Returns false so that callers can write "return Fail(code)", which gives 0 from an int method,
// or "condition || Fail(code)". With kSoundBadArgument the detail is the position of the refused
// argument, counted from 1.
bool CSoundManager::Fail(int32_t code, uint32_t detail) {
  m_lastError = code;
  m_lastDetail = detail;
  return false;
}

void CSoundManager::ClearError() {
  m_lastError = 0;
  m_lastDetail = 0;
}

void CSoundManager::Debug(const char* format, ...) {
  if (!m_debugOutput) return;
  va_list arguments;
  va_start(arguments, format);
  OutputLibraryTrace(format, arguments);
  va_end(arguments);
}

bool CSoundManager::RequireOpen() { return m_open || Fail(kSoundNotOpen); }

// Returns early when closed, so that kSoundNotOpen is not overwritten by kSoundNot3D.
bool CSoundManager::Require3D() {
  if (!RequireOpen()) return false;
  return (m_openFlags & kSoundOpen3D) || Fail(kSoundNot3D);
}

// The text lives in one static buffer shared by all managers. A caller that needs it beyond the
// next call must copy it.
const char* CSoundManager::GetErrorString(int32_t code, uint32_t detail) {
  static char text[512];
  FormatLibraryError(text, sizeof text, "SoundManager", int(code),
                     FindLibraryErrorMessage(kErrorTexts, std::size(kErrorTexts), int(code)), int(detail));
  return text;
}

// A header version that differs only brings up a warning, and the work goes on. Success does not
// mean that a device was found: the list may be empty, so check GetDeviceCount.
int CSoundManager::Initialize(int32_t headerVersion, int checkVersion) {
  ClearError();
  if (headerVersion != kSoundLibraryVersion) {
    plat::ShowMessageBox(LibraryVersionWarning("VESKSND.H", int(kSoundLibraryVersion), int(headerVersion)),
                         "WARNING...", plat::MessageButtons::Ok);
  }
  m_banner = kBanner;
  // There is no system sound library whose version could be read.
  if (checkVersion) return Fail(-1430);

  const std::vector<plat::AudioDeviceInfo> found = plat::EnumerateAudioDevices();
  for (size_t i = 0; i < found.size(); ++i) {
    auto device = std::make_unique<SoundDeviceInfo>();
    // The enumeration index is stored because the list shrinks below. If device 1 of 0, 1 and 2
    // cannot be created, list entry 1 holds deviceIndex 2, and Open still creates the right
    // device.
    device->deviceIndex = int32_t(i);
    device->description = found[i].description;
    device->driver = found[i].driver;
    Debug("Found device %s, driver %s, lpguid %x", device->description.c_str(), device->driver.c_str(), unsigned(i));
    m_devices.push_back(std::move(device));
  }
  // The index moves on only when an entry is kept, since erasing brings the next one into its
  // place. Each device is created just for this probe and released at the end of its pass.
  for (size_t i = 0; i < m_devices.size();) {
    std::unique_ptr<plat::CAudioDevice> device = m_deviceFactory
                                                     ? m_deviceFactory(size_t(m_devices[i]->deviceIndex))
                                                     : plat::CreateAudioDevice(size_t(m_devices[i]->deviceIndex));
    if (!device) {
      Debug("Skipping device %d : %s. Can't initializing it...", int(i), m_devices[i]->description.c_str());
      m_devices.erase(m_devices.begin() + std::ptrdiff_t(i));
      continue;
    }
    m_devices[i]->caps = std::make_unique<SoundDeviceCaps>();
    // Both counts come from the same number, so with these records the choice of software buffers
    // in Open rests on its flag.
    m_devices[i]->caps->hardwareMixingBuffers = device->HardwareBuffers();
    m_devices[i]->caps->hardwareStreamingBuffers = device->HardwareBuffers();
    m_devices[i]->speakerConfig = kStereoSpeakers;
    ++i;
  }
  return 1;
}

SoundDeviceInfo* CSoundManager::GetDevice(int index) {
  ClearError();
  if (index < 0 || index >= GetDeviceCount()) return nullptr;
  return m_devices[size_t(index)].get();
}

int CSoundManager::GetDeviceCaps(SoundDeviceInfo* device, SoundDeviceCaps* caps) {
  ClearError();
  if (!device || device->size != 24) return Fail(kSoundBadArgument, 1);
  if (!caps || caps->size != 96) return Fail(kSoundBadArgument, 2);
  // Without stored capabilities the call still succeeds and leaves the caller's record as it was.
  if (device->caps) *caps = *device->caps;
  return 1;
}

const char* CSoundManager::GetVersionText() {
  ClearError();
  if (m_banner) Debug("%s", m_banner);
  return m_banner;
}

int CSoundManager::Open(void* window, SoundDeviceInfo* device, uint32_t flags) {
  ClearError();
  if (m_open) return Fail(kSoundAlreadyOpen);
  if (!device || device->size != 24) return Fail(kSoundBadArgument, 2);
  // Exactly one of the two modes must be given: 0x01 or 0x02 passes, while 0x00 and 0x03 make both
  // sides equal and fail.
  if (((flags & kSoundOpen3D) != 0) == ((flags & kSoundOpen2D) != 0)) return Fail(kSoundBadArgument, 3);
  Reset();
  Debug("Selected device = %s", device->description.c_str());
  m_device = m_deviceFactory ? m_deviceFactory(size_t(device->deviceIndex))
                             : plat::CreateAudioDevice(size_t(device->deviceIndex));
  if (!m_device) return Fail(kSoundCreateFailed);
  m_window = window;
  // Must be set before SetPrimaryFormat below, which refuses to work on a closed manager.
  m_open = true;
  ++m_openings;
  m_openFlags = flags;
  m_cooperativeLevel = 3;
  if (flags & kSoundOpen3D) {
    m_hasListener = true;
    CommitListener();
  }
  if (!SetPrimaryFormat(22050, 16, 2)) {
    // Reset clears the last error, so the code is saved first and reported again afterwards.
    const int32_t code = m_lastError;
    Reset();
    return Fail(code);
  }
  const SoundDeviceCaps caps = device->caps ? *device->caps : SoundDeviceCaps{};
  m_softwareBuffers =
      (caps.hardwareMixingBuffers != 0 && caps.hardwareStreamingBuffers == 0) || (flags & kSoundOpenSoftwareMixing);
  return 1;
}

// The order matters: slots are destroyed by index while the table keeps its size, ended cue
// threads are joined before the instances go, and the device goes after the buffers.
int CSoundManager::Close() {
  ClearError();
  if (!m_open) return Fail(kSoundNotOpenToClose);
  FreeEndedPlayOnceSounds();
  for (size_t i = 0; i < m_instances.size(); ++i) DestroySlot(int(i));
  JoinEndedCueThreads();
  m_instances.clear();
  m_hasListener = false;
  m_device.reset();
  m_window = nullptr;
  m_open = false;
  return 1;
}

// A refused volume returns 0 without touching the last error, unlike the setters that call Fail.
int CSoundManager::SetMasterVolume(int32_t volume) {
  if (volume < 0 || volume > 100) return 0;
  m_masterVolume = volume;
  return 1;
}

int CSoundManager::SetCoordinateSystem(int32_t kind, SoundCoordinateConverter converter) {
  ClearError();
  m_coordinateSystem = kind;
  // Kind 2 flips the y axis, kind 4 uses the caller's function, which may be null, and other kinds
  // convert nothing.
  m_converter = kind == 2 ? InvertSecondAxis : kind == 4 ? converter : nullptr;
  return 1;
}

void CSoundManager::ApplyConverter(plat::AudioVector* vector) const {
  if (m_converter) m_converter(vector);
}

int CSoundManager::GetSpeakerConfig(uint32_t* config) {
  ClearError();
  if (!m_device) return Fail(kSoundNoDevice);
  if (!config) return Fail(kSoundBadArgument, 1);
  *config = m_speakerConfig ? m_speakerConfig : kStereoSpeakers;
  return 1;
}

int CSoundManager::SetSpeakerConfig(uint32_t config) {
  ClearError();
  if (!m_device) return Fail(kSoundNoDevice);
  m_speakerConfig = config;
  return 1;
}

int CSoundManager::SetCooperativeLevel(void* window, int32_t level) {
  ClearError();
  if (!RequireOpen()) return 0;
  if (!window) return Fail(kSoundBadArgument, 1);
  if (level < 1 || level > 4) return Fail(kSoundBadArgument, 2);
  if (!m_device) return Fail(kSoundNoDevice);
  m_cooperativeLevel = level;
  return 1;
}

int CSoundManager::SetPrimaryFormat(uint32_t rate, uint32_t bits, uint32_t channels) {
  ClearError();
  if (!RequireOpen()) return 0;
  if (!m_device) return Fail(kSoundNoPrimaryBuffer);
  const plat::AudioFormat format{rate, uint16_t(bits), uint16_t(channels)};
  if (!format.IsValid() || !m_device->SetPrimaryFormat(format)) return Fail(kSoundPrimaryFormatFailed);
  return 1;
}

int CSoundManager::SetBigFile(CBigFile* archive) {
  ClearError();
  SetCurrentBigFile(archive);
  return 1;
}

// Null comes back for an index out of range and for an empty slot, in both cases without an error
// code.
SoundInstance* CSoundManager::GetInstance(int index) {
  if (index < 0 || index >= GetInstanceCount()) return nullptr;
  return m_instances[size_t(index)].get();
}

// Gives an attenuation in hundredths of a decibel. For 0 to 100, a value of 50 gives -2000 *
// log10(2), cut to -602, and 1 gives -4000, while 0 jumps to -10000. The low end is tested first,
// which keeps a zero out of the division. The range must be ordered, as std::clamp requires, and
// not negative.
int32_t CSoundManager::PercentToVolume(int32_t low, int32_t high, int32_t value) {
  value = std::clamp(value, low, high);
  if (value == low) return -10000;
  if (value == high) return 0;
  return int32_t(-2000.0 * std::log10(double(low + high) / double(value)));
}
