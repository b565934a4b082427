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

// A fault names the file as the system opened it and the system's reason;
// what the door was doing is said once, by the code nearest the fault.
TEST(FaultTest, CarriesNumberLocationAndCause) {
  try {
    WhileDoing("showing the screen", [] {
      WhileDoing("reading the introduction",
                 [] { ThrowErrno(ENOENT, "QORVETTA.TXT"); });
    });
    ADD_FAILURE() << "nothing thrown";
  } catch (const Fault& f) {
    EXPECT_EQ(f.error_number(), kFileNotFound);
    EXPECT_FALSE(f.location());
    EXPECT_EQ(f.subject(), PathAsOpened("QORVETTA.TXT"));
    EXPECT_EQ(f.subject().front(), '/');
    EXPECT_EQ(f.Cause(), "reading the introduction " +
                             PathAsOpened("QORVETTA.TXT") +
                             ": No such file or directory");
  }
  Fault f(kInputPastEnd, "/srv/door.cfg", "the file ends after line 6", 4);
  EXPECT_EQ(f.location(), 4);
  EXPECT_EQ(f.Cause(), "/srv/door.cfg: the file ends after line 6");
  // Without a file, the doing and the reason.
  Fault memory(7, "", "Cannot allocate memory");
  memory.SetDoing("running the door");
  EXPECT_EQ(memory.Cause(), "running the door: Cannot allocate memory");
}

}  // namespace
}  // namespace qorvetta
