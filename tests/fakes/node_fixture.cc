/*
 * Writes a node's files as text into a temporary directory and reads the results back as lines.
 * The standard node is built so that its files agree on one phone number; a test then overwrites a
 * single file or the configuration to change one outcome.
 */
#include "tests/fakes/node_fixture.h"

#include <sys/stat.h>

#include <sstream>

#include "tests/fixtures/sample_drop_files.h"

namespace qorvetta {

NodeFixture::NodeFixture() = default;

// The sample DOOR.SYS, on COM1 of node 1, with the home phone that the
// node's caller ID log holds.
std::vector<std::string> NodeFixture::DoorSysLines() {
  return WithLines(
      kDoorSys52,
      {{1, "COM1:"}, {2, "38400"}, {4, "1"}, {12, "(555) 123-4567"}});
}

void NodeFixture::WriteLines(const std::string& name,
                             const std::vector<std::string>& lines,
                             const std::string& eol) {
  dir.Write(name, JoinLines(lines, eol));
}

void NodeFixture::WriteConfig(const std::string& drop_file,
                              const std::string& caller_id_log,
                              const std::string& verifier_log,
                              const std::string& drop_phone) {
  // A name with a dot is a file of the node; anything else (NONE, none) is
  // written as it stands.
  auto path = [this](const std::string& name) {
    return name.find('.') == std::string::npos ? name : dir / name;
  };
  // The order of these eight lines matters, as the door tells them apart by position.
  WriteLines("door.cfg",
             {dir / drop_file, "Test BBS", "Sam", "Sysop", "qorvetta door",
              path(caller_id_log), path(verifier_log), drop_phone});
}

void NodeFixture::WriteStandardNode() {
  WriteLines("DOOR.SYS", DoorSysLines());
  WriteConfig("DOOR.SYS");
  WriteLines("IM.LOG", {"DATE = 1222", "TIME = 0959", "NMBR = 5551234567",
                        "NAME = PUBLIC JOHN"});
  // A different number, so that the verifier log has no duplicate of the one the tests type.
  WriteLines("KALIX001.LOG",
             {"Call-back verifier log", "- Entered phone number 555-000-1111"});
  // Tests wait for words of these three screens, so a change of wording here must be made there
  // too.
  WriteLines("QORVETTA.TXT", {"\x1b[1;33mPhone verification\x1b[0m",
                              "Type your number when asked."});
  WriteLines("QOROK.TXT", {"\x1b[1;32mYou are verified!\x1b[0m"});
  WriteLines("QORNG.TXT", {"\x1b[1;31mVerification failed.\x1b[0m"});
  dir.Write("Upgrade.bat", "#!/bin/sh\n" + kRecordUpgradeWords);
}

std::vector<std::string> NodeFixture::ReadLines(const std::string& name) const {
  std::vector<std::string> lines;
  std::istringstream in(dir.Read(name));
  std::string line;
  while (std::getline(in, line)) {
    // getline removes only the line feed. Blank lines are kept, and an empty file gives no lines.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace qorvetta
