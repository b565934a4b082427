// What a caller meets at the door's prompts: how long after a screen's last
// byte its press-Enter prompt begins (the banner, the introduction, the
// result screen), whether a key sent a tenth of a second after the prompt
// showed is taken, and whether the Enter a line-mode client sends with the
// ten digits answers the result screen's prompt (it must not). Each round is
// a whole call of the real door, as a caller makes it.
//
//   prompt_bench [--runs N] [--key-after-ms M]
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_util.h"
#include "bench/door_driver.h"

namespace qorvetta::bench {
namespace {

using namespace std::chrono_literals;

// A press-Enter prompt begins by clearing row 23 (positioning there, then
// an erase to the end of the row); its text follows.
const std::string kRow23 = "\x1b[23;1f";
const std::string kErase = "\x1b[0K";
const std::string kPromptText = " Press (";

struct Round {
  std::vector<double> gaps_ms;  // screen's last byte to its prompt's first
  int keys_sent = 0;
  int keys_taken = 0;
  bool answered_by_type_ahead = false;
};

// Waits for the prompt after the mark and notes how long after the screen's
// last byte it began; then reads on until `key_after` after the prompt's
// text arrived, sends Enter and waits for `next` (what that Enter leads
// to). Nothing is sent when `next` came before the key was due. False when
// the door does not get that far at all.
bool AnswerPrompt(PtyChild& door, const std::string& next,
                  std::chrono::milliseconds key_after, Round& round) {
  size_t text_at = 0;
  TimePoint shown;
  if (!door.WaitFor(kPromptText, 15s, &shown, &text_at)) {
    std::fprintf(stderr, "no prompt came\n");
    return false;
  }
  const std::string& out = door.output();
  const size_t erase = out.rfind(kErase, text_at);
  const size_t start =
      erase == std::string::npos ? erase : out.rfind(kRow23, erase);
  if (start == std::string::npos || start == 0) {
    std::fprintf(stderr, "the prompt did not clear row 23 first\n");
    return false;
  }
  round.gaps_ms.push_back(
      Seconds(door.ArrivalOf(start - 1), door.ArrivalOf(start)) * 1e3);
  const TimePoint due = shown + key_after;
  for (TimePoint now = BenchClock::now(); now < due; now = BenchClock::now()) {
    door.Pump(std::chrono::duration_cast<std::chrono::milliseconds>(due - now) +
              1ms);
  }
  if (door.output().find(next, text_at) != std::string::npos) {
    round.answered_by_type_ahead = true;
    return true;
  }
  door.Mark();
  door.Write("\r");
  ++round.keys_sent;
  if (door.WaitFor(next, 2s)) {
    ++round.keys_taken;
    return true;
  }
  // Lost: the caller presses it again.
  door.Mark();
  door.Write("\r");
  return door.WaitFor(next, 15s);
}

bool Call(std::chrono::milliseconds key_after, Round& round) {
  NodeFixture node;
  node.WriteStandardNode();
  auto door = StartDoor(node);
  if (!AnswerPrompt(*door, "Type your number", key_after, round) ||
      !AnswerPrompt(*door, "NUMERIC   ONLY!", key_after, round)) {
    return false;
  }
  // The ten digits and Enter in one write, as a line-mode client sends
  // them, once the field reads.
  door->Drain(200ms);
  door->Mark();
  door->Write("5551234567\r");
  if (!door->WaitFor("You are verified!", 15s)) {
    std::fprintf(stderr, "the number was not verified\n");
    return false;
  }
  return AnswerPrompt(*door, "reloads", key_after, round);
}

}  // namespace
}  // namespace qorvetta::bench

int main(int argc, char** argv) {
  using namespace qorvetta::bench;
  const int runs = IntOption(argc, argv, "--runs", 11);
  const auto key_after =
      std::chrono::milliseconds(IntOption(argc, argv, "--key-after-ms", 100));
  std::printf(
      "prompt: %d calls of the door, each answering the banner, the "
      "introduction and the result screen %lld ms after each prompt showed, "
      "the number typed with its Enter in one write (%s)\n",
      runs, static_cast<long long>(key_after.count()), MachineLoad().c_str());
  std::vector<double> gaps;
  int sent = 0, taken = 0, answered_early = 0;
  for (int run = 1; run <= runs; ++run) {
    Round round;
    if (!Call(key_after, round)) {
      Result("prompt", "run", "failed", "-", "-", "MISS");
      return 1;
    }
    std::printf(
        "  run %d: prompts %.2f, %.2f, %.2f ms after their screens; "
        "%d of %d keys taken%s\n",
        run, round.gaps_ms[0], round.gaps_ms[1], round.gaps_ms[2],
        round.keys_taken, round.keys_sent,
        round.answered_by_type_ahead
            ? "; the Enter sent with the digits answered the result "
              "screen"
            : "");
    gaps.insert(gaps.end(), round.gaps_ms.begin(), round.gaps_ms.end());
    sent += round.keys_sent;
    taken += round.keys_taken;
    if (round.answered_by_type_ahead) ++answered_early;
  }
  const double worst = Percentile(gaps, 100);
  std::printf(
      "  a prompt after its screen's last byte: median %.2f ms, at most %.2f "
      "(floor 0: both in one go; goal 50 ms); keys sent %lld ms after the "
      "prompt showed taken: %d of %d (goal all); the Enter sent with the "
      "digits answered the result screen in %d calls (goal none)\n",
      Median(gaps), worst, static_cast<long long>(key_after.count()), taken,
      sent, answered_early);
  Result("prompt", "screen_to_prompt_max_ms", Fixed(worst, 2), "0", "<=50ms",
         Verdict(worst <= 50));
  Result("prompt", "keys_after_prompt_taken",
         std::to_string(taken) + "/" + std::to_string(sent), "-", "all",
         Verdict(taken == sent));
  Result("prompt", "enter_with_digits_answered", std::to_string(answered_early),
         "-", "0", Verdict(answered_early == 0));
  return 0;
}
