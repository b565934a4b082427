// A BBS node directory for end-to-end runs: door.cfg, a DOOR.SYS, the
// caller-ID and verifier logs, the door's screens and an Upgrade.bat that
// records the words it was given, one per line, in UPGRADE.OUT.
#ifndef QORVETTA_TESTS_FAKES_NODE_FIXTURE_H_
#define QORVETTA_TESTS_FAKES_NODE_FIXTURE_H_

#include <string>
#include <vector>

#include "tests/fakes/temp_dir.h"

namespace qorvetta {

// Upgrade.bat's lines after its first: the words it was given, one per
// line, into UPGRADE.OUT.
inline const std::string kRecordUpgradeWords =
    "for w in \"$@\"; do printf '%s\\n' \"$w\"; done > UPGRADE.OUT\n";

struct NodeFixture {
  NodeFixture();

  // The 52 lines of a DOOR.SYS for JOHN Q PUBLIC on COM1 with 60 minutes.
  static std::vector<std::string> DoorSysLines();
  // Writes lines with `eol` after each.
  void WriteLines(const std::string& name,
                  const std::vector<std::string>& lines,
                  const std::string& eol = "\r\n");
  // door.cfg: the kit's four lines (drop file `drop_file`) and the door's
  // four (caller-ID log, verifier log, drop-phone switch).
  void WriteConfig(const std::string& drop_file,
                   const std::string& caller_id_log = "IM.LOG",
                   const std::string& verifier_log = "KALIX001.LOG",
                   const std::string& drop_phone = "Y");
  void WriteStandardNode();  // all of the above, every check passing for
                             // 5551234567
  std::vector<std::string> ReadLines(const std::string& name) const;

  TempDir dir;
};

}  // namespace qorvetta

#endif  // QORVETTA_TESTS_FAKES_NODE_FIXTURE_H_
