/*
 * Turns library error codes into readable text: the message found in a table, or the fallback,
 * serves as the format string that FormatLibraryError fills in.
 */
#include "files/LibraryError.h"

#include <cstdio>

#include "platform/system/DebugOutput.h"

void FormatLibraryError(char* out, size_t size, const char* library, int code, const char* message, int detail) {
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, "%s Error %4d\t", library, code);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
  // The message itself is the format, so its conversions must take the prefix string first and the
  // unsigned detail second. A message with no "%x" leaves the detail unused, as the fallback
  // "%sUndefined error." does.
  std::snprintf(out, size, message, prefix, unsigned(detail));
#pragma GCC diagnostic pop
}

const char* FindLibraryErrorMessage(const LibraryErrorMessage* messages, size_t count, int code) {
  for (size_t i = 0; i < count; ++i) {
    if (messages[i].code == code) return messages[i].message;
  }
  return "%sUndefined error.";
}

std::string LibraryVersionWarning(const char* header, int libraryVersion, int callerVersion) {
  char text[256];
  std::snprintf(text, sizeof text,
                "%s reports to be at version %d\nand LIBRARY indicates version %d.\nCheck out for updated library\n"
                "at technical direction offices.",
                header, libraryVersion, callerVersion);
  return text;
}

void OutputLibraryTrace(const char* format, va_list arguments) {
  char line[4096];
  std::vsnprintf(line, sizeof line, format, arguments);
  plat::OutputDebugText(line);
  plat::OutputDebugText("\n");
}
