#include "integrations/calendar_ics/vtimezone.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/sync/guarded.h"
#include "base/text/unicode.h"
#include "integrations/calendar_ics/ics.h"
#include "integrations/calendar_ics/rrule.h"

namespace tovu::integrations::calendar_ics {

using timefmt::CivilDateTime;

namespace {

constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();
// A rule's onsets are looked for this many years back from the instant
// asked about (or from its last year); zone rules give one a year.
constexpr int kYearsSearched = 8;
// COUNT is followed for at most this many years; a longer one is no limit.
constexpr int kCountedYears = 20;
// Observances read from one document; the zones past them are not defined.
constexpr std::size_t kMaxObservances = 500;

// A yearly RRULE of an observance.
struct YearlyRule {
  IcsRule rule;
  std::vector<int> months;       // BYMONTH, or DTSTART's month
  std::int64_t last_ms = kNoLimit;  // the last onset UNTIL or COUNT allow
};

struct Observance {
  std::optional<CivilDateTime> start;  // DTSTART
  std::optional<std::int32_t> offset_from;
  std::optional<std::int32_t> offset_to;
  std::optional<YearlyRule> rule;
  std::vector<CivilDateTime> dates;  // RDATE
  std::vector<std::int64_t> listed_ms;  // the onsets of DTSTART and RDATE, ascending
  bool broken = false;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "+0530", "-0400", "+053000": seconds east.
std::optional<std::int32_t> read_offset(std::string_view text) {
  text = text::trim(text);
  if ((text.size() != 5 && text.size() != 7) || (text[0] != '+' && text[0] != '-')) return std::nullopt;
  if (!std::all_of(text.begin() + 1, text.end(), is_digit)) return std::nullopt;
  const auto pair = [&](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
  const int hours = pair(1);
  const int minutes = pair(3);
  const int seconds = text.size() == 7 ? pair(5) : 0;
  if (hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
  const std::int32_t total = hours * 3600 + minutes * 60 + seconds;
  return text[0] == '-' ? -total : total;
}

std::optional<CivilDateTime> read_local(std::string_view value) {
  const IcsTime time = parse_ics_time({}, value, 0);
  if (!time.is_date_time()) return std::nullopt;
  return time.local;
}

std::optional<std::int64_t> utc_of(const CivilDateTime& local, std::int32_t offset) {
  auto instant = timefmt::from_civil(local, offset);
  if (!instant) return std::nullopt;
  return *instant;
}

// The local onsets a rule gives in one year, ascending, from DTSTART on.
void rule_onsets(const Observance& observance, std::int64_t year, std::vector<CivilDateTime>& out) {
  const CivilDateTime& start = *observance.start;
  const YearlyRule& yearly = *observance.rule;
  if (year < start.date.year || year > timefmt::kMaxYear || (year - start.date.year) % yearly.rule.interval != 0) {
    return;
  }
  const int y = static_cast<int>(year);
  for (const int month : yearly.months) {
    for (const int day : month_days(yearly.rule, y, month, start.date.day)) {
      const CivilDateTime onset{{y, month, day}, start.hour, start.minute, start.second, 0};
      if (onset >= start) out.push_back(onset);
    }
  }
}

// The instant of the COUNT-th onset (DTSTART counting as the first when the
// rule does not give it), or no limit.
std::int64_t count_limit(const Observance& observance, std::int64_t count) {
  const CivilDateTime& start = *observance.start;
  std::vector<CivilDateTime> onsets;
  for (int year = start.date.year; year <= start.date.year + kCountedYears && year <= timefmt::kMaxYear &&
                                   static_cast<std::int64_t>(onsets.size()) < count;
       ++year) {
    rule_onsets(observance, year, onsets);
  }
  if (onsets.empty() || onsets.front() != start) onsets.insert(onsets.begin(), start);
  if (static_cast<std::int64_t>(onsets.size()) < count) return kNoLimit;
  return utc_of(onsets[static_cast<std::size_t>(count - 1)], *observance.offset_from).value_or(kNoLimit);
}

bool read_rule_of(Observance& observance, std::string_view value) {
  YearlyRule yearly;
  yearly.rule = read_rule(value, 0);
  const IcsRule& rule = yearly.rule;
  if (rule.freq != "YEARLY" || rule.never || !rule.by_set_pos.empty() || rule.has_time_parts) return false;
  yearly.months = rule.by_month;
  observance.rule = std::move(yearly);
  return true;
}

// Settles what needs the whole observance: its listed onsets, its rule's
// months and limit.
bool complete(Observance& observance) {
  if (observance.broken || !observance.start || !observance.offset_from || !observance.offset_to) return false;
  observance.listed_ms.clear();
  for (const CivilDateTime& local : observance.dates) {
    auto instant = utc_of(local, *observance.offset_from);
    if (!instant) return false;
    observance.listed_ms.push_back(*instant);
  }
  auto start = utc_of(*observance.start, *observance.offset_from);
  if (!start) return false;
  observance.listed_ms.push_back(*start);
  std::ranges::sort(observance.listed_ms);
  if (!observance.rule) return true;
  YearlyRule& yearly = *observance.rule;
  if (yearly.months.empty()) yearly.months.push_back(observance.start->date.month);
  const IcsTime& until = yearly.rule.until;
  if (until.is_date()) {
    auto next = timefmt::add_days(until.local.date, 1);
    if (!next) return false;
    auto instant = utc_of(CivilDateTime{*next, 0, 0, 0, 0}, *observance.offset_from);
    if (!instant) return false;
    yearly.last_ms = *instant - 1;
  } else if (until.zone.kind == IcsZoneKind::utc) {
    yearly.last_ms = until.utc_ms;
  } else if (until.is_date_time()) {
    auto instant = utc_of(until.local, *observance.offset_from);
    if (!instant) return false;
    yearly.last_ms = *instant;
  }
  if (yearly.rule.count) yearly.last_ms = std::min(yearly.last_ms, count_limit(observance, *yearly.rule.count));
  return true;
}

}  // namespace

// The offsets of one UTC year: the one in force at its start and the
// changes within it.
struct YearOffsets {
  std::int32_t at_start = 0;
  std::vector<std::pair<std::int64_t, std::int32_t>> changes;  // instant, new offset; ascending
};

struct DefinedZone {
  std::vector<Observance> observances;
  std::int32_t initial_offset = 0;    // before the first onset
  std::vector<std::int32_t> offsets;  // every offset the zone names
  // By UTC year, worked out once asked for: a feed converts thousands of
  // times, nearly all within a few years.
  mutable sync::Guarded<std::unordered_map<std::int64_t, YearOffsets>> years;
};

namespace {

// The UTC onsets of an observance's rule in a local year, ascending.
std::vector<std::int64_t> rule_onsets_ms(const Observance& observance, std::int64_t year) {
  std::vector<CivilDateTime> onsets;
  rule_onsets(observance, year, onsets);
  std::vector<std::int64_t> instants;
  for (const CivilDateTime& onset : onsets) {
    auto instant = utc_of(onset, *observance.offset_from);
    if (instant && *instant <= observance.rule->last_ms) instants.push_back(*instant);
  }
  std::ranges::sort(instants);
  return instants;
}

// The latest onset of an observance at or before an instant.
std::optional<std::int64_t> latest_onset(const Observance& observance, std::int64_t ms) {
  std::optional<std::int64_t> latest;
  const auto listed = std::ranges::upper_bound(observance.listed_ms, ms);
  if (listed != observance.listed_ms.begin()) latest = *std::prev(listed);
  if (!observance.rule) return latest;
  auto now = timefmt::to_civil(std::min(ms, observance.rule->last_ms), 0);
  if (!now) return latest;
  // The onsets of a year all come after those of the years before it: the
  // newest year with one in range has the latest.
  const int top = now->date.year + 1;
  for (int year = top; year > top - kYearsSearched && year >= observance.start->date.year; --year) {
    const std::vector<std::int64_t> onsets = rule_onsets_ms(observance, year);
    const auto after = std::ranges::upper_bound(onsets, ms);
    if (after == onsets.begin()) continue;
    if (!latest || *std::prev(after) > *latest) latest = *std::prev(after);
    break;
  }
  return latest;
}

// The offset in force at an instant: that of the observance begun last
// (of two begun at once, the later one written).
std::int32_t offset_by_onsets(const DefinedZone& zone, std::int64_t ms) {
  std::optional<std::int64_t> latest;
  std::int32_t offset = zone.initial_offset;
  for (const Observance& observance : zone.observances) {
    auto onset = latest_onset(observance, ms);
    if (onset && (!latest || *onset >= *latest)) {
      latest = onset;
      offset = *observance.offset_to;
    }
  }
  return offset;
}

std::optional<YearOffsets> year_offsets(const DefinedZone& zone, std::int64_t year) {
  auto start = timefmt::from_civil(CivilDateTime{{static_cast<int>(year), 1, 1}, 0, 0, 0, 0}, 0);
  auto end = year < timefmt::kMaxYear
                 ? timefmt::from_civil(CivilDateTime{{static_cast<int>(year) + 1, 1, 1}, 0, 0, 0, 0}, 0)
                 : Result<std::int64_t>(kNoLimit);
  if (!start || !end) return std::nullopt;
  YearOffsets table;
  table.at_start = offset_by_onsets(zone, *start);
  for (const Observance& observance : zone.observances) {
    const auto add = [&](std::int64_t instant) {
      if (*start < instant && instant < *end) table.changes.emplace_back(instant, *observance.offset_to);
    };
    for (const std::int64_t instant : observance.listed_ms) add(instant);
    if (!observance.rule) continue;
    for (std::int64_t local_year = year - 1; local_year <= year + 1; ++local_year) {
      for (const std::int64_t instant : rule_onsets_ms(observance, local_year)) add(instant);
    }
  }
  std::ranges::stable_sort(table.changes, {}, &std::pair<std::int64_t, std::int32_t>::first);
  return table;
}

}  // namespace

struct VTimezoneReader::State {
  bool in_zone = false;
  bool broken = false;
  std::string tzid;
  std::vector<Observance> observances;
  std::optional<Observance> open;
  int other_depth = 0;  // components nested in the zone other than observances
  DefinedZones zones;
  std::size_t observances_read = 0;

  void close_zone() {
    if (open || broken || tzid.empty() || observances.empty()) return;
    auto zone = std::make_shared<DefinedZone>();
    zone->observances = std::move(observances);
    const Observance* first = nullptr;
    std::int64_t first_ms = kNoLimit;
    for (const Observance& observance : zone->observances) {
      zone->offsets.push_back(*observance.offset_from);
      zone->offsets.push_back(*observance.offset_to);
      auto start = utc_of(*observance.start, *observance.offset_from);
      if (!start) return;
      if (!first || *start < first_ms) {
        first = &observance;
        first_ms = *start;
      }
    }
    zone->initial_offset = *first->offset_from;
    std::ranges::sort(zone->offsets);
    zone->offsets.erase(std::unique(zone->offsets.begin(), zone->offsets.end()), zone->offsets.end());
    zones.try_emplace(tzid, std::move(zone));
  }
};

VTimezoneReader::VTimezoneReader() : state_(std::make_unique<State>()) {}
VTimezoneReader::~VTimezoneReader() = default;

void VTimezoneReader::take(std::string_view name, std::string_view parameters, std::string_view value) {
  State& s = *state_;
  const std::string component = text::ascii_upper(text::trim(value));
  const bool observance_name = component == "STANDARD" || component == "DAYLIGHT";
  if (name == "BEGIN") {
    if (component == "VTIMEZONE") {
      // An unclosed zone before this one is dropped.
      s.in_zone = true;
      s.broken = false;
      s.tzid.clear();
      s.observances.clear();
      s.open.reset();
      s.other_depth = 0;
    } else if (s.in_zone && s.other_depth == 0 && !s.open && observance_name) {
      s.open.emplace();
    } else if (s.in_zone) {
      ++s.other_depth;
    }
    return;
  }
  if (name == "END") {
    if (!s.in_zone) return;
    if (component == "VTIMEZONE" && s.other_depth == 0) {
      s.close_zone();
      s.in_zone = false;
    } else if (s.other_depth > 0) {
      --s.other_depth;
    } else if (s.open && observance_name) {
      if (++s.observances_read <= kMaxObservances && complete(*s.open)) {
        s.observances.push_back(std::move(*s.open));
      } else {
        s.broken = true;
      }
      s.open.reset();
    }
    return;
  }
  if (!s.in_zone || s.other_depth > 0) return;
  if (!s.open) {
    if (name == "TZID") {
      // A text value ("\," for a comma), matched against TZID parameters,
      // which are written unescaped.
      const std::string unescaped = unescape_text(value);
      s.tzid = std::string(text::trim_if(unescaped, [](char32_t c) { return c == '"'; }));
    }
    return;
  }
  Observance& o = *s.open;
  if (name == "DTSTART") {
    o.start = read_local(value);
    o.broken = o.broken || !o.start;
  } else if (name == "TZOFFSETFROM") {
    o.offset_from = read_offset(value);
    o.broken = o.broken || !o.offset_from;
  } else if (name == "TZOFFSETTO") {
    o.offset_to = read_offset(value);
    o.broken = o.broken || !o.offset_to;
  } else if (name == "RRULE") {
    o.broken = o.broken || o.rule || !read_rule_of(o, value);
  } else if (name == "RDATE") {
    if (text::ascii_upper(parameters).find("VALUE=PERIOD") != std::string::npos) o.broken = true;
    std::size_t start = 0;
    while (!o.broken && start <= value.size()) {
      const std::size_t comma = std::min(value.find(',', start), value.size());
      auto date = read_local(value.substr(start, comma - start));
      if (date) {
        o.dates.push_back(*date);
      } else {
        o.broken = true;
      }
      start = comma + 1;
    }
  }
}

DefinedZones VTimezoneReader::finish() { return std::move(state_->zones); }

std::optional<std::int32_t> defined_offset_at(const DefinedZone& zone, std::int64_t ms) {
  auto civil = timefmt::to_civil(ms, 0);
  if (!civil) return std::nullopt;
  auto years = zone.years.lock_anyway();
  auto found = years->find(civil->date.year);
  if (found == years->end()) {
    std::optional<YearOffsets> table = year_offsets(zone, civil->date.year);
    if (!table) return std::nullopt;
    found = years->emplace(civil->date.year, std::move(*table)).first;
  }
  const auto& changes = found->second.changes;
  const auto after = std::ranges::upper_bound(changes, ms, {}, &std::pair<std::int64_t, std::int32_t>::first);
  return after == changes.begin() ? found->second.at_start : std::prev(after)->second;
}

std::optional<timefmt::LocalInstants> defined_from_local(const DefinedZone& zone, const CivilDateTime& local) {
  auto wall = timefmt::from_civil(local, 0);
  if (!wall) return std::nullopt;
  // An offset fits when it is the one in force at the instant it gives;
  // every fit is a real reading of the local time.
  std::vector<std::int64_t> fits;
  for (const std::int32_t offset : zone.offsets) {
    const std::int64_t instant = *wall - std::int64_t{offset} * 1000;
    if (defined_offset_at(zone, instant) == offset) fits.push_back(instant);
  }
  timefmt::LocalInstants found;
  if (fits.empty()) {
    found.kind = timefmt::LocalTimeKind::nonexistent;
    return found;
  }
  const auto [earliest, latest] = std::ranges::minmax(fits);
  found.kind = earliest == latest ? timefmt::LocalTimeKind::unique : timefmt::LocalTimeKind::ambiguous;
  found.earlier = earliest;
  found.later = latest;
  return found;
}

}  // namespace tovu::integrations::calendar_ics
