#include "platform/fault.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace qorvetta {
namespace {

TEST(FaultTest, MapsErrnoToTheDoorsErrorNumbers) {
  struct Case {
    int err;
    int number;
  } cases[] = {
      {ENOENT, 53}, {ENOSPC, 61},  {EIO, 57},    {EACCES, 70},
      {EPERM, 70},  {ENOTDIR, 76}, {EISDIR, 75}, {ELOOP, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    EXPECT_EQ(ErrorNumberFromErrno(c.err), c.number);
  }
}

TEST(FaultTest, CarriesNumberLocationAndContext) {
  try {
    ThrowErrno(ENOENT, "QORVETTA.TXT");
    ADD_FAILURE() << "nothing thrown";
  } catch (const Fault& f) {
    EXPECT_EQ(f.error_number(), kFileNotFound);
    EXPECT_FALSE(f.location());
    EXPECT_EQ(f.context(), "QORVETTA.TXT");
  }
  const Fault f(kInputPastEnd, "DOOR.SYS", 4);
  EXPECT_EQ(f.location(), 4);
}

}  // namespace
}  // namespace qorvetta
