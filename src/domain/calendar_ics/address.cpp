#include "domain/calendar_ics/address.h"

#include <array>
#include <utility>

#include "base/text/unicode.h"
#include "base/url.h"

namespace tovu::domain::calendar_ics {

namespace {

// Exact spellings only: "Webcal://" stays and fails the scheme check.
std::string with_calendar_scheme_rewritten(std::string_view text) {
  constexpr std::array<std::string_view, 4> kCalendarSchemes = {"webcal://", "WEBCAL://", "webcals://",
                                                                "WEBCALS://"};
  for (std::string_view scheme : kCalendarSchemes) {
    if (text.starts_with(scheme)) return "https://" + std::string(text.substr(scheme.size()));
  }
  return std::string(text);
}

bool is_loopback_host(const std::string& host) {
  return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

// Whether the address as written has nothing between "//" and the path
// ("https:///cal.ics"): a URL parser that reads it as browsers do skips the
// extra slashes and takes the path's first segment for the host.
bool written_without_host(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view rest = text.substr(colon + 1);
  const std::size_t slashes = rest.find_first_not_of("/\\");
  return (slashes == std::string_view::npos ? rest.size() : slashes) > 2;
}

}  // namespace

Result<std::string> normalize_ics_url(std::string_view address) {
  const std::string_view trimmed = text::trim(address);
  if (trimmed.empty()) return std::string();
  if (trimmed.size() > kMaxAddressBytes || text::has_control(trimmed)) {
    return fail(std::string(kTooLong));
  }
  std::string normalized = with_calendar_scheme_rewritten(trimmed);
  auto parsed = url::parse(normalized);
  if (!parsed) return fail(std::string(kMalformed));
  const std::string host = parsed->host.value_or("");
  const bool accepted = parsed->scheme == "https" || (parsed->scheme == "http" && is_loopback_host(host));
  if (!accepted) return fail(std::string(kScheme));
  if (host.empty() || written_without_host(normalized)) return fail(std::string(kNoHost));
  return normalized;
}

}  // namespace tovu::domain::calendar_ics

namespace tovu::domain::calendar_ics {

std::optional<std::string> ics_host_label(std::string_view address) {
  auto normalized = normalize_ics_url(address);
  if (!normalized || normalized->empty()) return std::nullopt;
  auto parsed = url::parse(*normalized);
  if (!parsed || !parsed->host || parsed->host->empty()) return std::nullopt;
  return *parsed->host;
}

}  // namespace tovu::domain::calendar_ics
