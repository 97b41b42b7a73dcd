#pragma once

#include <filesystem>

// Makes a folder the process's current one for the length of a scope, as
// an author runs a tool from the folder of the files: the tools a test
// starts take it too.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::filesystem::path& folder) : m_before(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolder() { std::filesystem::current_path(m_before); }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::filesystem::path m_before;
};
