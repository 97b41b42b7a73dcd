/*
 * Answers DirectX version queries on a platform that has none, while keeping the version check,
 * error codes and texts that callers know. Init sets the flag that the other operations may test;
 * the queries clear the stored code and end through Finish, which stores the new one and returns
 * true for kErrorNone alone. GetLastError and GetErrorText then read what the latest operation
 * left.
 */
#include "video/DXInfo.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/system/MessageBox.h"

namespace {

// Indexed by id minus kFirstComponent, so the 28 names must stay in id order: id 114 gives index
// 14, DSOUND.DLL.
const char* const kComponentFiles[] = {
    "DDRAW.DLL",   "DDRAW16.DLL",  "DDRAWEX.DLL",  "D3DIM.DLL",    "D3DIM700.DLL", "D3DREF.DLL",  "D3DRAMP.DLL",
    "D3DRM.DLL",   "D3DXOF.DLL",   "D3DPMESH.DLL", "DPLAYX.DLL",   "DPMODEMX.DLL", "DPWSOCKX.DLL", "DMIME.DLL",
    "DSOUND.DLL",  "DSOUND3D.DLL", "DINPUT.DLL",   "DMUSIC.DLL",   "DMUSIC16.DLL", "DMUSIC32.DLL", "DMBAND.DLL",
    "DMCOMPOS.DLL", "DMSYNTH.DLL", "DMLOADER.DLL", "DMSTYLE.DLL",  "GCDEF.DLL",    "PID.DLL",     "DX7VB.DLL"};

}  // namespace

bool DXInfo::Init(const char* version) {
  if (version != nullptr && std::strcmp(version, kVersionText) == 0) {
    m_initialised = true;
    return Finish(kErrorNone);
  }
  char text[256];
  // snprintf stops at 255 characters and the terminator, so a long caller text is cut instead of
  // overrunning the buffer.
  std::snprintf(text, sizeof text, "Erreur : La library Vesk DxInfo est une version %s alors que le .h est une version %s",
                kVersionText, version != nullptr ? version : "");
  plat::ShowMessageBox(text, kVersionText, plat::MessageButtons::Ok);
  return Finish(kErrorNotInitialised);
}

bool DXInfo::Shutdown() {
  // A second call, or the destructor's after an explicit one, ends here.
  if (!m_initialised) return Finish(kErrorNotInitialised);
  ResetError();
  m_initialised = false;
  return Finish(kErrorNone);
}

int DXInfo::GetDirectXVersion() {
  ResetError();
  // Neither DDRAW.DLL nor DINPUT.DLL can be loaded here: no DirectX.
  Finish(m_initialised ? kErrorNone : kErrorNotInitialised);
  return 0;
}

// A file that exists under its own name is still no library with a
// DllGetVersion entry; one that does not has no Windows system directory
// to be looked for in.
int DXInfo::FindLibrary(const char* file) const {
  std::error_code error;
  // With an error_code the test does not throw; a path that cannot be examined counts as no file.
  return std::filesystem::is_regular_file(file, error) ? kErrorNoVersion : kErrorNoSystemDirectory;
}

bool DXInfo::GetDllVersion(const char* file, int* major, int* minor, int* build) {
  ResetError();
  if (file == nullptr || major == nullptr || minor == nullptr || build == nullptr) return Finish(kErrorBadArgument);
  // FindLibrary has no success code, so the result is false and the three outputs stay untouched.
  return Finish(FindLibrary(file));
}

bool DXInfo::GetFileVersionText(const char* file, char* out) {
  ResetError();
  if (file == nullptr || out == nullptr) return Finish(kErrorBadArgument);
  return Finish(kErrorNoVersion);
}

const char* DXInfo::ComponentFile(int id) {
  return id >= kFirstComponent && id <= kLastComponent ? kComponentFiles[id - kFirstComponent] : nullptr;
}

bool DXInfo::GetComponentVersion(int id, char* out) {
  ResetError();
  if (!m_initialised) return Finish(kErrorNotInitialised);
  if (out == nullptr) return Finish(kErrorBadArgument);
  const char* file = ComponentFile(id);
  if (file == nullptr) return Finish(kErrorNoVersion);
  int major = 0, minor = 0, build = 0;
  if (GetDllVersion(file, &major, &minor, &build)) {
    std::sprintf(out, "%d.%d.%d", major, minor, build);
    return Finish(kErrorNone);
  }
  if (GetFileVersionText(file, out)) return Finish(kErrorNone);
  // The nested calls each stored a code of their own, and this one replaces it: for id 100
  // GetDllVersion may leave kErrorNoSystemDirectory, yet the caller reads kErrorNoVersion.
  return Finish(kErrorNoVersion);
}

int DXInfo::GetLastError(bool* set) const {
  // False after a reset with no operation finished since.
  if (set != nullptr) *set = m_error != kErrorNotSet;
  return m_error;
}

const char* DXInfo::ErrorText(int code) {
  switch (code) {
    case kErrorNotSet: return "Le code d'erreur n'a pas encore été initialisé.";
    case kErrorNone: return "La derniere fonction à reussi.";
    case kErrorNotInitialised: return "L'objet n'est pas initialisé.";
    case kErrorNoSystemDirectory: return "Le répertoire systéme de windows ne peut être déterminé.";
    case kErrorFileNotFound: return "Un fichier est introuvable.";
    case kErrorNoVersion: return "Le numéro de version de cette dll ne peut être lu.";
    case kErrorBadArgument: return "Un des arguments de la fonction est invalide.";
    default: return "Code d'erreur inconnu !";
  }
}

void DXInfo::GetErrorText(char* out) const {
  if (out != nullptr) std::strcpy(out, ErrorText(m_error));
}
