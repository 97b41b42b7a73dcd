#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// A DirectX result code: 0 for success, negative for a failure. The display
// and input layers keep the published DirectX values so that a logged
// failure names the same result a DirectX programmer would look up.
using HRESULT = int32_t;

constexpr HRESULT DI_OK = 0;
constexpr HRESULT DDERR_GENERIC = static_cast<HRESULT>(0x80004005);
constexpr HRESULT DDERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057);
constexpr HRESULT DDERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT DDERR_INVALIDOBJECT = static_cast<HRESULT>(0x88760082);
constexpr HRESULT DDERR_INVALIDMODE = static_cast<HRESULT>(0x88760078);
constexpr HRESULT DDERR_INVALIDRECT = static_cast<HRESULT>(0x88760096);
constexpr HRESULT DDERR_DCALREADYCREATED = static_cast<HRESULT>(0x8876026C);
constexpr HRESULT DDERR_NODC = static_cast<HRESULT>(0x8876024A);
constexpr HRESULT DDERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001);
constexpr HRESULT DDERR_INVALIDPIXELFORMAT = static_cast<HRESULT>(0x88760091);
constexpr HRESULT DDERR_NOCOLORKEY = static_cast<HRESULT>(0x887600D7);
constexpr HRESULT DDERR_NOPALETTEATTACHED = static_cast<HRESULT>(0x8876023C);
constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001E);
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000C);

// The engine's exceptions. Nothing catches them by type: they end at a
// catch-all of a few callers or at the application frame's handler, which
// reports what().
namespace Talmor {

struct CException : std::runtime_error {
  explicit CException(const std::string& text) : std::runtime_error(text) {}
};

struct CDirectXException : CException {
  CDirectXException(const std::string& text, HRESULT result) : CException(text), code(result) {}
  HRESULT code;
};

struct CDirectDrawException : CDirectXException {
  using CDirectXException::CDirectXException;
};

struct CDirectInputException : CDirectXException {
  using CDirectXException::CDirectXException;
};

}  // namespace Talmor

// Throw the family's exception with "Direct Draw (name) : operation\n" or
// "Direct Input (name) : operation\n", the name being that of `code` in the
// family's table (the last row with that code). A code no row holds gives
// an empty message; the code is carried either way.
[[noreturn]] void ThrowDirectDrawError(const char* operation, HRESULT code);
[[noreturn]] void ThrowDirectInputError(const char* operation, HRESULT code);

// The name of `code` in the DirectDraw and Direct3D table, or null.
const char* DirectDrawResultName(HRESULT code);
