#include "dropfiles/read_drop_file.h"

#include <algorithm>

#include "dropfiles/drop_files.h"
#include "dropfiles/numbers.h"

namespace qorvetta {

namespace {

// USERINFO.DAT comes with a DOOR.SYS in the same directory, read first. The
// path is put back on every way out, so a fault names the file configured.
void ReadUserinfoWithDoorSys(CallerRecord& c, DropFileHost& host) {
  const std::string path = c.DropFilePath;
  struct RestorePath {
    CallerRecord& c;
    const std::string& path;
    ~RestorePath() { c.DropFilePath = path; }
  } restore{c, path};
  c.DropFilePath = path.substr(0, path.size() - 12) + "DOOR.SYS";
  ReadDoorSys(c, host);
  c.DropFilePath = path;
  ReadUserinfo(c, host);
}

// GTUSER.BBS carries no port or node: configuration lines 5 and 6 give them,
// and either below 1 becomes 1.
void ReadGtuserWithPortAndNode(CallerRecord& c, DropFileHost& host,
                               const NextConfigLine& next_config_line) {
  if (std::optional<std::string> port = next_config_line()) {
    c.ComPort = *port;
    c.ComPortNumber = NumericValue32(*port);
  }
  if (std::optional<std::string> node = next_config_line()) {
    c.NodeNumber = NumericValue32(*node);
  }
  ReadGtuser(c, host);
  c.ComPortNumber = std::max<Int>(c.ComPortNumber, 1);
  c.NodeNumber = std::max<Int>(c.NodeNumber, 1);
}

}  // namespace

bool ReadDropFile(Int kind, CallerRecord& c, DropFileHost& host,
                  const NextConfigLine& next_config_line) {
  switch (kind) {
    case kPcboardSys:
      ReadPcboardSys(c, host);
      return true;
    case kUsersSys:
      ReadUsersSys(c, host);
      return true;
    case kDoorSys:
      ReadDoorSys(c, host);
      return true;
    case kCallinfoBbs:
      ReadCallinfo(c, host);
      return true;
    case kDorinfoDef:
      ReadDorinfo(c, host);
      return true;
    case kSfdoorsDat:
      ReadSfdoors(c, host);
      return true;
    case kUserinfoDat:
      ReadUserinfoWithDoorSys(c, host);
      return true;
    case kGtuserBbs:
      ReadGtuserWithPortAndNode(c, host, next_config_line);
      return true;
    case kTribbsSys:
      ReadTribbs(c, host);
      return true;
    case kDoor32Sys:
      ReadDoor32Sys(c, host);
      return true;
    default:
      return false;
  }
}

}  // namespace qorvetta
