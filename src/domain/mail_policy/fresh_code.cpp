#include "domain/mail_policy/fresh_code.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>
#include <vector>

#include "base/text/search.h"
#include "base/text/unicode.h"
#include "base/time/rfc2822.h"
#include "base/time/rfc3339.h"
#include "domain/content/source_quote.h"
#include "domain/mail_policy/code_text.h"
#include "domain/mail_policy/codes.h"
#include "domain/mail_policy/durations.h"
#include "domain/mail_policy/reading.h"
#include "domain/mail_policy/language_words.h"

namespace tovu::domain::mail_policy {
namespace {

constexpr std::int64_t kMaxAheadMs = 60'000;
constexpr std::int64_t kMaxAgeMs = 300'000;
constexpr std::int64_t kDefaultValidityMs = 300'000;

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) {
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return sum;
}

std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
  std::int64_t difference = 0;
  if (__builtin_sub_overflow(a, b, &difference)) {
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return difference;
}

// Seconds to milliseconds, saturating at the largest signed value.
std::int64_t saturating_ms(std::uint64_t seconds) {
  constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return seconds > kMax / 1000 ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(seconds * 1000);
}

// Where the words of one list occur in a text, all lists found in one pass.
// No word holds a line break, so each occurrence lies within one line.
struct LineWords {
  enum List { kConditional, kExpired, kValidity, kBareUnit, kLists };
  std::array<std::vector<std::size_t>, kLists> starts;  // ascending, by list

  explicit LineWords(std::string_view lowered) {
    const AllWords& all = words();
    const std::vector<std::string_view>* lists[kLists] = {&all.conditional_words, &all.expired_statements,
                                                         &all.validity_markers, &all.bare_time_units};
    // The four lists one after the other.
    static const text::PatternSet set = [&lists] {
      std::vector<std::string_view> patterns;
      for (const std::vector<std::string_view>* list : lists) {
        patterns.insert(patterns.end(), list->begin(), list->end());
      }
      return text::PatternSet(patterns);
    }();
    const std::vector<std::vector<std::size_t>> found = set.find_all(lowered);
    std::size_t index = 0;
    for (std::size_t list = 0; list < kLists; ++list) {
      for (std::size_t i = 0; i < lists[list]->size(); ++i, ++index) {
        starts[list].insert(starts[list].end(), found[index].begin(), found[index].end());
      }
      std::sort(starts[list].begin(), starts[list].end());
    }
  }

  // Whether a word of `list` occurs in the line [from, to).
  bool in_line(List list, std::size_t from, std::size_t to) const {
    const auto it = std::lower_bound(starts[list].begin(), starts[list].end(), from);
    return it != starts[list].end() && *it < to;
  }
};

std::optional<std::int64_t> rfc3339_ms(std::string_view text) {
  const auto value = timefmt::parse_rfc3339(text);
  if (!value) return std::nullopt;
  return value->milliseconds();
}

std::optional<std::int64_t> mail_date_ms(std::string_view date) {
  const std::string_view trimmed = text::trim(date);
  if (const auto value = timefmt::parse_rfc2822(trimmed)) return value->milliseconds();
  return rfc3339_ms(trimmed);
}

bool is_word_edge(char32_t c) { return c == U'，' || c == U'。' || c == U',' || c == U';' || c == U'"'; }

// `lowered_body` is the body lower-cased with its offsets kept.
bool is_forwarded(const MailMessage& message, std::string_view lowered_body) {
  const std::string subject = text::ascii_lower(text::trim(message.subject));
  const std::vector<std::string_view>& prefixes = words().forward_prefixes;
  if (std::any_of(prefixes.begin(), prefixes.end(),
                  [&](std::string_view prefix) { return subject.starts_with(prefix); })) {
    return true;
  }
  return text::contains(lowered_body, "forwarded message");
}

}  // namespace

std::optional<FreshCode> fresh_code(const MailMessage& message, const CodeCandidate& candidate, std::int64_t now) {
  if (candidate.expired || !is_grounded(message, candidate)) return std::nullopt;
  return freshness(message, candidate, now);
}

std::optional<FreshCode> freshness(const MailMessage& message, const CodeCandidate& candidate, std::int64_t now) {
  if (candidate.expired) return std::nullopt;
  const std::string text = mail_text(message);
  const std::optional<std::string> code = code_value(candidate.code);
  if (!code) return std::nullopt;
  // The mail text is the subject, a line feed and the body; lower-casing
  // keeps offsets, so the body's lower case is the end of the text's.
  const std::string lowered = text::lower_keeping_offsets(text);
  const std::string_view lowered_body = std::string_view(lowered).substr(message.subject.size() + 1);
  if (is_forwarded(message, lowered_body)) return std::nullopt;

  const std::optional<std::int64_t> date = mail_date_ms(message.date);
  if (!date) return std::nullopt;
  if (saturating_sub(*date, now) > kMaxAheadMs || saturating_sub(now, *date) > kMaxAgeMs) return std::nullopt;
  std::int64_t expiry = saturating_add(*date, kDefaultValidityMs);

  // What the mail itself says about the code's validity, line by line.
  const LineWords words(lowered);
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line = std::string_view(text).substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::size_t line_start = start;
    const std::size_t line_end = start + line.size();
    start = end + 1;

    if (!words.in_line(LineWords::kConditional, line_start, line_end) &&
        words.in_line(LineWords::kExpired, line_start, line_end)) {
      return std::nullopt;
    }
    if (!words.in_line(LineWords::kValidity, line_start, line_end)) continue;
    const std::vector<std::uint64_t> stated = durations(line);
    if (!stated.empty()) {
      expiry = std::min(expiry, saturating_add(*date, saturating_ms(stated.front())));
    } else if (words.in_line(LineWords::kBareUnit, line_start, line_end)) {
      return std::nullopt;  // a validity without a number cannot be read
    }
    for (const std::string_view word : text::split_white_space(line)) {
      if (const auto instant = rfc3339_ms(text::trim_if(word, is_word_edge))) expiry = std::min(expiry, *instant);
    }
  }

  if (candidate.expires_at) {
    if (!content::match_source_quote(text, *candidate.expires_at)) return std::nullopt;
    const auto instant = rfc3339_ms(text::trim(*candidate.expires_at));
    if (!instant) return std::nullopt;
    expiry = std::min(expiry, *instant);
  }
  if (candidate.valid_for_seconds) {
    const std::uint64_t seconds = *candidate.valid_for_seconds;
    if (!candidate.expiry_evidence) return std::nullopt;
    const auto span = content::match_source_quote(text, *candidate.expiry_evidence);
    if (!span) return std::nullopt;
    const std::vector<std::uint64_t> stated = durations(*span);
    if (std::find(stated.begin(), stated.end(), seconds) == stated.end()) return std::nullopt;
    constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (seconds > kMax / 1000) return std::nullopt;
    std::int64_t until = 0;
    if (__builtin_add_overflow(*date, static_cast<std::int64_t>(seconds * 1000), &until)) return std::nullopt;
    expiry = std::min(expiry, until);
  }
  if (now >= expiry) return std::nullopt;
  return FreshCode{*code, expiry};
}

}  // namespace tovu::domain::mail_policy
