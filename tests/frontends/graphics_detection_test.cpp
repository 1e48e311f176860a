// Which pictures a terminal can show, asked of a scripted pseudo-terminal:
// its answers, whole, split across reads, late, missing or mixed with
// garbage, and none of them may reach the keyboard; keys typed meanwhile do,
// in order.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "frontends/terminal/graphics_detection.h"
#include "frontends/terminal/terminal_frontend.h"
#include "frontends/terminal/terminal_replies.h"

namespace kaleidoscope {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Drives the detection code at three levels. The ReplyScanner tests feed bytes under a clock they
// set themselves, so no real time passes; the ChooseGraphics test passes ready-made replies. The
// remaining tests run in real time against ScriptedTerminal, whose thread waits for a device
// attributes request before it sends its script. There the code under test works on the slave
// side, while the script and the final "x" go in through the master. Each case checks both halves
// of the split: what was taken as an answer and what came out as keys.
constexpr std::string_view kKittyOk = "\x1b_Gi=6401;OK\x1b\\";
constexpr std::string_view kXtermAttributes = "\x1b[?63;1;2;4;6;9;15;16;22;28c";  // -ti vt340
constexpr std::string_view kPlainAttributes = "\x1b[?62;c";

TEST(ReplyScanner, RecognisesEachAnswerAndPassesTheRestOn) {
  struct Case {
    std::string_view bytes;
    bool kitty, attributes, sixel;
    std::optional<PixelSize> cell, text_area;
    std::string_view other;
  };
  // Size answers give the height before the width, so `6;18;9` becomes PixelSize{9, 18}. A zero in
  // either would be no usable cell: `6;0;9` leaves it empty, yet is still swallowed and not passed
  // on as keys.
  const Case cases[] = {
      {kKittyOk, true, false, false, {}, {}, ""},
      {"\x1b_Gi=6401;OK\a", true, false, false, {}, {}, ""},
      {"\x1b_Gi=6401;ENOTSUPPORTED:no\x1b\\", false, false, false, {}, {}, ""},
      {"\x1b_Gi=7;OK\x1b\\", false, false, false, {}, {}, ""},  // not our query's
      {kXtermAttributes, false, true, true, {}, {}, ""},
      {kPlainAttributes, false, true, false, {}, {}, ""},
      {"\x1b[?4c", false, true, false, {}, {}, ""},  // 4 must come after the class
      {"\x1b[6;18;9t\x1b[4;396;639t", false, false, false, PixelSize{9, 18}, PixelSize{639, 396},
       ""},
      {"\x1b[6;0;9t", false, false, false, {}, {}, ""},
      // Keys among the answers pass on unchanged; an ESC at the end is the Escape key
      // once nothing has followed it for the escape delay.
      {"a\x1b[A\x1b[6;18;9tb\x1b[1;5D\x1bx\x1b",
       false,
       false,
       false,
       PixelSize{9, 18},
       {},
       "a\x1b[Ab\x1b[1;5D\x1bx\x1b"},
      // Garbage is no answer and passes on as bytes.
      {"\x1b[?6x;c\x1b_Q\x1b[1;2;3;4t",
       false,
       false,
       false,
       {},
       {},
       "\x1b[?6x;c\x1b_Q\x1b[1;2;3;4t"},
  };
  for (const Case& c : cases) {
    ReplyScanner scanner;
    std::string other;
    // The scanner is told the time and does not read it, so any fixed point will do as the start.
    const ReplyScanner::Clock::time_point t0{};
    scanner.Feed(c.bytes, t0, other);
    // Without this step the lone ESC that ends the case with keys would still be held back, and
    // `other` would be one byte short.
    scanner.Expire(t0 + kEscapeDelay, other);
    const TerminalReplies& r = scanner.replies();
    // substr(1) drops the first byte, an ESC in all but one case, from the failure message. It
    // throws on an empty string, so a case needs at least one byte.
    EXPECT_EQ(r.kitty_graphics, c.kitty) << c.bytes.substr(1);
    EXPECT_EQ(r.device_attributes, c.attributes) << c.bytes.substr(1);
    EXPECT_EQ(r.sixel, c.sixel) << c.bytes.substr(1);
    EXPECT_EQ(r.cell, c.cell) << c.bytes.substr(1);
    EXPECT_EQ(r.text_area, c.text_area) << c.bytes.substr(1);
    EXPECT_EQ(other, c.other) << c.bytes.substr(1);
  }
}

// Cuts the three answers into three reads. The first cut falls after every byte in turn: at 1 it
// leaves a lone ESC, at 13 it parts the ESC from the backslash that closes the Kitty answer. The
// second cut moves on in steps of 7 to keep the number of runs down.
TEST(ReplyScanner, AnswersSplitAnywhereAcrossReads) {
  const std::string all = std::string(kKittyOk) + "\x1b[6;18;9t" + std::string(kXtermAttributes);
  const ReplyScanner::Clock::time_point t0{};
  for (std::size_t first = 1; first < all.size(); ++first) {
    // Starting at `first` makes the middle piece empty once for each first cut, so an empty read
    // must do no harm either.
    for (std::size_t second = first; second < all.size(); second += 7) {
      ReplyScanner scanner;
      std::string other;
      scanner.Feed(std::string_view(all).substr(0, first), t0, other);
      // No time has passed since the bytes came in, so a held ESC must stay held here; releasing
      // it would break the answer apart and put it into `other`.
      scanner.Expire(t0, other);
      scanner.Feed(std::string_view(all).substr(first, second - first), t0, other);
      scanner.Expire(t0, other);
      scanner.Feed(std::string_view(all).substr(second), t0, other);
      const TerminalReplies& r = scanner.replies();
      ASSERT_TRUE(r.kitty_graphics && r.device_attributes && r.sixel) << first << " " << second;
      ASSERT_EQ(r.cell, (PixelSize{9, 18})) << first;
      ASSERT_EQ(other, "") << first << " " << second;
    }
  }
}

// Follows the held bytes up to both sides of the deadline. With a gap of kEscapeDelay the ESC is
// released just before "q" is fed, and "q" itself passes at once, so both are there early. In
// "Escape twice" the second ESC shows that the first begins no answer: the first passes at once
// and the second waits out the delay alone.
TEST(ReplyScanner, WhatAKeySendsTooIsAKeyOnlyWhenNothingContinuesItInTime) {
  using std::chrono::milliseconds;
  const ReplyScanner::Clock::time_point t0{};
  struct Case {
    const char* name;
    std::string_view first, then;  // read at t0, and `gap` later
    milliseconds gap;
    std::string_view keys_in_time;  // the keys until just before the escape delay ends
    std::string_view keys;          // and after it
    bool attributes;
  };
  // The 50 ms gap counts as in time only while kEscapeDelay is longer than that; a shorter delay
  // would turn the split answer into keys.
  const Case cases[] = {
      {"an answer split after its ESC", "\x1b", "[?62;4c", milliseconds(50), "", "", true},
      {"split after its CSI", "\x1b[", "?62;4c", milliseconds(90), "", "", true},
      {"the Escape key", "\x1b", "", milliseconds(0), "", "\x1b", false},
      {"Escape, then a key too late to continue it", "\x1b", "q", kEscapeDelay, "\x1bq", "\x1bq",
       false},
      {"Escape, then an answer too late", "\x1b", "[?62;4c", kEscapeDelay, "\x1b[?62;4c",
       "\x1b[?62;4c", false},
      {"Alt+_", "\x1b_", "", milliseconds(0), "", "\x1b_", false},
      {"Escape twice", "\x1b\x1b", "", milliseconds(0), "\x1b", "\x1b\x1b", false},
      // No key sends this much of an answer: it waits for the rest however long it takes.
      {"the start of an answer", "\x1b[?62", ";4c", kEscapeDelay * 10, "", "", true},
  };
  for (const Case& c : cases) {
    ReplyScanner scanner;
    std::string keys;
    scanner.Feed(c.first, t0, keys);
    // One millisecond before `then` arrives nothing may have run out, even with a gap of a whole
    // escape delay. With a gap of zero this asks about a moment before t0, which must release
    // nothing.
    scanner.Expire(t0 + c.gap - milliseconds(1), keys);
    scanner.Expire(t0 + c.gap, keys);
    scanner.Feed(c.then, t0 + c.gap, keys);
    // Together with the call after it this pins the deadline to the millisecond: held at
    // kEscapeDelay - 1 ms, released at kEscapeDelay.
    scanner.Expire(t0 + c.gap + kEscapeDelay - milliseconds(1), keys);
    EXPECT_EQ(keys, c.keys_in_time) << c.name;
    scanner.Expire(t0 + c.gap + kEscapeDelay, keys);
    EXPECT_EQ(keys, c.keys) << c.name;
    // By now the bytes have either become keys or completed an answer, so no deadline may remain
    // for a caller to wait on.
    EXPECT_FALSE(scanner.ExpiresAt()) << c.name;
    EXPECT_EQ(scanner.replies().device_attributes, c.attributes) << c.name;
  }
}

// Without device attributes the result is blocks, whatever else is known: neither a program name
// nor a Kitty answer is enough. With them Kitty comes before iTerm, and iTerm before sixel. Either
// of the two names can point to iTerm, so "iTerm2" in the second still counts when the first says
// "tmux"; null and empty names count as unknown.
TEST(ChooseGraphics, BestProtocolTheTerminalAnswered) {
  TerminalReplies none;
  TerminalReplies plain{.device_attributes = true};
  TerminalReplies sixel{.device_attributes = true, .sixel = true};
  TerminalReplies kitty{.kitty_graphics = true, .device_attributes = true, .sixel = true};
  TerminalReplies kitty_late{.kitty_graphics = true};
  EXPECT_EQ(ChooseGraphics(none, nullptr, nullptr), TerminalGraphics::kBlocks);
  EXPECT_EQ(ChooseGraphics(none, "iTerm.app", nullptr), TerminalGraphics::kBlocks);
  EXPECT_EQ(ChooseGraphics(kitty_late, nullptr, nullptr), TerminalGraphics::kBlocks);
  EXPECT_EQ(ChooseGraphics(plain, nullptr, nullptr), TerminalGraphics::kBlocks);
  EXPECT_EQ(ChooseGraphics(plain, "iTerm.app", nullptr), TerminalGraphics::kIterm);
  EXPECT_EQ(ChooseGraphics(sixel, "tmux", "iTerm2"), TerminalGraphics::kIterm);
  EXPECT_EQ(ChooseGraphics(sixel, "WezTerm", nullptr), TerminalGraphics::kIterm);
  EXPECT_EQ(ChooseGraphics(sixel, "Apple_Terminal", ""), TerminalGraphics::kSixel);
  EXPECT_EQ(ChooseGraphics(kitty, "iTerm.app", nullptr), TerminalGraphics::kKitty);
}

// A pseudo-terminal whose far side plays a terminal: it records what the program
// writes and, each time a device attributes request arrives, sends the next
// scripted answer, piece by piece with pauses in between.
class ScriptedTerminal {
 public:
  // The delay is waited out before the piece is sent, so delays add up: pieces at 0, 30, 30, 30
  // and 30 ms end 120 ms after the request.
  struct Piece {
    milliseconds delay;
    std::string bytes;
  };

  // The thread starts last because Play uses master_ at once. The slave stays open here for the
  // object's whole life, so the master keeps a far side even when the code under test holds no
  // descriptor of its own.
  explicit ScriptedTerminal(std::vector<std::vector<Piece>> answers)
      : answers_(std::move(answers)) {
    winsize size{};
    size.ws_col = 100;
    size.ws_row = 40;
    EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    // Raw, as the program's session sets it: the answers arrive as they were sent.
    termios raw{};
    tcgetattr(slave_, &raw);
    // Raw mode also turns echo off. With echo on, the answers would come back to the master and
    // mix into Written(), which has to equal the query.
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
    thread_ = std::thread([this] { Play(); });
  }
  // The thread must be joined before the descriptors close, as it polls and writes master_. Play
  // looks at stop_ only between rounds, so the join also waits for pieces of a script that are
  // still to be sent.
  ~ScriptedTerminal() {
    stop_ = true;
    thread_.join();
    close(slave_);
    close(master_);
  }

  int slave() const { return slave_; }
  // Called from the playing thread and, in the front end test, from the test itself. The `!` is
  // there because a cast to void alone does not quiet GCC's warning about an unused result.
  void Send(std::string_view bytes) { (void)!write(master_, bytes.data(), bytes.size()); }
  std::string Written() {
    std::lock_guard lock(mutex_);
    return written_;
  }

 private:
  // Waits in slices of 5 ms so that stop_ is noticed soon even when the program writes nothing.
  void Play() {
    std::size_t answered = 0;
    while (!stop_) {
      pollfd output{master_, POLLIN, 0};
      if (poll(&output, 1, 5) <= 0) continue;
      char bytes[4096];
      const ssize_t count = read(master_, bytes, sizeof bytes);
      if (count <= 0) continue;
      std::size_t requests = 0;
      {
        std::lock_guard lock(mutex_);
        written_.append(bytes, static_cast<std::size_t>(count));
        // Counts over everything written so far, not just this read, so a request split into
        // "\x1b[" and "c" is still found. `answered` keeps the ones already served from being
        // answered again.
        for (std::size_t at = 0; (at = written_.find("\x1b[c", at)) != std::string::npos; ++at) {
          ++requests;
        }
      }
      // Runs without the lock, so Written() is not blocked while a piece waits out its delay.
      // Requests beyond the end of the script get no answer.
      for (; answered < requests && answered < answers_.size(); ++answered) {
        for (const Piece& piece : answers_[answered]) {
          std::this_thread::sleep_for(piece.delay);
          Send(piece.bytes);
        }
      }
    }
  }

  std::vector<std::vector<Piece>> answers_;
  int master_ = -1;
  int slave_ = -1;
  // Atomic because the destructor sets it while the playing thread reads it.
  std::atomic<bool> stop_ = false;
  // Guards written_, which the playing thread appends to and Written() copies.
  std::mutex mutex_;
  std::string written_;
  std::thread thread_;
};

// True only when 50 ms pass with nothing to read; a poll error counts as a failure, since it
// returns -1.
bool NothingLeftToRead(int fd) {
  pollfd input{fd, POLLIN, 0};
  return poll(&input, 1, 50) == 0;
}

TEST(QueryTerminal, ScriptedAnswersWithinTheLimit) {
  using Piece = ScriptedTerminal::Piece;
  struct Case {
    std::string name;
    std::vector<Piece> answer;
    TerminalGraphics graphics;
    std::optional<PixelSize> cell;
    std::string keys;  // what is no answer
  };
  // In "keys typed meanwhile" the lone ESC is continued 20 ms later by `[6;18;9t` and so belongs
  // to an answer, while in "garbage first" another ESC follows it and makes it a key. In "only
  // garbage" the unfinished `\x1b_Gi=6401;O` stays in the scanner: it is the start of an answer,
  // so it shows up neither as a reply nor as keys.
  const Case cases[] = {
      {"kitty",
       {{milliseconds(0),
         std::string(kKittyOk) + "\x1b[6;18;9t\x1b[4;396;639t" + std::string(kPlainAttributes)}},
       TerminalGraphics::kKitty,
       PixelSize{9, 18},
       ""},
      {"xterm with sixel",
       {{milliseconds(0), std::string(kXtermAttributes)}},
       TerminalGraphics::kSixel,
       std::nullopt,
       ""},
      {"split across reads",
       {{milliseconds(0), "\x1b_Gi=64"},
        {milliseconds(30), "01;OK\x1b"},
        {milliseconds(30), "\\\x1b[6;1"},
        {milliseconds(30), "8;9t\x1b[?62;"},
        {milliseconds(30), "c"}},
       TerminalGraphics::kKitty,
       PixelSize{9, 18},
       ""},
      {"keys typed meanwhile",
       {{milliseconds(0), "q"},
        {milliseconds(20), std::string(kKittyOk) + "\x1b[A"},
        {milliseconds(20), "\x1b"},
        {milliseconds(20), "[6;18;9tw" + std::string(kPlainAttributes)}},
       TerminalGraphics::kKitty,
       PixelSize{9, 18},
       "q\x1b[Aw"},
      {"garbage first",
       {{milliseconds(0), "\x1b[?6x;c garbage \xff\xfe\x1b_Q\x1b[99;;;t\x1b"},
        {milliseconds(20), std::string(kPlainAttributes)}},
       TerminalGraphics::kBlocks,
       std::nullopt,
       "\x1b[?6x;c garbage \xff\xfe\x1b_Q\x1b[99;;;t\x1b"},
      {"no answer", {}, TerminalGraphics::kBlocks, std::nullopt, ""},
      {"no answer, a key", {{milliseconds(10), "x"}}, TerminalGraphics::kBlocks, std::nullopt, "x"},
      {"only garbage",
       {{milliseconds(10), "\x1b[?1;2x\x1b_Gi=6401;O"}},
       TerminalGraphics::kBlocks,
       std::nullopt,
       "\x1b[?1;2x"},
  };
  for (const Case& c : cases) {
    ScriptedTerminal terminal({c.answer});
    ReplyScanner scanner;
    std::string keys;
    const auto start = steady_clock::now();
    QueryTerminal(terminal.slave(), terminal.slave(), DetectionQuery(false),
                  start + kDetectionLimit, scanner, keys);
    const auto took = steady_clock::now() - start;
    EXPECT_EQ(ChooseGraphics(scanner.replies(), nullptr, nullptr), c.graphics) << c.name;
    EXPECT_EQ(scanner.replies().cell, c.cell) << c.name;
    EXPECT_EQ(keys, c.keys) << c.name;
    EXPECT_LT(took, milliseconds(400)) << c.name;  // the limit, and the load of a busy host
    // Device attributes are what ends the wait early. Without them the query has to use up its
    // whole limit, even if keys or garbage came in.
    if (!scanner.replies().device_attributes) {
      EXPECT_GE(took, kDetectionLimit) << c.name;
    }
    EXPECT_EQ(terminal.Written(), DetectionQuery(false)) << c.name;
    // Bytes left behind would be read later by whoever reads the terminal next, as if they had
    // been typed.
    EXPECT_TRUE(NothingLeftToRead(terminal.slave())) << c.name;
  }
}

// Runs the terminal front end with the pseudo-terminal as standard input and
// output; gives back the keys it read. The test's own output is away meanwhile,
// so the checks come after.
class FrontendOnTerminal {
 public:
  explicit FrontendOnTerminal(ScriptedTerminal& terminal) {
    saved_input_ = dup(STDIN_FILENO);
    saved_output_ = dup(STDOUT_FILENO);
    for (const char* name : {"TMUX", "TERM_PROGRAM", "LC_TERMINAL"}) {
      // The value is copied before unsetenv, which may invalidate the pointer getenv gave.
      // Clearing these names keeps the terminal the tests are run from out of the result.
      if (const char* value = std::getenv(name)) saved_environment_.emplace_back(name, value);
      unsetenv(name);
    }
    dup2(terminal.slave(), STDIN_FILENO);
    dup2(terminal.slave(), STDOUT_FILENO);
  }
  ~FrontendOnTerminal() {
    dup2(saved_input_, STDIN_FILENO);
    dup2(saved_output_, STDOUT_FILENO);
    close(saved_input_);
    close(saved_output_);
    for (const auto& [name, value] : saved_environment_) setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  int saved_input_ = -1;
  int saved_output_ = -1;
  // Holds only the variables that were set, so one that was absent stays absent afterwards.
  std::vector<std::pair<std::string, std::string>> saved_environment_;
};

// Polls for `duration` and returns every key read.
std::vector<std::string> KeysFor(TerminalFrontend& frontend, milliseconds duration) {
  // One entry for each poll that gave a key, so a key cut in two or two keys run together would
  // change the result as well as a stray answer would.
  std::vector<std::string> keys;
  const auto end = steady_clock::now() + duration;
  while (steady_clock::now() < end) {
    const KeyBytes key = frontend.PollKey();
    if (key.size > 0) keys.emplace_back(key.bytes, key.size);
    std::this_thread::sleep_for(milliseconds(5));
  }
  return keys;
}

TEST(TerminalFrontendDetection, NoAnswerBecomesAKeyNotEvenALateOneAndKeysStayKeys) {
  using Piece = ScriptedTerminal::Piece;
  struct Case {
    std::string name;
    std::vector<Piece> answer;
    std::vector<std::string> keys_during;
  };
  // Pieces sent after 250 ms or more are meant to miss the detection limit. The longest script
  // ends at 300 + 40 + 40 + 40 = 420 ms, inside the 600 ms during which keys are collected.
  const Case cases[] = {
      {"in time, keys typed first",
       {{milliseconds(0), "qa\x1b_Gi=9;OK\x1b\\"},
        {milliseconds(10), std::string(kKittyOk) + std::string(kXtermAttributes)}},
       {"q", "a"}},
      // After the limit the program draws half blocks; the answers still come, split.
      {"late and split",
       {{milliseconds(300), "\x1b_Gi=6401;"},
        {milliseconds(40), "OK\x1b\\\x1b[6;18"},
        {milliseconds(40), ";9t\x1b[?62;4"},
        {milliseconds(40), ";22c"}},
       {}},
      {"late, split after its ESC",
       {{milliseconds(300), "\x1b"}, {milliseconds(50), "[?62;4c"}},
       {}},
      {"late, after a key", {{milliseconds(250), "w"}, {milliseconds(50), "\x1b[?62c"}}, {"w"}},
  };
  for (const Case& c : cases) {
    ScriptedTerminal terminal({c.answer});
    auto screen = std::make_unique<Screen>();
    const Palette palette = Palette::VgaDefault();
    std::vector<std::string> keys_during, keys_after;
    bool opened = false;
    {
      // Declared before the front end and so destroyed after it: the front end still has the
      // pseudo-terminal as standard input and output when it shuts down.
      FrontendOnTerminal redirected(terminal);
      TerminalFrontend frontend({.start_hundredths = 0, .graphics = TerminalGraphics::kAuto});
      opened = frontend.OpenGraphics(*screen, palette);
      keys_during = KeysFor(frontend, milliseconds(600));
      // A key after all the answers shows that nothing is left half read: a remnant held in the
      // scanner would swallow the "x" or come out joined to it.
      terminal.Send("x");
      keys_after = KeysFor(frontend, milliseconds(100));
      frontend.OpenText(TextScreen{});
    }
    EXPECT_TRUE(opened) << c.name;
    EXPECT_EQ(keys_during, c.keys_during) << c.name;
    EXPECT_EQ(keys_after, std::vector<std::string>{"x"}) << c.name;
  }
}

}  // namespace
}  // namespace kaleidoscope
