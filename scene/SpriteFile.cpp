/*
 * Spares a second open of a sprite file: the constructor opens and measures it and leaves the
 * object in `g_waiting`, and `Take` passes its handle to a caller naming the same file on the same
 * manager.
 */
#include "scene/SpriteFile.h"

#include <cstring>

#include "core/Core.h"

namespace {

CSpriteFile* g_waiting = nullptr;

}  // namespace

CSpriteFile::CSpriteFile(CFileManager& files, const char* name) : m_files(files), m_name(name) {
  if (!m_files.Open(m_handle, name, "rb")) {
    m_files.Close(m_handle);
    m_handle = 0;
    return;
  }
  m_size = m_files.GetFileSize(m_handle);
  if (m_size <= 0) {
    m_size = 0;
    return;
  }
  g_waiting = this;
}

CSpriteFile::~CSpriteFile() {
  if (g_waiting == this) g_waiting = nullptr;
  if (m_handle != 0) m_files.Close(m_handle);
}

int CSpriteFile::Take(const CFileManager& files, const char* name) {
  CSpriteFile* file = g_waiting;
  // The name was kept as a pointer, so the caller's string must live as long as the object waits.
  if (file == nullptr || &file->m_files != &files || name == nullptr || std::strcmp(file->m_name, name) != 0) return 0;
  g_waiting = nullptr;
  const int handle = file->m_handle;
  // Zeroed so that the destructor does not close a handle the taker now owns.
  file->m_handle = 0;
  return handle;
}
