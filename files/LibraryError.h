#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// The error texts of the engine's libraries (archives, sound, DirectDraw): the
// library's name and the code ("BigFile Error %4d\t"), then the code's
// message, in which "%s" stands for that prefix and "%x" for the detail.
void FormatLibraryError(char* out, size_t size, const char* library, int code, const char* message, int detail);

struct LibraryErrorMessage {
  int code;
  const char* message;
};

// The message of `code` in a library's table; "%sUndefined error." when it
// has none.
const char* FindLibraryErrorMessage(const LibraryErrorMessage* messages, size_t count, int code);

// The warning a library shows when its caller was built for another version
// of it; `header` names the library's header ("VESKBF.H").
std::string LibraryVersionWarning(const char* header, int libraryVersion, int callerVersion);

// A library's trace line: formatted (4,095 characters at most) and sent to
// the debugger output with a line break.
void OutputLibraryTrace(const char* format, va_list arguments);
