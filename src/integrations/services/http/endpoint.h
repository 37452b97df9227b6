// The request URL of a provider call, made from the base URL the user
// entered and the path tail of the call ("chat/completions").
//
// The base URL must be https, or plain http to "localhost", "127.0.0.1" or
// "::1", and may carry no user name, password or fragment (an empty one
// included). Trailing slashes of its path are dropped; a path that already
// ends in the tail (a plain text comparison) is kept as given, otherwise the
// tail is appended to the path, or to "/v1" when the path is empty. Query,
// host and port stay.
#ifndef TOVU_INTEGRATIONS_SERVICES_HTTP_ENDPOINT_H_
#define TOVU_INTEGRATIONS_SERVICES_HTTP_ENDPOINT_H_

#include <string_view>

#include "base/error.h"
#include "base/url.h"

namespace tovu::integrations::services::http {

inline constexpr std::string_view kUrlInvalid = "Provider URL is invalid";
inline constexpr std::string_view kUrlNeedsHttps =
    "Provider URL requires HTTPS, except for a local development server";
inline constexpr std::string_view kUrlCredentials = "Provider URL cannot contain credentials or a fragment";

Result<url::Url> endpoint(std::string_view base_url, std::string_view suffix);

}  // namespace tovu::integrations::services::http

#endif  // TOVU_INTEGRATIONS_SERVICES_HTTP_ENDPOINT_H_
