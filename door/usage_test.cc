#include "door/usage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qorvetta {
namespace {

std::string SourceFile(const std::string& name) {
  std::ifstream f(std::string(QORVETTA_SOURCE_DIR) + "/" + name);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The manual page as its reader sees the names: "\-" is a hyphen, and font
// changes such as ".BI LINTEL_COM n" split a name that is searched by its
// stem.
std::string ManualPage() {
  std::string text = SourceFile("docs/qorvetta.1");
  for (size_t at; (at = text.find("\\-")) != std::string::npos;) {
    text.replace(at, 2, "-");
  }
  return text;
}

// "LINTEL_COMn" is searched as "LINTEL_COM", "LINTEL_DRIVE_X" as
// "LINTEL_DRIVE_": the placeholder letter is set in another font.
std::vector<std::string> Stems(std::string_view names) {
  std::vector<std::string> stems;
  size_t start = 0;
  while (start <= names.size()) {
    size_t end = names.find(", ", start);
    if (end == std::string_view::npos) end = names.size();
    std::string name(names.substr(start, end - start));
    if (name.ends_with("COMn") || name.ends_with("DRIVE_X")) name.pop_back();
    stems.push_back(name);
    start = end + 2;
  }
  return stems;
}

TEST(UsageTest, ReadmeAndManualPageNameEveryVariableAndTool) {
  const std::string readme = SourceFile("README.md");
  const std::string manual = ManualPage();
  ASSERT_FALSE(readme.empty());
  ASSERT_FALSE(manual.empty());
  for (const UsageItem& item : UsageEnvironment()) {
    for (const std::string& stem : Stems(item.name)) {
      EXPECT_NE(readme.find("`" + stem), std::string::npos) << stem;
      EXPECT_NE(manual.find(stem), std::string::npos) << stem;
    }
  }
  for (const UsageItem& item : UsageTools()) {
    const std::string tool(item.name.substr(0, item.name.find_first_of(" ,")));
    EXPECT_NE(readme.find(tool), std::string::npos) << tool;
    EXPECT_NE(manual.find(tool), std::string::npos) << tool;
  }
  for (const UsageItem& item : UsageRegisterCommands()) {
    const std::string command(item.name.substr(0, item.name.find(' ')));
    EXPECT_NE(readme.find("`" + command), std::string::npos) << command;
    EXPECT_TRUE(manual.find(".B " + command + "\n") != std::string::npos ||
                manual.find(".BI " + command + " ") != std::string::npos)
        << command;
  }
  // The exit statuses, which scripts rely on, in both.
  for (const UsageItem& item : UsageRegisterStatuses()) {
    EXPECT_NE(readme.find("| " + std::string(item.name) + " |"),
              std::string::npos)
        << item.name;
  }
  EXPECT_NE(manual.find("and 4 when another process kept the register locked"),
            std::string::npos);
}

// A variable added to the README's table must be added to the usage too.
TEST(UsageTest, EveryVariableOfTheReadmeTableIsInTheUsage) {
  std::istringstream readme(SourceFile("README.md"));
  std::string names;
  for (const UsageItem& item : UsageEnvironment()) {
    names += std::string(item.name) + ", ";
  }
  bool in_table = false;
  int rows = 0;
  for (std::string line; std::getline(readme, line);) {
    if (line.starts_with("## ")) in_table = line == "## Environment variables";
    if (!in_table || !line.starts_with("| `")) continue;
    ++rows;
    const std::string first = line.substr(2, line.find(" |", 2) - 2);
    for (size_t at = first.find('`'); at != std::string::npos;
         at = first.find('`', first.find('`', at + 1) + 1)) {
      const size_t end = first.find('`', at + 1);
      const std::string name = first.substr(at + 1, end - at - 1);
      EXPECT_NE(names.find(name + ","), std::string::npos) << name;
    }
  }
  EXPECT_GT(rows, 5);
}

TEST(UsageTest, TextFitsAnEightyColumnTerminal) {
  std::istringstream text(UsageText());
  for (std::string line; std::getline(text, line);) {
    EXPECT_LE(line.size(), 79u) << line;
  }
  EXPECT_EQ(VersionText(), "qorvetta " QORVETTA_VERSION "\n");
}

}  // namespace
}  // namespace qorvetta
