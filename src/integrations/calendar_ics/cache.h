// The downloaded calendar subscription, kept once per process: the key of
// its address (the token hash of the normalised URL), the validated
// document and when it was stored. The calendar tick reads it while it is
// younger than 300 seconds and of the same address; a change of the
// subscription address empties it. Safe from any thread.
#ifndef TOVU_INTEGRATIONS_CALENDAR_ICS_CACHE_H_
#define TOVU_INTEGRATIONS_CALENDAR_ICS_CACHE_H_

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tovu::integrations::calendar_ics {

inline constexpr std::chrono::seconds kCacheLifetime{300};

void store_cached(std::string key, std::string document, std::chrono::steady_clock::time_point fetched_at);
// The document for `key` while it is younger than kCacheLifetime at `now`.
std::optional<std::string> cached(std::string_view key, std::chrono::steady_clock::time_point now);
void clear_cache();

}  // namespace tovu::integrations::calendar_ics

#endif  // TOVU_INTEGRATIONS_CALENDAR_ICS_CACHE_H_
