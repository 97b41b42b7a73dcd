#pragma once

class CFileManager;

// A sprite file opened to size the block it is loaded into. The sprite
// library opens the file again by name to load it; that open takes this
// handle instead, so that a packed file is located and its stream started
// once. Closed here when no open took it. Main thread only, one at a time.
class CSpriteFile {
 public:
  CSpriteFile(CFileManager& files, const char* name);
  ~CSpriteFile();
  CSpriteFile(const CSpriteFile&) = delete;
  CSpriteFile& operator=(const CSpriteFile&) = delete;

  // The file's size; 0 when it cannot be opened or is empty.
  int Size() const { return m_size; }

  // The handle of the file opened as `name` on `files`, handed over once;
  // 0 when no such file waits.
  static int Take(const CFileManager& files, const char* name);

 private:
  CFileManager& m_files;
  const char* m_name;
  int m_handle = 0;
  int m_size = 0;
};
