#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "files/BigFileBase.h"
#include "platform/system/Paths.h"

class CByteWriter;

// Builds archives in the format CBigFile reads: the header, the file data
// (each file at a 4-byte boundary, data base 32), then the directory tree;
// the header is written last, at the start, once the tree's offset is known.
// Compressed files are coded in memory; a file that does not shrink is
// stored plain.
class CBigFileWriter {
 public:
  // `path` names folders with '\' or '/'; missing folders are created.
  bool AddFile(std::string_view path, std::vector<uint8_t> content);
  bool AddFileFrom(std::string_view path, const std::filesystem::path& source);
  bool AddDirectory(std::string_view path);
  // Adds every folder and file below `root`, named relative to it.
  bool AddTree(const std::filesystem::path& root);
  bool Write(const std::filesystem::path& archive, bool compress);

  // Why the last call failed.
  const std::string& GetError() const { return m_error; }

 private:
  struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const { return plat::CompareNoCase(a, b) < 0; }
  };
  struct File {
    std::vector<uint8_t> content;
    std::filesystem::path source;
    BigFileRecord record;
  };
  struct Folder {
    std::map<std::string, Folder, NoCaseLess> folders;
    std::map<std::string, File, NoCaseLess> files;
  };

  Folder* MakeFolders(const std::vector<std::string>& parts, size_t count);
  bool CheckName(const std::string& name);
  bool Fail(std::string message);
  bool WriteData(std::ostream& out, Folder& folder, bool compress, uint32_t& fileCount, uint32_t& dirCount);
  void WriteTree(CByteWriter& out, const Folder& folder) const;

  Folder m_root;
  std::string m_error;
};
