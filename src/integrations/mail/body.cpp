#include "integrations/mail/body.h"

#include <string>

#include "base/text/unicode.h"

namespace tovu::integrations::mail::body {

// Completed by the job store work.
bool body_usable(std::string_view body) {
  constexpr std::string_view kTruncatedNote = "[Body excerpt truncated.]";
  std::string rest(body);
  for (auto at = rest.find(kTruncatedNote); at != std::string::npos; at = rest.find(kTruncatedNote)) {
    rest.erase(at, kTruncatedNote.size());
  }
  return !text::trim(rest).empty();
}

}  // namespace tovu::integrations::mail::body
