// Keys the caller typed before a prompt reached them never answer it, and a
// key pressed once it has is always taken, on a pseudo-terminal (where the
// door's bytes reach the caller as they are written) and on a socket (where
// they have reached the caller's side once it has taken them), plain or
// speaking telnet.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>

#include "tests/e2e/door_process.h"
#include "tests/e2e/end_checks.h"

namespace qorvetta {
namespace {

constexpr int kSocketFd = 5;

enum class Carrier { kPty, kSocket, kTelnet };

struct Way {
  const char* name;
  Carrier carrier;
};

void PrintTo(const Way& w, std::ostream* os) { *os << w.name; }

// The number screen's last bytes: the empty field's first square blanked and
// the cursor put there.
const std::string kNumberScreenDrawn =
    "\x1b[10;30f\x1b[0;37;40m \x1b[0m\x1b[10;30f\x1b[0;37;40m\x1b[0m";

class TypeAheadTest : public OnStandardNode<::testing::TestWithParam<Way>> {
 protected:
  void SetUp() override {
    OnStandardNode::SetUp();
    DoorProcess::Options o = Options();
    if (GetParam().carrier != Carrier::kPty) {
      o.socket_fd = kSocketFd;
      o.env["LINTEL_SOCKET"] = std::to_string(kSocketFd);
    }
    if (GetParam().carrier == Carrier::kTelnet) o.env["LINTEL_TELNET"] = "1";
    door_ = std::make_unique<DoorProcess>(o);
  }

  // The Enter key as the caller's program sends it.
  std::string Enter() const {
    return GetParam().carrier == Carrier::kTelnet ? "\r\n" : "\r";
  }

  // Waits for `text`, then types `keys` at once.
  void AnswerAsSoonAsSeen(const std::string& text, const std::string& keys) {
    ASSERT_TRUE(door_->WaitFor(text)) << Tail(*door_);
    door_->Mark();
    door_->Type(keys);
  }

  // True when nothing after the mark shows `text` for a while.
  bool NotShownFor(const std::string& text, std::chrono::milliseconds time) {
    return !door_->WaitFor(text, time);
  }

  std::unique_ptr<DoorProcess> door_;
};

TEST_P(TypeAheadTest, AKeyPressedAsSoonAsAPromptShowsIsTaken) {
  AnswerAsSoonAsSeen("to Continue", Enter());  // the banner
  ASSERT_TRUE(door_->WaitFor("Type your number")) << Tail(*door_);
  AnswerAsSoonAsSeen("to Continue", Enter());  // QORVETTA.TXT
  AnswerAsSoonAsSeen(kNumberScreenDrawn, "5551234567");
  ASSERT_TRUE(door_->WaitFor("You are verified!")) << Tail(*door_);
  AnswerAsSoonAsSeen("to Continue", Enter());
  EXPECT_TRUE(door_->WaitFor("reloads")) << Tail(*door_);
  EXPECT_EQ(door_->WaitExit(), 0);
  EXPECT_EQ(node_.dir.Read("QORUSED.DAT"), "5551234567     ");
}

TEST_P(TypeAheadTest, TheEnterSentWithTheDigitsLeavesTheResultOnScreen) {
  RunToNumberPrompt(*door_);
  door_->Type("5551234567" + Enter());
  ASSERT_TRUE(door_->WaitFor("You are verified!")) << Tail(*door_);
  ASSERT_TRUE(door_->WaitFor("to Continue")) << Tail(*door_);
  door_->Mark();
  EXPECT_TRUE(NotShownFor("reloads", 1s));
  door_->Type(Enter());
  EXPECT_TRUE(door_->WaitFor("reloads")) << Tail(*door_);
  EXPECT_EQ(door_->WaitExit(), 0);
}

TEST_P(TypeAheadTest, AFastTripleEnterAtTheBannerDoesNotEndTheDoor) {
  ASSERT_TRUE(door_->WaitFor("to Continue")) << Tail(*door_);
  door_->Mark();
  if (GetParam().carrier == Carrier::kPty) {
    // Typed together: the introduction reaches the caller after all three.
    door_->Type(Enter() + Enter() + Enter());
  } else {
    // Pressed a tenth of a second apart while the caller's side has not
    // taken the introduction yet (a slow link, a BBS that relays late).
    for (int i = 0; i < 3; ++i) {
      door_->Type(Enter());
      std::this_thread::sleep_for(100ms);
    }
  }
  ASSERT_TRUE(door_->WaitFor("Type your number")) << Tail(*door_);
  ASSERT_TRUE(door_->WaitFor("to Continue")) << Tail(*door_);
  door_->Mark();
  EXPECT_TRUE(NotShownFor("NUMERIC", 1s)) << "the introduction was passed";
  door_->Type(Enter());
  AnswerAsSoonAsSeen(kNumberScreenDrawn, "5551234567");
  EXPECT_TRUE(door_->WaitFor("You are verified!")) << Tail(*door_);
}

INSTANTIATE_TEST_SUITE_P(Lines, TypeAheadTest,
                         ::testing::Values(Way{"Pty", Carrier::kPty},
                                           Way{"Socket", Carrier::kSocket},
                                           Way{"Telnet", Carrier::kTelnet}),
                         [](const ::testing::TestParamInfo<Way>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace qorvetta
