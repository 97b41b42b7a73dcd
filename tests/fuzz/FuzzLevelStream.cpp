// Level streams from outside: read as the tools read them (written back to a
// stream that reads the same, and dumped to a text that builds), then loaded
// as the engine loads them, every decor and scene made current in turn.
#include <cstdlib>
#include <string>

#include "core/Core.h"
#include "scene/Decor.h"
#include "scene/Level.h"
#include "scene/LevelStreamText.h"
#include "scene/LevelStreamWriter.h"
#include "tests/fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder("LevelStream");
  FuzzCore(folder);
  const std::string_view bytes = Bytes(data, size);
  LevelDesc desc;
  std::string error;
  if (LevelStreamWriter::Read(bytes, desc, error)) {
    // A negative string length reads as the empty string and is written as
    // 0; from there on what is written reads back to the same bytes.
    const std::string written = LevelStreamWriter::Write(desc);
    LevelDesc again;
    if (!LevelStreamWriter::Read(written, again, error) || LevelStreamWriter::Write(again) != written) std::abort();
    // What levtool dumps, it builds, to a level that dumps the same text.
    const std::string text = LevelStreamText::Print(desc);
    LevelDesc built;
    if (!LevelStreamText::Parse(text, built, error) || LevelStreamText::Print(built) != text) std::abort();
  }

  folder.Write("CMN/CMN/LEVEL.LVL", bytes);
  std::string name;
  CLevel* level = nullptr;
  if (!CLevel::Load("LEVEL.LVL", name, level)) return 0;
  for (const LevelDecorDesc& decor : desc.decors) {
    if (!level->SetCurDecor(decor.name)) continue;
    for (const LevelSceneDesc& scene : decor.scenes) {
      if (level->SetCurScene(scene.name)) level->GetCurDecor()->Update(int(size));
    }
  }
  delete level;
  return 0;
}
