// The include rules are the layer table of docs/HACKING.md: each folder's
// sources include only their own folder's headers and those of the folders
// its row names. The table is read as it stands, so that moving a piece from
// one layer to another is one edit of the code and one of the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace qorvetta {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = QORVETTA_SOURCE_DIR;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder's row: what it may use besides itself.
struct Layer {
  std::set<std::string> may_use;
  bool any = false;  // tests/: the layer under test
};

// The rows of the table: "| `kit/` | holds | output, dropfiles, ... |". A
// row may name the folders it uses, "all of the above", or none ("nothing",
// "the C library").
std::map<std::string, Layer> LayerTable(std::vector<std::string>& problems) {
  std::map<std::string, Layer> table;
  std::vector<std::string> above;
  std::istringstream text(ReadFile(kSource / "docs/HACKING.md"));
  for (std::string line; std::getline(text, line);) {
    if (!line.starts_with("| `")) continue;
    const size_t name_end = line.find("/` |");
    const size_t use_start = line.rfind(" | ");
    if (name_end == std::string::npos || use_start == std::string::npos) {
      problems.push_back("a row not read: " + line);
      continue;
    }
    const std::string folder = line.substr(3, name_end - 3);
    std::string uses = line.substr(use_start + 3);
    uses = uses.substr(0, uses.rfind(" |"));
    Layer layer;
    if (uses == "the layer under test") {
      layer.any = true;
    } else if (uses == "all of the above") {
      layer.may_use.insert(above.begin(), above.end());
    } else if (uses != "nothing" && uses != "the C library") {
      for (size_t start = 0; start < uses.size();) {
        size_t end = uses.find(", ", start);
        if (end == std::string::npos) end = uses.size();
        const std::string used = uses.substr(start, end - start);
        if (table.count(used) == 0) {
          problems.push_back(folder + "/ uses \"" + used +
                             "\", which is no folder above it");
        }
        layer.may_use.insert(used);
        start = end + 2;
      }
    }
    table[folder] = layer;
    above.push_back(folder);
  }
  return table;
}

// The folders named by the quoted includes of `source`: "kit/session.h"
// names kit.
std::vector<std::string> IncludedFolders(const fs::path& source) {
  std::vector<std::string> folders;
  std::istringstream text(ReadFile(source));
  for (std::string line; std::getline(text, line);) {
    if (!line.starts_with("#include \"")) continue;
    const size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string folder = line.substr(10, slash - 10);
    // Headers from outside the tree ("gtest/gtest.h") are no layer's.
    if (fs::is_directory(kSource / folder)) folders.push_back(folder);
  }
  return folders;
}

TEST(LayersTest, EachFolderIncludesOnlyWhatItsRowOfTheTableNames) {
  std::vector<std::string> problems;
  const std::map<std::string, Layer> table = LayerTable(problems);
  ASSERT_GT(table.size(), 5u) << "the layer table of docs/HACKING.md";
  for (const auto& [folder, layer] : table) {
    if (layer.any) continue;
    if (!fs::is_directory(kSource / folder)) {
      problems.push_back(folder + "/ is in the table but not in the tree");
      continue;
    }
    for (const fs::directory_entry& entry :
         fs::recursive_directory_iterator(kSource / folder)) {
      const fs::path& path = entry.path();
      if (path.extension() != ".cc" && path.extension() != ".h") continue;
      // Unit tests beside the code may use the test support too.
      const bool test = path.stem().string().ends_with("_test");
      for (const std::string& used : IncludedFolders(path)) {
        if (used == folder || layer.may_use.count(used) != 0) continue;
        if (test && used == "tests") continue;
        problems.push_back(fs::relative(path, kSource).string() + " includes " +
                           used + "/");
      }
    }
  }
  // Every folder of the door's code has a row.
  for (const fs::directory_entry& entry : fs::directory_iterator(kSource)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_directory() || table.count(name) != 0 || name == "fuzz" ||
        name == "bench" || !fs::exists(entry.path() / "CMakeLists.txt")) {
      continue;
    }
    bool sources = false;
    for (const fs::directory_entry& file : fs::directory_iterator(entry)) {
      sources = sources || file.path().extension() == ".cc";
    }
    if (sources) problems.push_back(name + "/ has no row in the table");
  }
  for (const std::string& problem : problems) ADD_FAILURE() << problem;
}

}  // namespace
}  // namespace qorvetta
