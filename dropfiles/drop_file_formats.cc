/*
 * Holds the table that ties each drop file format to its path rule, reader and writer, and answers
 * lookups in it. A path picks the row, whose read function fills the caller record; later the kind
 * stored in that record finds the row again for writing back. Small adapters give the readers one
 * common signature, whether or not they can fail or need configuration lines. An empty ReadFailure
 * means the caller was read, while faults pass through as exceptions.
 */
#include "dropfiles/drop_file_formats.h"

#include <algorithm>
#include <array>

#include "dropfiles/drop_file_steps.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/numbers.h"

namespace qorvetta {

namespace {

// A reader that takes no configuration lines and reads the caller or faults.
template <void (*Read)(CallerRecord&, DropFileReaderHost&)>
std::optional<ReadFailure> Plain(CallerRecord& c, DropFileReaderHost& host,
                                 const NextConfigLine&) {
  // Read is a template argument, so each reader gets its own plain function whose address can
  // stand in the constexpr table.
  Read(c, host);
  return std::nullopt;
}

// A reader that takes no configuration lines and may end the run itself.
template <std::optional<ReadFailure> (*Read)(CallerRecord&,
                                             DropFileReaderHost&)>
std::optional<ReadFailure> MayFail(CallerRecord& c, DropFileReaderHost& host,
                                   const NextConfigLine&) {
  return Read(c, host);
}

// USERINFO.DAT comes with a DOOR.SYS in the same directory, read first. The
// path is put back on every way out, so a fault names the file configured.
std::optional<ReadFailure> ReadUserinfoWithDoorSys(CallerRecord& c,
                                                   DropFileReaderHost& host,
                                                   const NextConfigLine&) {
  // This must be a copy, since c.DropFilePath itself is changed below.
  const std::string path = c.DropFilePath;
  // The destructor also runs when a reader throws. It holds references only, which works because
  // path is declared before it and so is destroyed after it.
  struct RestorePath {
    CallerRecord& c;
    const std::string& path;
    ~RestorePath() { c.DropFilePath = path; }
  } restore{c, path};
  // The table's rule guarantees that the path ends in the twelve characters of USERINFO.DAT, so
  // C:\BBS\USERINFO.DAT becomes C:\BBS\DOOR.SYS.
  c.DropFilePath = path.substr(0, path.size() - 12) + "DOOR.SYS";
  ReadDoorSys(c, host);
  // ReadUserinfo reads from c.DropFilePath, so the path must be back before the call and not only
  // at the end.
  c.DropFilePath = path;
  ReadUserinfo(c, host);
  return std::nullopt;
}

// GTUSER.BBS carries no port or node: configuration lines 5 and 6 give them,
// and either below 1 becomes 1.
std::optional<ReadFailure> ReadGtuserWithPortAndNode(
    CallerRecord& c, DropFileReaderHost& host,
    const NextConfigLine& next_config_line) {
  // Each call takes the next configuration line, so the port has to be asked for before the node.
  // A line that is not there leaves the record's value as it was.
  if (std::optional<std::string> port = next_config_line()) {
    c.ComPort = *port;
    c.ComPortNumber = NumericValue32(*port);
  }
  if (std::optional<std::string> node = next_config_line()) {
    c.NodeNumber = NumericValue32(*node);
  }
  ReadGtuser(c, host);
  // The lower limit is applied last, so it covers absent lines as well as 0 and negative numbers.
  c.ComPortNumber = std::max<Int>(c.ComPortNumber, 1);
  c.NodeNumber = std::max<Int>(c.NodeNumber, 1);
  return std::nullopt;
}

using Rule = DropFileFormat::PathRule;

// Rows are searched from the top and the first match wins, so order matters if two rules could fit
// one path. DORINFO is searched for within the name because its node character varies. A null
// writer marks a format that is never written back. The array size must be kept in step with the
// rows: a size too large would leave blank rows at the end.
constexpr std::array<DropFileFormat, 10> kFormats{{
    {DropFileKind::kPcboardSys, Rule::kEndsWith, "PCBOARD.SYS", "PCBOARD.SYS",
     MayFail<ReadPcboardSys>, WritePcboardSys, kPcboardSysStep},
    {DropFileKind::kUsersSys, Rule::kEndsWith, "USERS.SYS", "USERS.SYS",
     MayFail<ReadUsersSys>, WriteUsersSys, kUsersSysStep},
    {DropFileKind::kDoorSys, Rule::kEndsWith, "DOOR.SYS", "DOOR.SYS",
     Plain<ReadDoorSys>, WriteDoorSys, kDoorSysStep},
    {DropFileKind::kCallinfoBbs, Rule::kEndsWith, "CALLINFO.BBS",
     "CALLINFO.BBS", Plain<ReadCallinfo>, WriteCallinfo, kCallinfoStep},
    {DropFileKind::kDorinfoDef, Rule::kLast12Contain, "DORINFO", "DORINFOx.DEF",
     Plain<ReadDorinfo>, WriteDorinfo, kDorinfoStep},
    {DropFileKind::kSfdoorsDat, Rule::kEndsWith, "SFDOORS.DAT", "SFDOORS.DAT",
     Plain<ReadSfdoors>, WriteSfdoors, kSfdoorsStep},
    // The DOOR.SYS read beside it stays as the BBS wrote it.
    {DropFileKind::kUserinfoDat, Rule::kEndsWith, "USERINFO.DAT",
     "USERINFO.DAT", ReadUserinfoWithDoorSys, WriteUserinfo, kUserinfoStep},
    {DropFileKind::kGtuserBbs, Rule::kEndsWith, "GTUSER.BBS", "GTUSER.BBS",
     ReadGtuserWithPortAndNode, nullptr, kGtuserTribbsStep},
    {DropFileKind::kTribbsSys, Rule::kEndsWith, "TRIBBS.SYS", "TRIBBS.SYS",
     Plain<ReadTribbs>, WriteTribbs, kGtuserTribbsStep},
    // Linux BBSes: tried after the nine classic formats.
    {DropFileKind::kDoor32Sys, Rule::kEndsWith, "DOOR32.SYS", "DOOR32.SYS",
     Plain<ReadDoor32Sys>, nullptr, kGtuserTribbsStep},
}};

// The comparison is exact, so the path must already be in upper case.
bool Matches(const DropFileFormat& f, std::string_view upper_path) {
  if (f.rule == Rule::kEndsWith) return upper_path.ends_with(f.path_text);
  // Looking at the last twelve characters only keeps a directory called DORINFO further up the
  // path from matching. A shorter path is taken whole, since subtracting 12 from its size would
  // wrap around.
  const std::string_view last12 =
      upper_path.substr(upper_path.size() > 12 ? upper_path.size() - 12 : 0);
  return last12.find(f.path_text) != std::string_view::npos;
}

}  // namespace

// The table is constant and lasts for the whole run, so the span, and the row pointers returned
// below, stay valid.
std::span<const DropFileFormat> DropFileFormats() { return kFormats; }

// Returns null for a kind that has no row, so callers must check before using the result.
const DropFileFormat* DropFileFormatOfKind(DropFileKind kind) {
  const auto found =
      std::find_if(kFormats.begin(), kFormats.end(),
                   [kind](const DropFileFormat& f) { return f.kind == kind; });
  return found == kFormats.end() ? nullptr : &*found;
}

const DropFileFormat* DropFileFormatForPath(std::string_view upper_path) {
  const auto found = std::find_if(
      kFormats.begin(), kFormats.end(),
      [upper_path](const DropFileFormat& f) { return Matches(f, upper_path); });
  return found == kFormats.end() ? nullptr : &*found;
}

bool WriteBackDropFile(const CallerRecord& c, DropFileWriterHost& host) {
  const DropFileFormat* f = DropFileFormatOfKind(c.DropFileKind);
  if (!f) return false;
  // A format without a writer writes nothing and still returns true; false means that the record's
  // kind is not in the table.
  if (f->write) f->write(c, host);
  return true;
}

std::string DropFileFormatNames() {
  std::string names;
  for (size_t i = 0; i < kFormats.size(); ++i) {
    // The last name is joined with "or" and the others with commas, so the text ends in
    // "TRIBBS.SYS or DOOR32.SYS".
    if (i > 0) names += i + 1 == kFormats.size() ? " or " : ", ";
    names += kFormats[i].name;
  }
  return names;
}

}  // namespace qorvetta
