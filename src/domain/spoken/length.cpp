/*
 * Checks a text before it is spoken, counting characters only past 1,200 bytes, since UTF-8 never
 * has more characters than bytes.
 */
#include "domain/spoken/length.h"

#include <string>

#include "base/text/unicode.h"
#include "base/text/utf8.h"

namespace tovu::domain::spoken {

Result<void> validate_length(std::string_view text) {
  const bool too_long = text.size() > kMaxSpokenCharacters && text::scalar_count(text) > kMaxSpokenCharacters;
  if (too_long || text::trim(text).empty()) return fail(std::string(kTooLongOrEmpty));
  return {};
}

}  // namespace tovu::domain::spoken
