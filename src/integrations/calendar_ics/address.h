// The address the calendar tick downloads: the URL parser's own serialisation
// of the normalised subscription address. The stored address keeps the text
// as typed, but libcurl reads URLs by other rules than the parser that
// checked it (a backslash, a second "@", percent escapes or a hex IPv4 can
// name another host), so the download uses the canonical form, whose host
// every reader agrees on. Empty for no subscription; an address that does
// not normalise fails with its message.
#ifndef TOVU_INTEGRATIONS_CALENDAR_ICS_ADDRESS_H_
#define TOVU_INTEGRATIONS_CALENDAR_ICS_ADDRESS_H_

#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::integrations::calendar_ics {

Result<std::string> download_address(std::string_view address);

}  // namespace tovu::integrations::calendar_ics

#endif  // TOVU_INTEGRATIONS_CALENDAR_ICS_ADDRESS_H_
