#include "frontends/terminal/terminal_replies.h"

#include <algorithm>
#include <array>

namespace kaleidoscope {

namespace {

constexpr char kEscape = '\x1b';
// No reply is longer; a longer candidate is not a reply.
constexpr std::size_t kLongestReply = 256;
constexpr int kLargestNumber = 1'000'000;
// ESC alone, or ESC [ and ESC _: as long as the start of an answer that a key sends too.
constexpr std::size_t kLongestKeyPrefix = 2;

enum class Match { kReply, kUnfinished, kNone };

// A reply cut off: wait for more, unless it has grown too long to be one.
Match Unfinished(std::string_view text) {
  return text.size() < kLongestReply ? Match::kUnfinished : Match::kNone;
}

// "ESC _ G ... ST": the kitty graphics answer, `text` starting at the ESC.
Match KittyAnswer(std::string_view text, std::size_t& length, TerminalReplies& replies) {
  for (std::size_t at = 3; at < text.size(); ++at) {
    if (text[at] != '\a' && text[at] != kEscape) continue;
    if (text[at] == kEscape) {
      if (at + 1 >= text.size()) break;
      if (text[at + 1] != '\\') return Match::kNone;
    }
    if (text.substr(3, at - 3) == "i=6401;OK") replies.kitty_graphics = true;
    length = at + (text[at] == '\a' ? 1 : 2);
    return Match::kReply;
  }
  return Unfinished(text);
}

// "CSI ? Ps ; ... c" or "CSI Ps ; Ps ; Ps t", `text` starting at the ESC.
Match ControlReply(std::string_view text, std::size_t& length, TerminalReplies& replies) {
  const bool private_marker = text.size() > 2 && text[2] == '?';
  std::array<int, 32> numbers{};
  std::size_t count = 1;
  for (std::size_t at = private_marker ? 3 : 2; at < text.size(); ++at) {
    const char c = text[at];
    if (c >= '0' && c <= '9') {
      int& number = numbers[count - 1];
      number = std::min(number * 10 + (c - '0'), kLargestNumber);
    } else if (c == ';') {
      if (count == numbers.size()) return Match::kNone;
      ++count;
    } else if (private_marker && c == 'c') {
      replies.device_attributes = true;
      if (std::find(numbers.begin() + 1, numbers.begin() + static_cast<std::ptrdiff_t>(count), 4) !=
          numbers.begin() + static_cast<std::ptrdiff_t>(count)) {
        replies.sixel = true;
      }
      length = at + 1;
      return Match::kReply;
    } else if (!private_marker && c == 't' && count == 3) {
      const PixelSize size{numbers[2], numbers[1]};
      if (size.width > 0 && size.height > 0) {
        if (numbers[0] == 6) replies.cell = size;
        if (numbers[0] == 4) replies.text_area = size;
      }
      length = at + 1;
      return Match::kReply;
    } else {
      return Match::kNone;  // a key's sequence, or garbage
    }
  }
  return Unfinished(text);
}

Match MatchReply(std::string_view text, std::size_t& length, TerminalReplies& replies) {
  if (text.size() < 3) {
    if (text.size() == 1 || text[1] == '_' || text[1] == '[') return Match::kUnfinished;
    return Match::kNone;
  }
  if (text[1] == '_' && text[2] == 'G') return KittyAnswer(text, length, replies);
  if (text[1] == '[') return ControlReply(text, length, replies);
  return Match::kNone;
}

}  // namespace

void ReplyScanner::Feed(std::string_view bytes, Clock::time_point now, std::string& keys) {
  if (bytes.empty()) return;
  pending_.append(bytes);
  pending_since_ = now;
  const std::string text = std::move(pending_);
  pending_.clear();
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] != kEscape) {
      const std::size_t next = std::min(text.find(kEscape, at), text.size());
      keys.append(text, at, next - at);
      at = next;
      continue;
    }
    std::size_t length = 0;
    const std::string_view rest = std::string_view(text).substr(at);
    const Match match = MatchReply(rest, length, replies_);
    if (match == Match::kReply) {
      at += length;
    } else if (match == Match::kUnfinished) {
      pending_.assign(rest);
      return;
    } else {
      keys += kEscape;
      ++at;
    }
  }
}

void ReplyScanner::Expire(Clock::time_point now, std::string& keys) {
  const auto expires = ExpiresAt();
  if (!expires || now < *expires) return;
  keys += pending_;
  pending_.clear();
}

std::optional<ReplyScanner::Clock::time_point> ReplyScanner::ExpiresAt() const {
  if (pending_.empty() || pending_.size() > kLongestKeyPrefix) return std::nullopt;
  return pending_since_ + kEscapeDelay;
}

}  // namespace kaleidoscope
