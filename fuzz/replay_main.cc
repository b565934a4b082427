// Replays inputs through a fuzz target without the fuzzing engine: runs
// LLVMFuzzerTestOneInput once on every file named on the command line, and on
// every regular file (in name order) of every directory named there. A crash
// or a sanitizer report ends the run; finding no input at all is a failure
// too, so that a missing corpus directory does not pass unnoticed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::filesystem::path> InputsOf(const std::filesystem::path& p) {
  std::vector<std::filesystem::path> inputs;
  if (std::filesystem::is_directory(p)) {
    for (const auto& e : std::filesystem::directory_iterator(p)) {
      if (e.is_regular_file()) inputs.push_back(e.path());
    }
    std::sort(inputs.begin(), inputs.end());
  } else if (std::filesystem::is_regular_file(p)) {
    inputs.push_back(p);
  } else {
    std::fprintf(stderr, "no such input: %s\n", p.c_str());
  }
  return inputs;
}

}  // namespace

int main(int argc, char** argv) {
  size_t replayed = 0;
  for (int i = 1; i < argc; ++i) {
    for (const auto& input : InputsOf(argv[i])) {
      std::ifstream f(input, std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(f),
                              std::istreambuf_iterator<char>()};
      // A copy in its own allocation, so that AddressSanitizer sees a read
      // one past the end of the input.
      std::vector<uint8_t> copy(bytes.begin(), bytes.end());
      LLVMFuzzerTestOneInput(copy.data(), copy.size());
      ++replayed;
    }
  }
  std::printf("replayed %zu inputs\n", replayed);
  return replayed > 0 ? 0 : 1;
}
