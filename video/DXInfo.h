#pragma once

// The library that tells which DirectX level is installed and which version
// each DirectX system library has. No DirectX exists on this platform: the
// level is always 0 and every library is one that cannot be found, each
// answer with the error code the library gives for it. The version check at
// Init and the error texts are the library's own.
class DXInfo {
 public:
  static constexpr const char* kVersionText = "Vesk DXInfo v1.0.0.1";

  enum ErrorCode {
    kErrorNotSet = -6000,
    kErrorNone = -6001,
    kErrorNotInitialised = -6002,
    kErrorNoSystemDirectory = -6003,
    kErrorFileNotFound = -6004,
    kErrorNoVersion = -6005,
    kErrorBadArgument = -6006,
  };
  // Component ids of GetComponentVersion, 100 "DDRAW.DLL" to 127 "DX7VB.DLL".
  static constexpr int kFirstComponent = 100;
  static constexpr int kLastComponent = 127;

  DXInfo() = default;
  ~DXInfo() { Shutdown(); }
  DXInfo(const DXInfo&) = delete;
  DXInfo& operator=(const DXInfo&) = delete;

  // True when `version` is the library's own text, byte for byte; otherwise
  // a message box tells both texts and the object stays uninitialised.
  bool Init(const char* version);
  bool Shutdown();
  // The DirectX level, 0 to 7: 0 here, as for a system without DirectX.
  int GetDirectXVersion();
  bool GetDllVersion(const char* file, int* major, int* minor, int* build);
  // Writes the component's version text into `out`.
  bool GetComponentVersion(int id, char* out);
  bool GetFileVersionText(const char* file, char* out);
  // The DLL of a component id, or null outside 100..127.
  static const char* ComponentFile(int id);

  int GetLastError(bool* set) const;
  int GetErrorCode() const { return m_error; }
  void SetError(int code, int second) {
    m_error = code;
    m_second = second;
  }
  void ResetError() { SetError(kErrorNotSet, kErrorNotSet); }
  // Copies the text of the last error code into `out`.
  void GetErrorText(char* out) const;
  static const char* ErrorText(int code);

 private:
  // Every operation starts from "no code yet" and ends with its own code.
  bool Finish(int code) {
    SetError(code, kErrorNotSet);
    return code == kErrorNone;
  }
  // The version of a file that is no Windows library: none can exist here.
  int FindLibrary(const char* file) const;

  bool m_initialised = false;
  int m_error = kErrorNotSet;
  int m_second = kErrorNotSet;
};
