// One JSON call to a provider: POST a JSON body, read a JSON reply.
//
//   auto reply = co_await http::request_json_detailed(
//       client, url, body, api_key, http::kChatResponseLimit, labels);
//
// The layer makes exactly one attempt and turns every failure into a
// SummaryFailure with its kind: transport time-outs and other transport
// errors, HTTP statuses (429 rate limited; 408, 425 and 5xx unavailable;
// 401 and 403 authentication; every other non-2xx status, 1xx and 3xx
// included, configuration, with the service's retry-after seconds), bodies
// over the limit (refused on an announced length before any byte is read,
// else cut while streaming) and replies that are not JSON. A key holding a
// control character other than tab is refused before any traffic, since it
// would split the request's header lines. Each call logs the fixed
// PROVIDER_* lines with its labels, never the key or a failure text.
//
// Dropping the call (cancellation) aborts the transfer and waits until it
// is gone before the cancellation goes on.
#ifndef TOVU_INTEGRATIONS_SERVICES_HTTP_REQUEST_H_
#define TOVU_INTEGRATIONS_SERVICES_HTTP_REQUEST_H_

#include <boost/asio/awaitable.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "base/json/value.h"
#include "base/url.h"
#include "domain/summary_retry.h"
#include "integrations/services/http/client.h"
#include "integrations/services/labels.h"

namespace tovu::integrations::services::http {

using domain::summary_retry::SummaryFailure;
using domain::summary_retry::SummaryFailureKind;

inline constexpr std::size_t kChatResponseLimit = 262'144;
inline constexpr std::size_t kVoiceListResponseLimit = 2'097'152;

inline constexpr std::string_view kKeyHasControl = "Provider API key contains a control character";
inline constexpr std::string_view kTimedOut = "Provider request timed out";
inline constexpr std::string_view kCouldNotConnect =
    "Could not connect to provider; check its URL and network connection";
inline constexpr std::string_view kTooLarge = "Provider response exceeded the size limit";
inline constexpr std::string_view kInvalidJson = "Provider returned invalid JSON";

// REQUEST_NUMBER: the number the next call takes (first 1).
extern std::atomic<std::uint64_t> request_number;

// The log category of a kind ("timeout", "rate_limited", ...).
std::string_view category_label(SummaryFailureKind kind);
// The kind's variant name as log lines write it ("RateLimited").
std::string_view variant_name(SummaryFailureKind kind);
// The kind of a non-2xx status.
SummaryFailureKind kind_of_status(long status);
// The retry-after seconds of a header value: visible ASCII or tabs only,
// the whole text an unsigned decimal with at most one leading "+".
std::optional<std::uint64_t> retry_after_seconds(std::string_view value);
// A key whose header line would be split or garbled.
bool key_is_unsafe(std::string_view api_key);

boost::asio::awaitable<std::expected<json::Value, SummaryFailure>> request_json_detailed(
    ClientHandle client, url::Url url, json::Value body, std::string api_key, std::size_t response_limit,
    RequestLabels labels = {});

}  // namespace tovu::integrations::services::http

#endif  // TOVU_INTEGRATIONS_SERVICES_HTTP_REQUEST_H_
