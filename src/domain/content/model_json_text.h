// The JSON text inside a chat model's reply.
//
// Models often wrap their JSON answer in a Markdown code fence. The reply is
// trimmed of white space; when its first line is exactly "```" or "```json",
// more than two bytes follow that line and the reply ends with "```", the
// text between the first line and the closing fence, trimmed again, is the
// answer. Otherwise the trimmed reply is. A fence line with anything more
// ("```JSON", "``` json", a carriage return) is not removed, and a reply that
// is not JSON is left for the JSON reader to refuse.
#ifndef TOVU_DOMAIN_CONTENT_MODEL_JSON_TEXT_H_
#define TOVU_DOMAIN_CONTENT_MODEL_JSON_TEXT_H_

#include <string_view>

namespace tovu::domain::content {

// A slice of `reply`. Never fails.
std::string_view model_json_text(std::string_view reply);

}  // namespace tovu::domain::content

#endif  // TOVU_DOMAIN_CONTENT_MODEL_JSON_TEXT_H_
