/*
 * Collects folders and files in an in-memory tree, then writes the tree out as one archive. The
 * adding calls split a path, check its parts and extend m_root; content named by a source path is
 * read only while writing. Write runs WriteData before WriteTree, because the first fills in the
 * records that the second copies out. Both walk sorted maps and take a folder's files before its
 * subfolders.
 */
#include "files/BigFileWriter.h"

#include <fstream>

#include "base/ByteWriter.h"
#include "files/Lzss.h"
#include "platform/system/WholeFile.h"

// Returns false so that a check can record its reason and give up in one statement. Success does
// not clear the text.
bool CBigFileWriter::Fail(std::string message) {
  m_error = std::move(message);
  return false;
}

// Names the reader can find and an extractor can write without leaving its
// folder.
bool CBigFileWriter::CheckName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return Fail("invalid name \"" + name + "\"");
  if (name.size() > kBigFileMaxNameLength) return Fail("name longer than 259 bytes: " + name);
  if (name.find('\0') != std::string::npos || name.find(':') != std::string::npos) {
    return Fail("invalid character in name \"" + name + "\"");
  }
  return true;
}

// Walks down from the root through the first count parts and returns the folder reached, which is
// the root itself for 0. Folders created before a refused part stay in the tree.
CBigFileWriter::Folder* CBigFileWriter::MakeFolders(const std::vector<std::string>& parts, size_t count) {
  Folder* folder = &m_root;
  for (size_t i = 0; i < count; ++i) {
    if (!CheckName(parts[i])) return nullptr;
    // The maps ignore case, so a file "Data" also blocks a folder "DATA".
    if (folder->files.count(parts[i])) {
      Fail("\"" + parts[i] + "\" is both a file and a folder");
      return nullptr;
    }
    folder = &folder->folders[parts[i]];
  }
  return folder;
}

bool CBigFileWriter::AddDirectory(std::string_view path) {
  const std::vector<std::string> parts = CBigFileBase::SplitPath(path);
  return MakeFolders(parts, parts.size()) != nullptr;
}

bool CBigFileWriter::AddFile(std::string_view path, std::vector<uint8_t> content) {
  const std::vector<std::string> parts = CBigFileBase::SplitPath(path);
  if (parts.empty()) return Fail("empty file name");
  // For a\b\c.txt the count is 2: a and b become folders, and c.txt is left for the file.
  Folder* folder = MakeFolders(parts, parts.size() - 1);
  const std::string& name = parts.back();
  if (!folder || !CheckName(name)) return false;
  if (content.size() > size_t(INT32_MAX)) return Fail("file larger than 2 GiB: " + std::string(path));
  if (folder->folders.count(name)) return Fail("\"" + name + "\" is both a file and a folder");
  // emplace never overwrites, so the first file of a name stays and the second is refused.
  if (!folder->files.emplace(name, File{std::move(content), {}, {}}).second) {
    return Fail("two files named \"" + std::string(path) + "\" (names ignore case)");
  }
  return true;
}

bool CBigFileWriter::AddFileFrom(std::string_view path, const std::filesystem::path& source) {
  if (!AddFile(path, {})) return false;
  const std::vector<std::string> parts = CBigFileBase::SplitPath(path);
  // AddFile has just accepted these same parts, so this walk finds the folder and cannot return
  // null.
  MakeFolders(parts, parts.size() - 1)->files[parts.back()].source = source;
  return true;
}

bool CBigFileWriter::AddTree(const std::filesystem::path& root) {
  std::error_code error;
  std::filesystem::recursive_directory_iterator it(root, error), end;
  if (error) return Fail("cannot read folder " + root.string() + ": " + error.message());
  for (; it != end; it.increment(error)) {
    if (error) return Fail("cannot read folder " + root.string() + ": " + error.message());
    const std::string name = std::filesystem::relative(it->path(), root).generic_string();
    if (it->is_directory()) {
      if (!AddDirectory(name)) return false;
    } else if (it->is_regular_file()) {
      if (!AddFileFrom(name, it->path())) return false;
    } else {
      // A socket, device or dangling link fails the whole call instead of being left out
      // unnoticed.
      return Fail("not a file or a folder: " + it->path().string());
    }
  }
  return true;
}

bool CBigFileWriter::WriteData(std::ostream& out, Folder& folder, bool compress, uint32_t& fileCount,
                               uint32_t& dirCount) {
  CLzssCodec codec;
  codec.Init(kLzssCheckNumber);
  for (auto& [name, file] : folder.files) {
    std::vector<uint8_t> content;
    if (!file.source.empty()) {
      std::string reason;
      const auto bytes = plat::ReadWholeFile(file.source, &reason);
      if (!bytes) return Fail("cannot read " + file.source.string() + ": " + reason);
      content.assign(bytes->begin(), bytes->end());
    }
    const std::vector<uint8_t>& data = file.source.empty() ? file.content : content;
    // AddFile saw only empty content for a sourced file, so the limit is tested on the bytes read
    // now.
    if (data.size() > size_t(INT32_MAX)) return Fail("file larger than 2 GiB: " + file.source.string());
    const auto at = uint64_t(out.tellp());
    if (at - kBigFileHeaderSize > UINT32_MAX) return Fail("archive larger than 4 GiB");
    // Offsets count from the end of the header, so the first file gets 0; if it has 10 bytes it is
    // padded to 12, and the next one gets 12.
    file.record = BigFileRecord{uint32_t(data.size()), 0, uint32_t(at - kBigFileHeaderSize)};
    std::vector<uint8_t> coded;
    const int bound = LzssMaxEncodedSize(int(data.size()));
    if (compress && !data.empty() && bound > 0) {
      coded.resize(size_t(bound));
      coded.resize(size_t(LzssEncodeBlock(codec, data.data(), coded.data(), int(data.size()))));
    }
    const bool useCoded = !coded.empty() && coded.size() < data.size();
    file.record.compressed = useCoded ? 1 : 0;
    const std::vector<uint8_t>& stored = useCoded ? coded : data;
    out.write(reinterpret_cast<const char*>(stored.data()), std::streamsize(stored.size()));
    static const char kPad[4] = {};
    // The outer remainder turns a padding of 4 into 0: 10 bytes get 2, 12 bytes get none.
    out.write(kPad, std::streamsize((4 - stored.size() % 4) % 4));
    ++fileCount;
  }
  for (auto& [name, child] : folder.folders) {
    ++dirCount;
    if (!WriteData(out, child, compress, fileCount, dirCount)) return false;
  }
  return bool(out);
}

// Writes an entry count, then the entries; a subfolder's own listing follows its flag at once, so
// its count is what marks its end. The records must already be filled by WriteData.
void CBigFileWriter::WriteTree(CByteWriter& out, const Folder& folder) const {
  out.U32(uint32_t(folder.files.size() + folder.folders.size()));
  for (const auto& [name, file] : folder.files) {
    out.Text(name);
    out.U32(kBigFileFileFlag);
    out.U32(file.record.size);
    out.U32(file.record.compressed);
    out.U32(file.record.offset);
  }
  for (const auto& [name, child] : folder.folders) {
    out.Text(name);
    out.U32(kBigFileDirectoryFlag);
    WriteTree(out, child);
  }
}

bool CBigFileWriter::Write(const std::filesystem::path& archive, bool compress) {
  std::ofstream out(archive, std::ios::binary | std::ios::trunc);
  if (!out) return Fail("cannot create " + archive.string());
  // Zeros hold the header's place so that the file data starts right behind it.
  out.write(std::string(kBigFileHeaderSize, '\0').data(), kBigFileHeaderSize);
  uint32_t fileCount = 0;
  uint32_t dirCount = 0;
  if (!WriteData(out, m_root, compress, fileCount, dirCount)) return false;
  const auto treeOffset = uint64_t(out.tellp());
  if (treeOffset > UINT32_MAX) return Fail("archive larger than 4 GiB");
  CByteWriter tree;
  WriteTree(tree, m_root);
  out.write(tree.Data().data(), std::streamsize(tree.Size()));
  CByteWriter header;
  header.Bytes(kBigFileVersionText, kBigFileVersionSize);
  header.U32(dirCount);
  header.U32(fileCount);
  header.U32(uint32_t(treeOffset));
  header.U32(kBigFileHeaderSize);
  out.seekp(0);
  out.write(header.Data().data(), std::streamsize(header.Size()));
  // Closing flushes the buffered bytes, so a late write error is seen by the test below.
  out.close();
  if (!out) return Fail("cannot write " + archive.string());
  return true;
}
