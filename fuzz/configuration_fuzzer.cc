// Fuzzes the configuration file as start-up, the door and the node check
// read it. The first byte chooses the command line's switches after the
// file's name (bit 0 LOCAL, bit 1 /FD, bit 2 a port /n, bit 3 *n, bit 4
// /%IRQ%); then two parts (SplitParts): C:\DOOR.CFG, and a drop file put in
// the same directory as DOOR.SYS, GTUSER.BBS and DOOR32.SYS. Drive C: is the
// scratch directory, and line 1's %PCBDRIVE%, %PCBDIR%, %PCBNODE% and
// %WCNODEID% are set.
//
// Checked: reading the set-up never throws, keeps at most the kit's four
// lines and sixteen of the door's; the door's own lines read either whole
// (lines 2 to 4 upper-cased) or as a Fault; the node check never throws,
// and never calls a node ready that start-up would stop on.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/door_config.h"
#include "door/node_check.h"
#include "fuzz/fuzz_support.h"
#include "kit/config_lines.h"
#include "kit/node_set_up.h"
#include "platform/dos_names.h"
#include "platform/environment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qorvetta;
  if (size == 0) return 0;
  const fuzz::ScratchDir& dir = fuzz::ScratchDir::Get();
  dir.Clear();
  const std::vector<std::string_view> parts =
      fuzz::SplitParts(fuzz::AsText(data + 1, size - 1), 2);
  dir.Write("DOOR.CFG", parts[0]);
  for (const char* name : {"DOOR.SYS", "GTUSER.BBS", "DOOR32.SYS"}) {
    dir.Write(name, parts[1]);
  }

  std::string command_line = "C:\\DOOR.CFG";
  const char* switches[] = {" LOCAL", " /FD", " /3", " *4", " /%IRQ%"};
  for (int bit = 0; bit < 5; ++bit) {
    if ((data[0] >> bit) & 1) command_line += switches[bit];
  }
  const MapEnvironment env({{"LINTEL_DRIVE_C", dir.path()},
                            {"PCBDRIVE", "C:"},
                            {"PCBDIR", "\\"},
                            {"PCBNODE", "1"},
                            {"WCNODEID", "2"},
                            {"IRQ", "4"}});
  const LocalTime now{2026, 12, 22, 14, 5, 9};

  const NodeSetUp u = ReadNodeSetUp(command_line, env, now);
  FUZZ_CHECK(u.KitLines.size() <= 4);
  FUZZ_CHECK(u.DoorLines.size() <= 16);
  if (!u.Stop) {
    ConfigLines lines(u.ConfigFilePath, u.DoorLines, u.DoorLinesFault);
    fuzz::Accepted(
        [&] {
          const DoorConfig config = ReadDoorConfig(lines);
          FUZZ_CHECK(UpperCase(config.CallerIdLogPath) ==
                     config.CallerIdLogPath);
          FUZZ_CHECK(UpperCase(config.VerifierLogPath) ==
                     config.VerifierLogPath);
          FUZZ_CHECK(UpperCase(config.DropPhoneCheck) == config.DropPhoneCheck);
        },
        "door lines");
  }

  std::string report;
  const bool ready = CheckNode(command_line, env, now, report);
  FUZZ_CHECK(!ready || !u.Stop);
  return 0;
}
