/*
 * Replaces a text by its catalog entry when the language is English, then fills in the arguments.
 * The lookup has to come first, because the catalog's keys contain the unfilled placeholders.
 */
#include "domain/ui_language/translate.h"

#include <cstdint>

#include "base/text/number.h"
#include "domain/ui_language/catalog.h"

namespace tovu::domain::ui_language {
namespace {

// Arguments are copied to the output without another scan, so an argument that contains "{0}" is
// shown as it is.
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
      // The argument number: ASCII digits with at most one leading "+", within u64.
      const auto number = tovu::text::parse_integer<std::uint64_t>(text.substr(open + 1, close - open - 1));
      if (number && *number < arguments.size()) {
        out.append(arguments[static_cast<std::size_t>(*number)]);
        at = close + 1;
        continue;
      }
    }
    // Only the brace is passed over, not everything up to the "}": in "{a{0}" the inner
    // placeholder is still found and filled.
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
