// An Output over an ANSI colour caller on an in-memory line, with the local
// display on and the kit's text window of rows 1-23, for the screen tests.
#ifndef QORVETTA_SCREEN_SCREEN_TEST_FIXTURE_H_
#define QORVETTA_SCREEN_SCREEN_TEST_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dropfiles/caller_record.h"
#include "screen/output.h"
#include "serial/com.h"
#include "terminal/local_screen.h"
#include "tests/fakes/memory_line.h"

namespace qorvetta {

// ESC "[" + body: one ANSI sequence.
inline std::string Esc(const std::string& body) { return "\x1b[" + body; }
inline const std::string kReset = Esc("0m");

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() : com_(opener_), out_(caller_, com_, local_, input_result_) {
    caller_.Ansi = -1;
    caller_.Color = -1;
    caller_.LocalMode = 0;
    caller_.LocalScreen = -1;
    uint16_t status = 0;
    com_.ComOpen(1, status, 0, 0, 0, 0, 3, ComBackend::kBuiltIn);
    local_.SetWindow(1, 23);
    local_.SetColour(15, 0);
  }

  // What the line received since the last call.
  std::string Sent() { return opener_.line->TakeSent(); }

  // A fresh screen shows exactly what the caller's ANSI terminal shows.
  void ExpectCallerSeesTheLocalScreen(int window_bottom = 25) {
    LocalScreen mirror;
    mirror.SetWindow(1, window_bottom);
    mirror.Write(opener_.line->sent);
    for (int r = 1; r <= 23; ++r) {
      for (int c = 1; c <= 80; ++c) {
        ASSERT_EQ(mirror.GetCell(r, c), local_.GetCell(r, c))
            << "row " << r << " column " << c;
      }
    }
  }

  CallerRecord caller_;
  FakePortOpener opener_;
  Com com_;
  LocalScreen local_;
  std::string input_result_;
  Output out_;
};

}  // namespace qorvetta

#endif  // QORVETTA_SCREEN_SCREEN_TEST_FIXTURE_H_
