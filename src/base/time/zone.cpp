#include "base/time/zone.h"

#include <date/tz.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/time/posix_tz.h"

namespace tovu::timefmt {

struct ZoneRules {
  const date::time_zone* zone = nullptr;
  // Start of the last period the zone file lists; from here on the closing
  // rule, when it has daylight time, decides (the date library keeps the
  // last listed offset for ever).
  std::int64_t last_change = 0;
  std::optional<PosixTz> closing;
};

const ZoneRules& rules_of(const Zone& zone) { return *zone.rules_; }

namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;
constexpr std::int64_t kFirstSecond = days_from_civil_unchecked(kMinYear, 1, 1) * kSecondsPerDay;
constexpr std::int64_t kLastSecond = (days_from_civil_unchecked(kMaxYear, 12, 31) + 1) * kSecondsPerDay - 1;

// The directory the date library reads (Debian builds it for the system
// zone files).
constexpr std::string_view kZoneDirectory = "/usr/share/zoneinfo/";

// The closing rule of a zone file (TZif version 2 or later): the POSIX TZ
// string between the last two line feeds. Only a rule with daylight time is
// kept; without one the last listed offset already holds for ever.
std::optional<PosixTz> closing_rule(const std::string& name) {
  std::ifstream file(std::string(kZoneDirectory) + name, std::ios::binary);
  if (!file) return std::nullopt;
  const std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (data.size() < 6 || data.compare(0, 4, "TZif") != 0 || data[4] < '2' || data.back() != '\n') {
    return std::nullopt;
  }
  const std::size_t start = data.rfind('\n', data.size() - 2);
  if (start == std::string::npos) return std::nullopt;
  auto rule = parse_posix_tz(std::string_view(data).substr(start + 1, data.size() - start - 2));
  if (!rule || !rule->daylight) return std::nullopt;
  return *rule;
}

std::int32_t offset_at(const ZoneRules& rules, std::int64_t utc_seconds) {
  if (rules.closing && utc_seconds >= rules.last_change) return posix_offset_at(*rules.closing, utc_seconds);
  const auto info = rules.zone->get_info(date::sys_seconds{std::chrono::seconds{utc_seconds}});
  return static_cast<std::int32_t>(info.offset.count());
}

// Zone data is built once per zone and never released, so handles stay
// valid for the life of the process.
const ZoneRules& rules_for(const date::time_zone* tz) {
  static std::mutex mutex;
  static auto* built = new std::map<const date::time_zone*, std::unique_ptr<ZoneRules>>();
  const std::lock_guard lock(mutex);
  auto& entry = (*built)[tz];
  if (!entry) {
    auto rules = std::make_unique<ZoneRules>();
    rules->zone = tz;
    const auto far_future = date::sys_seconds{std::chrono::seconds{kLastSecond - kSecondsPerDay * 366}};
    rules->last_change = tz->get_info(far_future).begin.time_since_epoch().count();
    rules->closing = closing_rule(tz->name());
    entry = std::move(rules);
  }
  return *entry;
}

}  // namespace

std::string_view Zone::name() const { return rules_->zone->name(); }

Result<Zone> zone(std::string_view name) {
  try {
    date::get_tzdb();
  } catch (const std::exception&) {
    return fail("cannot read the time zone database");
  }
  // The system's link to the machine's own zone is not a zone name.
  if (name == "localtime") return fail("unknown time zone");
  const date::time_zone* tz = nullptr;
  try {
    tz = date::locate_zone(std::string(name));
  } catch (const std::exception&) {
    return fail("unknown time zone");
  }
  try {
    return Zone(&rules_for(tz));
  } catch (const std::exception&) {
    return fail("cannot read the time zone database");
  }
}

Result<ZonedDateTime> to_local(const Zone& zone, std::int64_t ms) {
  const std::int64_t seconds = floor_div(ms, 1000);
  if (seconds < kFirstSecond || seconds > kLastSecond) return fail("instant out of range");
  std::int32_t offset = 0;
  try {
    offset = offset_at(rules_of(zone), seconds);
  } catch (const std::exception&) {
    return fail("cannot read the time zone database");
  }
  auto local = to_civil(ms, offset);
  if (!local) return fail(local.error());
  return ZonedDateTime{*local, offset};
}

Result<LocalInstants> from_local(const Zone& zone, const CivilDateTime& local) {
  auto local_ms = from_civil(local, 0);
  if (!local_ms) return fail(local_ms.error());
  const std::int64_t wall = floor_div(*local_ms, 1000);  // local seconds, read as if UTC
  const ZoneRules& rules = rules_of(zone);

  LocalInstants found;
  try {
    if (rules.closing && wall - 2 * kSecondsPerDay >= rules.last_change) {
      // Past the listed changes: an offset fits when it is the one in force
      // at the instant it gives. Changes of a closing rule lie months apart
      // and offsets are below a day, so only the two offsets of the rule can
      // fit and every instant they give lies after the last listed change.
      const std::int32_t offsets[] = {rules.closing->standard_offset, rules.closing->daylight->offset};
      int fits = 0;
      std::int64_t instants[2] = {0, 0};
      for (const std::int32_t offset : offsets) {
        const std::int64_t instant = wall - offset;
        if (posix_offset_at(*rules.closing, instant) == offset && (fits == 0 || instants[0] != instant)) {
          instants[fits++] = instant;
        }
      }
      if (fits == 0) {
        found.kind = LocalTimeKind::nonexistent;
      } else {
        found.kind = fits == 2 ? LocalTimeKind::ambiguous : LocalTimeKind::unique;
        found.earlier = std::min(instants[0], instants[fits - 1]);
        found.later = std::max(instants[0], instants[fits - 1]);
      }
    } else {
      const auto info = rules.zone->get_info(date::local_seconds{std::chrono::seconds{wall}});
      const std::int64_t first = wall - info.first.offset.count();
      const std::int64_t second = wall - info.second.offset.count();
      switch (info.result) {
        case date::local_info::unique:
          found = {LocalTimeKind::unique, first, first};
          break;
        case date::local_info::nonexistent:
          found.kind = LocalTimeKind::nonexistent;
          break;
        case date::local_info::ambiguous:
          found = {LocalTimeKind::ambiguous, std::min(first, second), std::max(first, second)};
          break;
      }
    }
  } catch (const std::exception&) {
    return fail("cannot read the time zone database");
  }
  if (found.kind == LocalTimeKind::nonexistent) return found;
  found.earlier = found.earlier * 1000 + local.millisecond;
  found.later = found.later * 1000 + local.millisecond;
  return found;
}

}  // namespace tovu::timefmt
