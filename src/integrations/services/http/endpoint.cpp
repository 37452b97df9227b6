/*
 * Checks a base URL for parsing, scheme, then credentials and fragment, and edits only its path;
 * the first check that fails picks the message.
 */
#include "integrations/services/http/endpoint.h"

#include <string>

#include "base/text/unicode.h"

namespace tovu::integrations::services::http {

namespace {

bool is_local_host(const std::optional<std::string>& host) {
  return host && (*host == "localhost" || *host == "127.0.0.1" || *host == "::1" || *host == "[::1]");
}

}  // namespace

Result<url::Url> endpoint(std::string_view base_url, std::string_view suffix) {
  auto parsed = url::parse(text::trim(base_url));
  if (!parsed) return fail(std::string(kUrlInvalid));
  url::Url address = std::move(*parsed);
  if (address.scheme != "https" && !(address.scheme == "http" && is_local_host(address.host))) {
    return fail(std::string(kUrlNeedsHttps));
  }
  if (!address.username.empty() || !address.password.empty() || address.fragment) {
    return fail(std::string(kUrlCredentials));
  }
  std::string_view path = address.path;
  while (path.ends_with('/')) path.remove_suffix(1);
  // Only the view was shortened, so "/v1/chat/completions/" goes back with its slash.
  if (path.ends_with(suffix)) return address;
  // With the suffix "chat/completions", "/api/" becomes "/api/chat/completions" and "/" becomes
  // "/v1/chat/completions".
  std::string joined(path.empty() ? std::string_view("/v1") : path);
  joined += '/';
  joined += suffix;
  address.path = std::move(joined);
  return address;
}

}  // namespace tovu::integrations::services::http
