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
  // Levels compare by their bytes: a volume that is no number equals no
  // other, not even itself.
  const std::string bytes = LevelStreamWriter::Write(level);
  LevelDesc printed, read;
  if (!LevelStreamText::Parse(LevelStreamText::Print(level), printed, error) ||
      LevelStreamWriter::Write(printed) != bytes) {
    std::abort();
  }
  if (!LevelStreamWriter::Read(bytes, read, error) || LevelStreamWriter::Write(read) != bytes) std::abort();
  return 0;
}
