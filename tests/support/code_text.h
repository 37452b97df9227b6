// Whether a text holds a code as a code: its digits standing on their own,
// not inside a longer number such as a millisecond timestamp of a record
// ("created_at":1798841940376 holds no code 940376), nor inside a record's
// id ("d50c6980-e88f-4771-a0b8-b7e45512a9cf" holds no code 5512).
#ifndef TOVU_TESTS_SUPPORT_CODE_TEXT_H_
#define TOVU_TESTS_SUPPORT_CODE_TEXT_H_

#include <string_view>

#include "base/uuid.h"

namespace tovu::testing {

// Whether the `size` characters at `at` lie within a hyphenated UUID.
inline bool inside_uuid(std::string_view text, std::size_t at, std::size_t size) {
  constexpr std::size_t kUuid = 36;
  if (size > kUuid || text.size() < kUuid) return false;
  const std::size_t last = std::min(at, text.size() - kUuid);
  for (std::size_t from = at + size >= kUuid ? at + size - kUuid : 0; from <= last; ++from) {
    if (uuid::parse_hyphenated(text.substr(from, kUuid))) return true;
  }
  return false;
}

inline bool holds_code_text(std::string_view text, std::string_view code) {
  if (code.empty()) return false;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (std::size_t at = text.find(code); at != std::string_view::npos; at = text.find(code, at + 1)) {
    const bool joined_before = at > 0 && digit(code.front()) && digit(text[at - 1]);
    const std::size_t end = at + code.size();
    const bool joined_after = end < text.size() && digit(code.back()) && digit(text[end]);
    if (!joined_before && !joined_after && !inside_uuid(text, at, code.size())) return true;
  }
  return false;
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_CODE_TEXT_H_
