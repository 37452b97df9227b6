/*
 * Turns ICS text into the list of events for one day at a given UTC offset. The text is read
 * twice, first for zone definitions and then for events. Events are then filtered, matched with
 * the replaced instances of their UID, and sent down a timed or an all-day path; both add to one
 * listing that drops duplicates and sorts. Date-times are turned into UTC milliseconds as they are
 * read, while day-only values keep just a calendar date. The zone memo and the listing live for a
 * single call, so nothing is carried over to the next.
 */
#include "integrations/calendar_ics/ics.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/text/unicode.h"
#include "integrations/calendar_ics/rrule.h"
#include "integrations/calendar_ics/vtimezone.h"

namespace tovu::integrations::calendar_ics {

namespace {

using timefmt::CivilDate;
using timefmt::CivilDateTime;

// Title of an event whose summary is missing or blank.
constexpr std::string_view kDefaultTitle = "日程";
// Calendar name used until a non-blank X-WR-CALNAME is read.
constexpr std::string_view kDefaultCalendar = "ICS";

// Windows zone names that calendars write in place of IANA names. They are
// read before CLDR's table, which names other zones for some of them
// (Asia/Singapore for "Singapore Standard Time").
constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kZoneAliases = {{
    {"UTC", "UTC"},
    {"Coordinated Universal Time", "UTC"},
    {"GMT Standard Time", "Europe/London"},
    {"Greenwich Standard Time", "Atlantic/Reykjavik"},  // Monrovia and Reykjavik: UTC all year
    {"W. Europe Standard Time", "Europe/Berlin"},
    {"Central Europe Standard Time", "Europe/Berlin"},
    {"China Standard Time", "Asia/Shanghai"},
    {"Taipei Standard Time", "Asia/Shanghai"},
    {"Singapore Standard Time", "Asia/Shanghai"},
    {"Tokyo Standard Time", "Asia/Tokyo"},
    {"Korea Standard Time", "Asia/Seoul"},
    {"Eastern Standard Time", "America/New_York"},
    {"Central Standard Time", "America/Chicago"},
    {"Mountain Standard Time", "America/Denver"},
    {"Pacific Standard Time", "America/Los_Angeles"},
}};

// Zone look-ups of one document, by TZID text; a feed names a few zones on
// thousands of lines. A zone the system knows by that name comes first, the
// document's own VTIMEZONE of that TZID after it.
class ZoneMemo {
 public:
  // Keeps only the pointer, so the defined zones must outlive the memo. With null, only zones the
  // system knows can be found.
  explicit ZoneMemo(const DefinedZones* defined = nullptr) : defined_(defined) {}

  // Failures are remembered as well: an unknown name is stored as nullopt, so the chain of
  // look-ups runs once per name however many lines repeat it.
  std::optional<IcsZone> find(std::string_view name) {
    auto known = found_.find(std::string(name));
    if (known != found_.end()) return known->second;
    std::optional<IcsZone> zone = look_up(name);
    found_.emplace(std::string(name), zone);
    return zone;
  }

 private:
  std::optional<IcsZone> look_up(std::string_view name) const {
    if (auto zone = system_zone(name)) return IcsZone{IcsZoneKind::named, *zone, nullptr};
    if (defined_ == nullptr) return std::nullopt;
    auto found = defined_->find(std::string(name));
    if (found == defined_->end()) return std::nullopt;
    return IcsZone{IcsZoneKind::defined, std::nullopt, found->second};
  }

  // Tries the name as it stands, then the aliases, then ICU's Windows table, then the prefixed
  // form. The order matters, as the first zone found wins.
  static std::optional<timefmt::Zone> system_zone(std::string_view name) {
    if (auto zone = timefmt::zone(name)) return *zone;
    for (const auto& [alias, iana] : kZoneAliases) {
      if (alias != name) continue;
      if (auto zone = timefmt::zone(iana)) return *zone;
      // An alias that matches ends the search even when its zone cannot be loaded, so ICU's table
      // never gets to answer with a different zone for the same name.
      return std::nullopt;
    }
    if (auto zone = windows_zone(name)) return zone;
    return prefixed_zone(name);
  }

  // Any other Windows name ("India Standard Time") through CLDR's table as
  // ICU carries it, for the territory Windows itself means ("001").
  static std::optional<timefmt::Zone> windows_zone(std::string_view name) {
    // ICU calls do nothing when the status already holds a failure, so it must start as
    // U_ZERO_ERROR. An unknown Windows name is not an error to ICU: it leaves the id empty, hence
    // the second test below.
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString id;
    icu::TimeZone::getIDForWindowsID(
        icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<std::int32_t>(name.size()))), nullptr,
        id, status);
    if (U_FAILURE(status) || id.isEmpty()) return std::nullopt;
    std::string iana;
    id.toUTF8String(iana);
    if (auto zone = timefmt::zone(iana)) return *zone;
    return std::nullopt;
  }

  // libical (Evolution and others) writes its own prefix before the IANA
  // name: "/freeassociation.sourceforge.net/Europe/Berlin",
  // "/softwarestudio.org/Olson_20011030_5/America/New_York". The longest
  // tail after a "/" that names a zone is the zone.
  static std::optional<timefmt::Zone> prefixed_zone(std::string_view name) {
    if (!name.starts_with('/')) return std::nullopt;
    // Each round drops one more leading part, so the longest tail is tried first.
    // "/softwarestudio.org/Olson_20011030_5/America/New_York" is tried from "softwarestudio.org",
    // then from "Olson_20011030_5", and then matches as "America/New_York".
    for (std::size_t slash = 0; slash != std::string_view::npos; slash = name.find('/', slash + 1)) {
      if (auto zone = timefmt::zone(name.substr(slash + 1))) return *zone;
    }
    return std::nullopt;
  }

  const DefinedZones* defined_;
  // The keys own their text, because the names passed in are views into a line buffer that is
  // overwritten by the next line.
  std::unordered_map<std::string, std::optional<IcsZone>> found_;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads exactly `count` digits from `at`. It does not check the length, so callers must first make
// sure the text reaches that far.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!is_digit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// "YYYYMMDD", exactly.
std::optional<CivilDate> read_date(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  auto year = digits(text, 0, 4);
  auto month = digits(text, 4, 2);
  auto day = digits(text, 6, 2);
  if (!year || !month || !day) return std::nullopt;
  const CivilDate date{*year, *month, *day};
  // Eight digits need not form a date: 20230230 gets this far and is refused here.
  if (!timefmt::is_valid_date(date)) return std::nullopt;
  return date;
}

// "YYYYMMDDTHHMMSS", exactly.
std::optional<CivilDateTime> read_date_time(std::string_view text) {
  // The callers remove a trailing "Z" first, so it never counts towards the 15 characters.
  if (text.size() != 15 || text[8] != 'T') return std::nullopt;
  auto date = read_date(text.substr(0, 8));
  auto hour = digits(text, 9, 2);
  auto minute = digits(text, 11, 2);
  auto second = digits(text, 13, 2);
  // A leap second written as 60 is refused, which makes the whole time unreadable.
  if (!date || !hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  return CivilDateTime{*date, *hour, *minute, *second, 0};
}

bool quotes_balanced(std::string_view text) { return std::ranges::count(text, '"') % 2 == 0; }

// Pieces between the separators that stand outside double quotes; a text
// with an unclosed quote splits at every separator.
std::vector<std::string_view> split_outside_quotes(std::string_view text, char separator) {
  // Decided for the whole text beforehand. With a stray quote, toggling would hide every separator
  // after it and merge unrelated parameters into one piece.
  const bool honour_quotes = quotes_balanced(text);
  std::vector<std::string_view> pieces;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"' && honour_quotes) quoted = !quoted;
    if (text[i] == separator && !quoted) {
      pieces.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // The last piece has no separator after it. An empty text therefore gives one empty piece, not
  // an empty list.
  pieces.push_back(text.substr(start));
  return pieces;
}

// Where the name part of a property line ends: the first ':' outside
// double quotes; on a line whose quote is never closed, the first ':'.
std::optional<std::size_t> name_end(std::string_view line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) return i;
  }
  // With the quotes closed, no colon was found outside them, so this is not a property line. Only
  // an unclosed quote goes on to the plain search.
  if (!quoted) return std::nullopt;
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return colon;
}

std::string_view strip_quotes(std::string_view text) {
  while (text.starts_with('"')) text.remove_prefix(1);
  while (text.ends_with('"')) text.remove_suffix(1);
  return text;
}

// Returns a time of kind `invalid` when the value cannot be read; there is no separate error.
// Forms are tried in this order: day only, UTC with "Z", local in a TZID zone, and last local at
// the given offset.
IcsTime read_time(std::string_view parameters, std::string_view value, std::int32_t utc_offset_seconds,
                  ZoneMemo& memo) {
  value = text::trim(value);
  const std::string upper = text::ascii_upper(parameters);
  IcsTime time;
  // VALUE=DATE is also the beginning of VALUE=DATE-TIME, so the longer form has to be ruled out.
  const bool date_parameter =
      upper.find("VALUE=DATE") != std::string::npos && upper.find("VALUE=DATE-TIME") == std::string::npos;
  // Some values are bare days without the VALUE=DATE parameter; eight digits are enough to treat
  // them as such.
  const bool eight_digits = value.size() == 8 && std::ranges::all_of(value, is_digit);
  if (date_parameter || eight_digits) {
    // A 9th byte that continues a character cuts it: unreadable.
    if (value.size() < 8 || (value.size() > 8 && (static_cast<unsigned char>(value[8]) & 0xC0) == 0x80)) {
      return time;
    }
    // With VALUE=DATE, text after the eighth character is ignored: "20240305T090000" is read as 5
    // March.
    auto date = read_date(value.substr(0, 8));
    if (!date) return time;
    // Only the local date is filled in. Code that receives a day must compare local.date and not
    // utc_ms.
    time.kind = IcsTimeKind::date;
    time.local.date = *date;
    return time;
  }
  // The "Z" settles the zone, so a TZID on the same line is not looked at.
  if (value.ends_with('Z')) {
    auto local = read_date_time(value.substr(0, value.size() - 1));
    if (!local) return time;
    auto instant = timefmt::from_civil(*local, 0);
    if (!instant) return time;
    time = {IcsTimeKind::date_time, *local, IcsZone{IcsZoneKind::utc, std::nullopt}, *instant};
    return time;
  }
  auto local = read_date_time(value);
  if (!local) return time;
  if (!parameters.empty()) {
    for (std::string_view parameter : split_outside_quotes(parameters, ';')) {
      const std::size_t equals = parameter.find('=');
      if (equals == std::string_view::npos) continue;
      if (!text::equals_ignoring_ascii_case(parameter.substr(0, equals), "TZID")) continue;
      const std::string_view name = strip_quotes(text::trim(parameter.substr(equals + 1)));
      std::optional<IcsZone> zone = memo.find(name);
      if (!zone) continue;
      auto instants = zone_from_local(*zone, *local);
      // A clock time skipped when clocks go forward has no instant in the zone. It is passed over
      // like an unknown zone and ends up read at the fallback offset below.
      if (!instants || instants->kind == timefmt::LocalTimeKind::nonexistent) continue;
      // When clocks go back, a local time can happen twice; the earlier instant is taken.
      time = {IcsTimeKind::date_time, *local, std::move(*zone), instants->earlier};
      return time;
    }
  }
  // Reached without a usable TZID. With an offset of 28800 seconds, 09:00 local becomes 01:00 UTC.
  auto instant = timefmt::from_civil(*local, utc_offset_seconds);
  if (!instant) return time;
  time = {IcsTimeKind::date_time, *local, IcsZone{IcsZoneKind::floating, std::nullopt}, *instant};
  return time;
}

// Calls `take(line)` for each line of the document with its folded
// continuation lines joined (a line that begins with a space or a tab
// continues the one before it, without that first character).
template <class Take>
void for_each_unfolded_line(std::string_view document, Take take) {
  std::string current;
  bool has_current = false;
  while (!document.empty()) {
    const std::size_t end = document.find('\n');
    std::string_view physical = document.substr(0, end);
    document = end == std::string_view::npos ? std::string_view() : document.substr(end + 1);
    while (physical.ends_with('\r')) physical.remove_suffix(1);
    // A line can only be handed on once the next one is known not to continue it, so `current`
    // always lags one line behind. A first line that begins with a blank has nothing to continue
    // and is kept whole.
    if (has_current && !physical.empty() && (physical[0] == ' ' || physical[0] == '\t')) {
      current.append(physical.substr(1));
      continue;
    }
    if (has_current) take(current);
    current.assign(physical);
    has_current = true;
  }
  // The last line has no successor to push it out.
  if (has_current) take(current);
}

// Expects `name` in upper case, as split_property gives it. A repeated property overwrites the
// earlier value, except EXDATE, whose entries add up over several lines.
void read_property(IcsEvent& event, std::string_view name, std::string_view parameters, std::string_view value,
                   std::int32_t offset, ZoneMemo& memo) {
  if (name == "UID") {
    event.uid = std::string(text::trim(value));
  } else if (name == "SUMMARY") {
    event.summary = unescape_text(value);
  } else if (name == "DTSTART") {
    event.dtstart = read_time(parameters, value, offset, memo);
  } else if (name == "DTEND") {
    event.dtend = read_time(parameters, value, offset, memo);
  } else if (name == "RECURRENCE-ID") {
    event.recurrence_id = read_time(parameters, value, offset, memo);
  } else if (name == "DURATION") {
    event.duration_seconds = parse_ics_duration(value);
  } else if (name == "STATUS") {
    event.status = std::string(text::trim(value));
  } else if (name == "TRANSP") {
    event.transp = std::string(text::trim(value));
  } else if (name == "RRULE") {
    event.rrule = std::string(text::trim(value));
  } else if (name == "EXDATE") {
    std::size_t start = 0;
    // The bound includes value.size() so that the piece after the last comma is read too. An empty
    // piece, as after a trailing comma, reads as invalid and is dropped, as are other unreadable
    // entries, without losing their neighbours.
    while (start <= value.size()) {
      const std::size_t comma = std::min(value.find(',', start), value.size());
      IcsTime time = read_time(parameters, value.substr(start, comma - start), offset, memo);
      if (time.kind != IcsTimeKind::invalid) event.exdates.push_back(std::move(time));
      start = comma + 1;
    }
  }
}

// One property line: its name (ASCII upper case), parameters and value.
struct PropertyLine {
  std::string name;
  std::string_view parameters;
  std::string_view value;
};

// "DTSTART;TZID=Asia/Tokyo:20240305T090000" gives the name DTSTART, the parameters
// "TZID=Asia/Tokyo" and the value after the colon. Without a ";" the parameters are empty.
std::optional<PropertyLine> split_property(std::string_view line) {
  const std::optional<std::size_t> colon = name_end(line);
  if (!colon) return std::nullopt;
  const std::string_view head = line.substr(0, *colon);
  const std::size_t semicolon = head.find(';');
  return PropertyLine{text::ascii_upper(head.substr(0, semicolon)),
                      semicolon == std::string_view::npos ? std::string_view() : head.substr(semicolon + 1),
                      line.substr(*colon + 1)};
}

struct Document {
  std::vector<IcsEvent> events;
  std::string calendar{kDefaultCalendar};
};

// Returns the events in document order, cancelled ones included, since the caller still needs
// their RECURRENCE-ID.
Document read_document(std::string_view document, std::int32_t offset) {
  // The zones first: a VTIMEZONE may follow the events that name it.
  VTimezoneReader zone_reader;
  for_each_unfolded_line(document, [&](const std::string& line) {
    if (auto property = split_property(line)) zone_reader.take(property->name, property->parameters, property->value);
  });
  const DefinedZones defined = zone_reader.finish();

  Document read;
  ZoneMemo memo(&defined);
  std::optional<IcsEvent> open;
  for_each_unfolded_line(document, [&](const std::string& line) {
    if (text::equals_ignoring_ascii_case(line, "BEGIN:VEVENT")) {
      // A second BEGIN before an END discards the unfinished event. One still open when the text
      // ends is never added, so a cut-off event is not listed.
      open.emplace();
      return;
    }
    if (text::equals_ignoring_ascii_case(line, "END:VEVENT")) {
      if (open) read.events.push_back(std::move(*open));
      open.reset();
      return;
    }
    const std::optional<PropertyLine> property = split_property(line);
    if (!property) return;
    if (open) {
      // Inside an event each line belongs to that event; the calendar's name is taken only outside
      // one.
      read_property(*open, property->name, property->parameters, property->value, offset, memo);
    } else if (property->name == "X-WR-CALNAME" && !text::trim(property->value).empty()) {
      read.calendar = unescape_text(property->value);
    }
  });
  return read;
}

// Compares the written local date, so a date-time entry also matches an all-day event on its day.
bool same_date(const IcsTime& time, const CivilDate& date) {
  return time.kind != IcsTimeKind::invalid && time.local.date == date;
}

// What makes two listed events the same: one UID may appear many times, as with a repeating event,
// as long as the start or end differs.
struct EventKey {
  std::string id;
  std::int64_t start_ms;
  std::int64_t end_ms;
  bool operator==(const EventKey&) const = default;
};

// Mixes the three fields that operator== compares, so equal keys hash alike.
struct EventKeyHash {
  std::size_t operator()(const EventKey& key) const {
    std::size_t hash = std::hash<std::string>()(key.id);
    hash ^= std::hash<std::int64_t>()(key.start_ms) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    hash ^= std::hash<std::int64_t>()(key.end_ms) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    return hash;
  }
};

class Listing {
 public:
  void add(const IcsEvent& event, const std::string& title, std::int64_t start_ms, std::int64_t end_ms, bool all_day,
           std::int64_t now_ms) {
    CalendarEvent listed;
    // Without a UID, the start and title stand in for one, so two unnamed events at the same time
    // stay apart if their titles differ.
    listed.id = event.uid.empty() ? "ics:" + std::to_string(start_ms) + ":" + title : event.uid;
    listed.title = title;
    listed.start_ms = start_ms;
    listed.end_ms = end_ms;
    listed.all_day = all_day;
    // The end is exclusive: an event from 09:00 to 10:00 is no longer in progress at 10:00 sharp.
    // All-day events are never marked.
    listed.in_progress = !all_day && start_ms <= now_ms && now_ms < end_ms;
    // The first of several equal events is kept and later ones are dropped.
    if (!seen_.insert(EventKey{listed.id, start_ms, end_ms}).second) return;
    events_.push_back(std::move(listed));
  }

  // Empties the listing, so it is called once, at the end. Timed events come before all-day ones,
  // and the stable sort leaves events with equal starts in document order.
  std::vector<CalendarEvent> take(const std::string& calendar) {
    for (CalendarEvent& event : events_) event.calendar = calendar;
    std::ranges::stable_sort(events_, [](const CalendarEvent& a, const CalendarEvent& b) {
      if (a.all_day != b.all_day) return !a.all_day;
      return a.start_ms < b.start_ms;
    });
    return std::move(events_);
  }

 private:
  std::vector<CalendarEvent> events_;
  std::unordered_set<EventKey, EventKeyHash> seen_;
};

// DTEND counts only if it is a date-time after the start; otherwise DURATION is used, then the
// default. A DTEND that lies too far away gives the default length straight away, without trying
// DURATION.
std::int64_t event_length_seconds(const IcsEvent& event) {
  if (event.dtend.is_date_time() && event.dtend.utc_ms > event.dtstart.utc_ms) {
    const std::int64_t seconds = (event.dtend.utc_ms - event.dtstart.utc_ms) / 1000;
    return seconds <= kMaxEventSeconds ? seconds : kDefaultEventSeconds;
  }
  return event.duration_seconds.value_or(kDefaultEventSeconds);
}

void list_timed(const IcsEvent& event, const std::string& title, std::span<const IcsTime> overrides,
                const TodayWindow& window, std::int32_t offset, std::int64_t now_ms, Listing& listing) {
  const std::int64_t length_ms = event_length_seconds(event) * 1000;
  std::vector<std::int64_t> starts;
  if (event.rrule) {
    starts = timed_rule_instances(event, length_ms / 1000, overrides, window, offset);
  } else {
    // An excluded date-time must name the exact instant of the start, while a bare date removes
    // the event if it starts on that day.
    const auto excludes = [&](const IcsTime& entry) {
      if (entry.is_date_time()) return entry.utc_ms == event.dtstart.utc_ms;
      return entry.is_date() && entry.local.date == event.dtstart.local.date;
    };
    if (std::ranges::any_of(event.exdates, excludes) || std::ranges::any_of(overrides, excludes)) return;
    starts.push_back(event.dtstart.utc_ms);
  }
  for (const std::int64_t start : starts) {
    const std::int64_t end = start + length_ms;  // instants stay far below the limits
    // An event is listed if it touches the day. One that ends exactly at midnight, when the day
    // begins, is left out; one that began yesterday and runs past midnight is kept.
    if (window.start_ms < end && start <= window.end_ms) listing.add(event, title, start, end, false, now_ms);
  }
}

void list_all_day(const IcsEvent& event, const std::string& title, std::span<const IcsTime> overrides,
                  const CivilDate& today, const TodayWindow& window, std::int32_t offset, std::int64_t now_ms,
                  Listing& listing) {
  const CivilDate& first = event.dtstart.local.date;
  // DTEND is exclusive for whole days: from 20240305 to 20240308 covers the 5th, 6th and 7th.
  // Without a later DTEND date the event lasts one day.
  const bool spans = event.dtend.is_date() && event.dtend.local.date > first;
  const bool in_first_span = spans ? (first <= today && today < event.dtend.local.date) : today == first;
  const auto excludes = [&](const IcsTime& entry) { return same_date(entry, today); };
  const bool excluded = std::ranges::any_of(event.exdates, excludes) || std::ranges::any_of(overrides, excludes);
  bool produced = false;
  // Days inside the first span need no rule, and without a rule no other day can match. The rule
  // is consulted only for days outside that span.
  if (in_first_span || !event.rrule) {
    produced = in_first_span && !excluded;
  } else {
    produced = today >= first && !excluded && all_day_rule_matches(event, today, offset);
  }
  // Listed with the bounds of today's window, even when the event covers several days.
  if (produced) listing.add(event, title, window.start_ms, window.end_ms, true, now_ms);
}

}  // namespace

// Answers for named and defined zones only. UTC and floating times give nullopt, so callers must
// handle those kinds themselves.
std::optional<std::int32_t> zone_offset_at(const IcsZone& zone, std::int64_t ms) {
  if (zone.kind == IcsZoneKind::named && zone.named) {
    auto local = timefmt::to_local(*zone.named, ms);
    if (!local) return std::nullopt;
    return local->offset_seconds;
  }
  if (zone.kind == IcsZoneKind::defined && zone.defined) return defined_offset_at(*zone.defined, ms);
  return std::nullopt;
}

std::optional<timefmt::LocalInstants> zone_from_local(const IcsZone& zone, const CivilDateTime& local) {
  if (zone.kind == IcsZoneKind::named && zone.named) {
    auto instants = timefmt::from_local(*zone.named, local);
    if (!instants) return std::nullopt;
    return *instants;
  }
  if (zone.kind == IcsZoneKind::defined && zone.defined) return defined_from_local(*zone.defined, local);
  return std::nullopt;
}

// Has no document to take zones from, so a TZID that only a VTIMEZONE defines is read at the given
// offset.
IcsTime parse_ics_time(std::string_view parameters, std::string_view value, std::int32_t utc_offset_seconds) {
  ZoneMemo memo;
  return read_time(parameters, value, utc_offset_seconds, memo);
}

std::string unescape_text(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      out.push_back(value[i]);
      continue;
    }
    // A lone backslash at the end escapes nothing and is dropped.
    if (i + 1 == value.size()) break;
    const char escaped = value[++i];
    // An escaped line break becomes a space, which keeps titles on one line; other characters,
    // such as "\\," or "\\;", lose just the backslash.
    out.push_back(escaped == 'n' || escaped == 'N' ? ' ' : escaped);
  }
  return std::string(text::trim(out));
}

// Adds up number and unit pairs: "P1DT2H" is 86400 + 7200 = 93600 seconds. Negative, zero,
// overlong and malformed durations give nullopt, and the event then falls back to the default
// length.
std::optional<std::int64_t> parse_ics_duration(std::string_view value) {
  value = text::trim(value);
  if (value.starts_with('-')) return std::nullopt;
  while (value.starts_with('+')) value.remove_prefix(1);
  if (!value.starts_with('P')) return std::nullopt;
  value.remove_prefix(1);
  std::int64_t total = 0;
  std::int64_t number = 0;
  bool have_number = false;
  bool in_time = false;
  for (const char c : value) {
    if (is_digit(c)) {
      if (__builtin_mul_overflow(number, 10, &number) || __builtin_add_overflow(number, c - '0', &number)) {
        return std::nullopt;
      }
      have_number = true;
      continue;
    }
    if (c == 'T') {
      // A second "T", or a number still waiting for its unit as in "P1T", is malformed.
      if (in_time || have_number) return std::nullopt;
      in_time = true;
      continue;
    }
    // Zero marks a unit on the wrong side of the "T": "PT30M" is 30 minutes, but "P30M" would be
    // months and is refused.
    std::int64_t unit = 0;
    switch (c) {
      case 'W': unit = in_time ? 0 : 7 * 86'400; break;
      case 'D': unit = in_time ? 0 : 86'400; break;
      case 'H': unit = in_time ? 3'600 : 0; break;
      case 'M': unit = in_time ? 60 : 0; break;
      case 'S': unit = in_time ? 1 : 0; break;
      default: return std::nullopt;
    }
    if (unit == 0 || !have_number) return std::nullopt;
    std::int64_t amount = 0;
    if (__builtin_mul_overflow(number, unit, &amount) || __builtin_add_overflow(total, amount, &total)) {
      return std::nullopt;
    }
    number = 0;
    have_number = false;
  }
  // Digits left without a unit, as in "PT30", are refused here.
  if (have_number || total < 1 || total > kMaxEventSeconds) return std::nullopt;
  return total;
}

std::vector<CalendarEvent> parse_ics_today(std::string_view document, const CivilDate& today,
                                           std::int32_t utc_offset_seconds, std::int64_t now_ms) {
  // The callback never reports a timeout, so each event is read and only the list is of interest.
  return parse_ics_today_within(document, today, utc_offset_seconds, now_ms, [] { return false; }).events;
}

IcsToday parse_ics_today_within(std::string_view document, const CivilDate& today, std::int32_t utc_offset_seconds,
                                std::int64_t now_ms, const std::function<bool()>& out_of_time) {
  const Document read = read_document(document, utc_offset_seconds);

  TodayWindow window;
  auto start = timefmt::from_civil(CivilDateTime{today, 0, 0, 0, 0}, utc_offset_seconds);
  // If a bound cannot be computed, the window is opened on that side instead of failing the call.
  window.start_ms = start ? *start : 0;
  auto end = timefmt::from_civil(CivilDateTime{today, 23, 59, 59, 0}, utc_offset_seconds);
  // The end is the day's last millisecond, 23:59:59.999, so comparisons with it are inclusive.
  window.end_ms = end ? *end + 999 : std::numeric_limits<std::int64_t>::max();

  // Overrides count before any filter: a cancelled one still replaces its
  // instance.
  std::unordered_map<std::string, std::vector<IcsTime>> overridden;
  for (const IcsEvent& event : read.events) {
    if (!event.uid.empty() && event.recurrence_id.kind != IcsTimeKind::invalid) {
      overridden[event.uid].push_back(event.recurrence_id);
    }
  }

  Listing listing;
  IcsToday today_read;
  for (const IcsEvent& event : read.events) {
    if (text::equals_ignoring_ascii_case(event.status, "CANCELLED") ||
        text::equals_ignoring_ascii_case(event.transp, "TRANSPARENT") ||
        event.dtstart.kind == IcsTimeKind::invalid) {
      continue;
    }
    // Once time has run out, the count itself keeps this branch taken and out_of_time() is not
    // asked again. The remaining events are only counted, with no rule expanded.
    if (today_read.unreadable > 0 || out_of_time()) {
      ++today_read.unreadable;
      // Instances never start before DTSTART; a single event that has
      // begun, or anything starting after today, cannot come next.
      const std::int64_t start = event.dtstart.utc_ms;
      if (event.dtstart.is_date_time() && start <= window.end_ms && (event.rrule || start > now_ms)) {
        // The earliest moment at which a skipped event could still start. A repeating event that
        // began last week may recur at any time, so it counts from the next millisecond; a single
        // one counts from its own start.
        const std::int64_t from = std::max(start, now_ms + 1);
        if (!today_read.unread_from_ms || from < *today_read.unread_from_ms) today_read.unread_from_ms = from;
      }
      continue;
    }
    const std::string title = event.summary.empty() ? std::string(kDefaultTitle) : event.summary;
    std::span<const IcsTime> overrides;
    // An event that itself replaces an instance gets no overrides; its own RECURRENCE-ID is in
    // that list and could exclude it. The span points into the map, which no longer changes in
    // this loop.
    if (event.recurrence_id.kind == IcsTimeKind::invalid && !event.uid.empty()) {
      if (auto found = overridden.find(event.uid); found != overridden.end()) overrides = found->second;
    }
    if (event.dtstart.is_date_time()) {
      list_timed(event, title, overrides, window, utc_offset_seconds, now_ms, listing);
    } else {
      list_all_day(event, title, overrides, today, window, utc_offset_seconds, now_ms, listing);
    }
  }
  today_read.events = listing.take(read.calendar);
  return today_read;
}

}  // namespace tovu::integrations::calendar_ics
