/*
 * Serves files from memory: Open finds the named bytes and gives out a handle with its own
 * position, Read copies from there and moves it on, and Close drops the handle.
 */
#include "platform/sprite/SpriteMemoryFiles.h"

#include <algorithm>
#include <cstring>

#include "platform/sprite/SpriteLibrary.h"

namespace plat {

size_t CSpriteMemoryFiles::SizeOf(const std::string& name) const {
  const auto found = m_files.find(name);
  return found == m_files.end() ? 0 : found->second.size();
}

int CSpriteMemoryFiles::Install() { return Spr_FileFonction(&Open, &Read, &Close, this); }

int CSpriteMemoryFiles::Open(const char* name, void* context) {
  auto& self = *static_cast<CSpriteMemoryFiles*>(context);
  const auto found = self.m_files.find(name);
  if (found == self.m_files.end()) return 0;
  const int handle = self.m_nextHandle++;
  // Points at the stored vector, which later insertions into the map leave in place; the name's
  // bytes must not be replaced while the handle is open.
  self.m_open[handle] = {&found->second, 0};
  return handle;
}

uint32_t CSpriteMemoryFiles::Read(int handle, void* buffer, uint32_t size, void* context) {
  auto& self = *static_cast<CSpriteMemoryFiles*>(context);
  const auto found = self.m_open.find(handle);
  if (found == self.m_open.end() || buffer == nullptr) return 0;
  OpenFile& file = found->second;
  const size_t left = file.bytes->size() - file.position;
  // With 10 bytes and the position at 8, asking for 4 copies 2.
  const size_t count = size == 0 ? left : std::min<size_t>(size, left);
  std::memcpy(buffer, file.bytes->data() + file.position, count);
  file.position += count;
  return static_cast<uint32_t>(count);
}

int CSpriteMemoryFiles::Close(int handle, void* context) {
  return static_cast<CSpriteMemoryFiles*>(context)->m_open.erase(handle) == 1 ? 0 : -1;
}

}  // namespace plat
