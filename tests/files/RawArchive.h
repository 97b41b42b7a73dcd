#pragma once

// Archives built byte by byte, independently of CBigFileWriter, so that the
// reader and the tools are checked against the format itself.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

class RawArchive {
 public:
  static constexpr std::string_view kVersion{"VeskBF - 2.02.0\x1A", 16};

  // Appends bytes to the data area; the result is their offset from the
  // data base (32: the data follows the header).
  uint32_t AddData(std::string_view bytes) {
    const auto offset = uint32_t(m_data.size());
    m_data += bytes;
    return offset;
  }
  // Tree pieces, written in the order of the calls.
  RawArchive& Count(uint32_t n) { return U32(m_tree, n); }
  RawArchive& Dir(std::string_view name, uint32_t entries) {
    Name(name);
    U32(m_tree, 1);
    return Count(entries);
  }
  RawArchive& File(std::string_view name, uint32_t size, uint32_t compressed, uint32_t offset, uint32_t flags = 2) {
    Name(name);
    U32(m_tree, flags);
    U32(m_tree, size);
    U32(m_tree, compressed);
    return U32(m_tree, offset);
  }
  RawArchive& Raw(std::string_view bytes) {
    m_tree += bytes;
    return *this;
  }

  // The header, the data, then the tree.
  std::string Build(uint32_t fileCount = 0, std::string_view version = kVersion) const {
    return Header(version, fileCount, uint32_t(32 + m_data.size()), 32) + m_data + m_tree;
  }
  // The header, the tree, then the data: the last entry's bytes end the file.
  std::string BuildTreeFirst(uint32_t fileCount) const {
    return Header(kVersion, fileCount, 32, uint32_t(32 + m_tree.size())) + m_tree + m_data;
  }

  static void Save(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }

 private:
  static std::string Header(std::string_view version, uint32_t fileCount, uint32_t treeOffset, uint32_t dataBase) {
    std::string out(version);
    Put(out, 0);
    Put(out, fileCount);
    Put(out, treeOffset);
    Put(out, dataBase);
    return out;
  }
  static void Put(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += char(v >> (8 * i));
  }
  RawArchive& U32(std::string& s, uint32_t v) {
    Put(s, v);
    return *this;
  }
  void Name(std::string_view name) {
    Put(m_tree, uint32_t(name.size()));
    m_tree += name;
  }

  std::string m_data;
  std::string m_tree;
};
