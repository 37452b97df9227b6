/*
 * Normalises the address, then parses the result and returns the parser's href(); an error from
 * either step is passed on, and an empty address skips parsing.
 */
#include "integrations/calendar_ics/address.h"

#include "base/url.h"
#include "domain/calendar_ics/address.h"

namespace tovu::integrations::calendar_ics {

Result<std::string> download_address(std::string_view address) {
  auto normalized = domain::calendar_ics::normalize_ics_url(address);
  if (!normalized) return fail(normalized.error());
  if (normalized->empty()) return std::string();
  auto parsed = url::parse(*normalized);
  if (!parsed) return fail(parsed.error());
  return parsed->href();
}

}  // namespace tovu::integrations::calendar_ics
