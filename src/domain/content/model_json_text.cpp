/*
 * Strips a Markdown code fence from a reply by slicing alone, without parsing the JSON, so the
 * result lives only as long as the reply's buffer.
 */
#include "domain/content/model_json_text.h"

#include "base/text/unicode.h"

namespace tovu::domain::content {

std::string_view model_json_text(std::string_view reply) {
  constexpr std::string_view kFence = "```";
  const std::string_view text = text::trim(reply);
  const std::size_t line_end = text.find('\n');
  if (line_end == std::string_view::npos) return text;
  const std::string_view first_line = text.substr(0, line_end);
  if (first_line != kFence && first_line != "```json") return text;
  const std::string_view rest = text.substr(line_end + 1);
  // The closing fence must lie wholly after the first line.
  if (rest.size() <= 2 || !rest.ends_with(kFence)) return text;
  // For "```json\n{}\n```" the rest is "{}\n```"; dropping the fence and trimming leaves "{}".
  return text::trim(rest.substr(0, rest.size() - kFence.size()));
}

}  // namespace tovu::domain::content
