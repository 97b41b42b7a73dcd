#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace plat {

// Named files held in memory and served through the sprite library's file
// callbacks: for the tools, the tests, the fuzz entry and the benchmarks,
// which have no file manager.
class CSpriteMemoryFiles {
 public:
  void Add(const std::string& name, std::vector<uint8_t> bytes) { m_files[name] = std::move(bytes); }
  // The size of a file, 0 when there is none of that name.
  size_t SizeOf(const std::string& name) const;
  // Makes the library read through this set (`Spr_FileFonction`).
  int Install();

 private:
  struct OpenFile {
    const std::vector<uint8_t>* bytes;
    size_t position;
  };

  static int Open(const char* name, void* context);
  static uint32_t Read(int handle, void* buffer, uint32_t size, void* context);
  static int Close(int handle, void* context);

  std::map<std::string, std::vector<uint8_t>> m_files;
  std::map<int, OpenFile> m_open;
  int m_nextHandle = 1;
};

}  // namespace plat
