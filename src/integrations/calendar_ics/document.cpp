/*
 * Walks the body line by line through a shrinking view, without copying it, and uses one flag to
 * tell whether the opening line has been met.
 */
#include "integrations/calendar_ics/document.h"

#include "base/text/unicode.h"

namespace tovu::integrations::calendar_ics {

Result<void> validate_ics_document(std::string_view document) {
  if (document.starts_with("\xEF\xBB\xBF")) document.remove_prefix(3);
  bool begun = false;
  while (!document.empty()) {
    const std::size_t end = document.find('\n');
    std::string_view line = document.substr(0, end);
    document = end == std::string_view::npos ? std::string_view() : document.substr(end + 1);
    line = text::trim(line);  // also takes the "\r" of "\r\n"
    if (line.empty()) continue;
    if (!begun) {
      if (!text::equals_ignoring_ascii_case(line, "BEGIN:VCALENDAR")) return fail(std::string(kNotCalendar));
      begun = true;
    } else if (text::equals_ignoring_ascii_case(line, "END:VCALENDAR")) {
      return {};
    }
  }
  // Reached when the lines run out before the closing one; an empty or blank body ends here too,
  // not at the other failure.
  return fail(std::string(kIncompleteCalendar));
}

}  // namespace tovu::integrations::calendar_ics
