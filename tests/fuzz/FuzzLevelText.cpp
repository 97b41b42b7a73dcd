// Level texts from outside, read as levtool build reads them: what parses
// prints back to a text that parses to the same level, and is written to a
// stream that reads back to it.
#include <cstdlib>
#include <string>

#include "scene/LevelStreamText.h"
#include "scene/LevelStreamWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LevelDesc level;
  std::string error;
  if (!LevelStreamText::Parse({reinterpret_cast<const char*>(data), size}, level, error)) return 0;
  LevelDesc printed, read;
  if (!LevelStreamText::Parse(LevelStreamText::Print(level), printed, error) || printed != level) std::abort();
  if (!LevelStreamWriter::Read(LevelStreamWriter::Write(level), read, error) || read != level) std::abort();
  return 0;
}
