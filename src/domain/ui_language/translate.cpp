#include "domain/ui_language/translate.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "domain/ui_language/catalog.h"

namespace tovu::domain::ui_language {
namespace {

// The argument number a placeholder's inner text names: ASCII digits with
// at most one leading "+", within u64.
std::optional<std::uint64_t> placeholder_number(std::string_view inner) {
  if (!inner.empty() && inner.front() == '+') inner.remove_prefix(1);
  if (inner.empty()) return std::nullopt;
  std::uint64_t number = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (const char c : inner) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (number > (kMax - digit) / 10) return std::nullopt;
    number = number * 10 + digit;
  }
  return number;
}

std::string fill_placeholders(std::string_view text, const std::vector<std::string>& arguments) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('{', at);
    if (open == std::string_view::npos) break;
    out.append(text.substr(at, open - at));
    const std::size_t close = text.find('}', open + 1);
    if (close != std::string_view::npos) {
      const auto number = placeholder_number(text.substr(open + 1, close - open - 1));
      if (number && *number < arguments.size()) {
        out.append(arguments[static_cast<std::size_t>(*number)]);
        at = close + 1;
        continue;
      }
    }
    out.push_back('{');
    at = open + 1;
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace

std::string translate(std::string_view language, std::string_view chinese,
                      const std::vector<std::string>& arguments) {
  std::string_view template_text = chinese;
  if (language == "en") {
    if (auto english = english_text(chinese)) template_text = *english;
  }
  return fill_placeholders(template_text, arguments);
}

}  // namespace tovu::domain::ui_language
