/*
 * Checks how a calendar subscription address is normalised: what is accepted, what is rewritten,
 * and which message explains each refusal. Both tables go through one helper that turns either
 * result into a string.
 */
#include "domain/calendar_ics/address.h"

#include <gtest/gtest.h>

#include <string>

namespace tovu::domain::calendar_ics {
namespace {

// Prefixes a failure with "error: ", so a refusal cannot be mistaken for an accepted address.
std::string outcome(std::string_view address) {
  auto normalized = normalize_ics_url(address);
  return normalized ? *normalized : "error: " + normalized.error().message;
}

TEST(NormalizeIcsUrl, AcceptsHttpsAndCalendarSchemesAsTyped) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {" \t\u3000 ", ""},
      {"https://cal.example.com/a.ics", "https://cal.example.com/a.ics"},
      {"  webcal://cal.example.com/a.ics\n", "https://cal.example.com/a.ics"},
      {"WEBCALS://Cal.Example.com/A.ics", "https://Cal.Example.com/A.ics"},
      {"webcals://cal.example.com", "https://cal.example.com"},
      {"HTTPS://Cal.EXAMPLE.com:8443/x", "HTTPS://Cal.EXAMPLE.com:8443/x"},  // not the parser's form
      {"http://localhost/cal.ics", "http://localhost/cal.ics"},
      {"http://localhost:8080/cal.ics", "http://localhost:8080/cal.ics"},
      {"http://127.0.0.1/cal.ics", "http://127.0.0.1/cal.ics"},
      {"http://[::1]:9/cal.ics", "http://[::1]:9/cal.ics"},
  };
  for (const auto& [address, normalized] : cases) EXPECT_EQ(outcome(address), normalized) << address;
}

TEST(NormalizeIcsUrl, RefusesWithTheUsersTexts) {
  const std::string too_long = "error: 日历订阅链接无效或过长";
  const std::string malformed = "error: 日历订阅链接格式无效";
  const std::string scheme = "error: 日历订阅链接仅支持 https:// 或 webcal://";
  const std::string no_host = "error: 日历订阅链接缺少主机地址";
  const std::string prefix = "https://cal.example.com/";
  // The first row is accepted and marks the limit: the 24-character prefix plus 2024 letters makes
  // 2048, and one more is too long. The U+009F literal is split because the hexadecimal escape
  // would otherwise take in the "a" after it. "Webcal" is refused although the all-lower and
  // all-upper forms pass.
  const std::pair<std::string, std::string> cases[] = {
      {prefix + std::string(2048 - prefix.size(), 'a'), prefix + std::string(2048 - prefix.size(), 'a')},
      {prefix + std::string(2049 - prefix.size(), 'a'), too_long},
      {"https://cal.exa\tmple.com/a.ics", too_long},  // the URL parser would drop it
      {"https://cal.example.com/a\n.ics", too_long},
      {"https://cal.example.com/\xC2\x9F"
       "a",
       too_long},  // U+009F
      {"cal.example.com/a.ics", malformed},
      {"https://", malformed},
      {"webcal://", malformed},
      {"https://exa mple.com/", malformed},
      {"Webcal://cal.example.com/a.ics", scheme},
      {"http://cal.example.com/a.ics", scheme},
      {"http://127.0.0.2/a.ics", scheme},
      {"ftp://cal.example.com/a.ics", scheme},
      {"file:///etc/passwd", scheme},
      // Read as browsers do, the path's first segment would be the host.
      {"https:///x", no_host},
      {"webcal:///x/c.ics", no_host},
      {"HTTPS:////cal.example.com/a.ics", no_host},
      {"https:/\\/cal.example.com/a.ics", no_host},
      {"http:///localhost/cal.ics", no_host},
  };
  for (const auto& [address, expected] : cases) EXPECT_EQ(outcome(address), expected) << address;
  // The host label follows the same reading: an address with an empty host yields no label, not
  // the first path segment.
  EXPECT_EQ(ics_host_label("webcal:///x/c.ics"), std::nullopt);
}

}  // namespace
}  // namespace tovu::domain::calendar_ics
