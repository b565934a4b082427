/*
 * Carries a drop file through read, write and read again, and aborts when a kept field's text
 * differs between the two records. The file under test must already be in the scratch directory.
 */
#include "fuzz/drop_file_fuzz.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "fuzz/fuzz_support.h"
#include "tests/fakes/test_drop_file_host.h"

namespace qorvetta::fuzz {

namespace {

std::vector<std::uintmax_t> SizesOf(const std::vector<std::string>& names) {
  std::vector<std::uintmax_t> sizes;
  for (const std::string& name : names) {
    // A file that can't be sized gives the maximum uintmax_t instead of throwing, so one missing
    // both before and after the write compares equal.
    std::error_code ec;
    sizes.push_back(
        std::filesystem::file_size(ScratchDir::Get().path() + "/" + name, ec));
  }
  return sizes;
}

}  // namespace

CallerRecord StartRecord(std::string_view file_name) {
  CallerRecord c;
  c.DropFilePath = ScratchDir::Get().DosPath(file_name);
  c.BbsName = "FUZZ BBS";
  c.SysopFirstName = "SYS";
  c.SysopLastName = "OP";
  c.SysopName = "SYS OP";
  return c;
}

void ReadWriteRead(const DropFileRun& run) {
  TestDropFileHost host;
  CallerRecord c = StartRecord(run.file_name);
  bool read = false;
  if (!Accepted([&] { read = run.read(c, host); }, "read") || !read) return;
  if (run.write == nullptr) return;

  // The writers take the minutes from MinutesLeftNow, so without this a kept MinutesLeft could
  // come back different.
  c.MinutesLeftNow = c.MinutesLeft;
  const std::vector<std::uintmax_t> before = SizesOf(run.in_place);
  if (!Accepted([&] { run.write(c, host); }, "write")) return;
  FUZZ_CHECK(SizesOf(run.in_place) == before);

  // A fresh record, so that values from the first read can't hide a field the writer lost.
  CallerRecord again = StartRecord(run.file_name);
  if (!Accepted([&] { read = run.read(again, host); }, "read again") || !read) {
    return;
  }
  for (const KeptField& field : run.kept) {
    if (field.text(c) != field.text(again)) {
      std::fprintf(stderr, "%s read \"%s\", written and read back \"%s\"\n",
                   field.name, field.text(c).c_str(),
                   field.text(again).c_str());
      std::abort();
    }
  }
}

}  // namespace qorvetta::fuzz
