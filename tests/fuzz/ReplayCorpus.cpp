// Runs a fuzz entry point once over every file of the folders (or the files)
// named on the command line: the corpus replay that CTest runs in every
// build. A fault shows as a crash or a sanitizer report; a missing or empty
// corpus fails too, so that a misplaced folder cannot pass unseen.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/system/WholeFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::filesystem::path> Inputs(const std::filesystem::path& named) {
  std::vector<std::filesystem::path> inputs;
  std::error_code error;
  if (!std::filesystem::is_directory(named, error)) return {named};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(named, error)) {
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

}  // namespace

int main(int argc, char** argv) {
  int replayed = 0;
  for (int i = 1; i < argc; ++i) {
    for (const std::filesystem::path& input : Inputs(argv[i])) {
      std::string reason;
      const auto bytes = plat::ReadWholeFile(input, &reason);
      if (!bytes) {
        std::fprintf(stderr, "replay: %s: %s\n", input.c_str(), reason.c_str());
        return 1;
      }
      std::printf("replay: %s\n", input.c_str());
      std::fflush(stdout);
      LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
      ++replayed;
    }
  }
  if (replayed == 0) {
    std::fprintf(stderr, "replay: no input to replay\n");
    return 1;
  }
  std::printf("replay: %d inputs\n", replayed);
  return 0;
}
