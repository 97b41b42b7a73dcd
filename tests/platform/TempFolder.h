/*
 * Gives a test a folder of its own with a random name, helpers to write and read files in it, and
 * its removal when the object goes.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

// A fresh folder under the system's temporary folder, removed at the end of the test.
class TempFolder {
 public:
  TempFolder() {
    std::random_device seed;
    m_path = std::filesystem::temp_directory_path() / ("engine-test-" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(m_path);
  }
  ~TempFolder() {
    std::error_code error;
    // A test may have taken rights away, so the owner's are added back before the removal. Both
    // calls report through `error`, as an exception leaving a destructor would end the program.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(m_path, error);
  }
  // Two copies would remove the same folder.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return m_path; }

  // Writes `content` byte for byte to `relative`, creating its folders.
  std::filesystem::path Write(const std::filesystem::path& relative, const std::string& content) const {
    const std::filesystem::path file = m_path / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file;
  }

  std::string Read(const std::filesystem::path& relative) const {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(m_path / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path m_path;
};
