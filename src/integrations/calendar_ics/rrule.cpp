/*
 * Works out whether and when a calendar event's recurrence rule falls in today's window. Rule text
 * is read once into a rule value; timed events then go through an evaluator that turns candidate
 * local dates into instants, while all-day events are settled by date arithmetic alone. Candidates
 * are tested directly instead of expanding the series from its start, so only COUNT needs to know
 * what came before. That number is counted exactly up to fixed bounds and estimated by
 * multiplication beyond them. Exclusions and overrides are applied after COUNT, so an excluded
 * instance still uses up one of the count.
 */
#include "integrations/calendar_ics/rrule.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <utility>

#include "base/text/number.h"
#include "base/text/unicode.h"

namespace tovu::integrations::calendar_ics {

namespace {

using timefmt::CivilDate;
using timefmt::CivilDateTime;

// Full BYHOUR and BYMINUTE lists give 24 * 60 = 1440 times and just fit; adding a full BYSECOND
// list would give 86400, of which the earliest 1440 in the day are kept.
constexpr std::size_t kMaxTimesPerDate = 1'440;
// Bounds the work and memory of building one month or week, however long its BY lists are.
constexpr std::size_t kMaxPeriodEntries = 4'096;
// Counted in periods, not months: with INTERVAL=2 this many periods span 2400 months. It also
// limits which sizes TimedRule remembers, so it must not drop below the weekly bound or weekly
// counts would be rebuilt for each candidate date.
constexpr std::int64_t kMonthlyExactPeriods = 1'200;
constexpr std::int64_t kWeeklyExactPeriods = 1'040;
// Measured in days from DTSTART, not in steps of INTERVAL, and it matters only when a DAILY rule
// has both COUNT and BYDAY.
constexpr std::int64_t kDailyExactDays = 3'660;
constexpr std::int64_t kAllDayMonthlyExactMonths = 12'000;
constexpr std::int64_t kDayMs = 86'400'000;

// The index is the weekday number used throughout, Monday 0 to Sunday 6, so the order must agree
// with monday_weekday.
constexpr std::array<std::string_view, 7> kWeekdayCodes = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

// Compares exactly, so callers upper-case the text first.
std::optional<int> weekday_code(std::string_view code) {
  for (std::size_t i = 0; i < kWeekdayCodes.size(); ++i) {
    if (kWeekdayCodes[i] == code) return static_cast<int>(i);
  }
  return std::nullopt;
}

// Visits the trimmed pieces between commas, empty ones included: "a,,b" gives three visits and an
// empty list gives one with an empty item. Visitors therefore have to reject empty text
// themselves.
template <class Visit>
void for_each_item(std::string_view list, Visit visit) {
  std::size_t start = 0;
  while (start <= list.size()) {
    // With no comma left, find gives npos and min turns it into the list's end; start then becomes
    // size + 1, which ends the loop.
    const std::size_t comma = std::min(list.find(',', start), list.size());
    visit(text::trim(list.substr(start, comma - start)));
    start = comma + 1;
  }
}

// Unreadable, zero and out-of-range items are dropped one by one, the rest kept in written order:
// "1,0,-1,99" with limit 31 gives 1 and -1. A list with nothing usable comes back empty and then
// acts like an absent one.
std::vector<int> signed_items(std::string_view list, int limit) {
  std::vector<int> values;
  for_each_item(list, [&](std::string_view item) {
    auto value = text::parse_integer<std::int32_t>(item);
    if (value && *value != 0 && *value >= -limit && *value <= limit) values.push_back(*value);
  });
  return values;
}

// Sorted and without duplicates, because times_of_day relies on ascending lists to produce a day's
// instants in time order, and BYSETPOS on a DAILY rule counts along that order.
std::vector<int> time_items(std::string_view list, int max) {
  std::vector<int> values;
  for_each_item(list, [&](std::string_view item) {
    if (item.starts_with('-')) return;
    auto value = text::parse_unsigned(item, static_cast<std::uint64_t>(max));
    if (value) values.push_back(static_cast<int>(*value));
  });
  std::ranges::sort(values);
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

// An overflowing count becomes the largest value, so comparing it with COUNT reads as used up
// instead of wrapping to a negative number. A downward overflow would give the maximum too, so b
// is expected to be non-negative.
std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return std::numeric_limits<std::int64_t>::max();
  return sum;
}

std::int64_t saturating_mul(std::int64_t a, std::int64_t b) {
  std::int64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return std::numeric_limits<std::int64_t>::max();
  return product;
}

// Monday 0 to Sunday 6 for a day number.
int monday_weekday(std::int64_t day) { return (timefmt::weekday(day) + 6) % 7; }

// Days since the week began, 0 to 6. With weeks starting on Sunday (6), Monday is (0 - 6 + 7) % 7
// = 1 and Sunday is 0.
int position_in_week(int weekday, int week_start) { return (weekday - week_start + 7) % 7; }

// The day number on which the week holding this day begins. Subtracting two such values gives a
// multiple of 7, which the callers divide into whole weeks.
std::int64_t week_start_of(std::int64_t day, int week_start) {
  return day - position_in_week(monday_weekday(day), week_start);
}

std::optional<std::int64_t> day_number(const CivilDate& date) {
  auto days = timefmt::days_from_civil(date);
  if (!days) return std::nullopt;
  return *days;
}

// Numbers months continuously, so a difference is a count of months across years: January 2024 is
// 24288 and March 2024 is 24290. floor_div and floor_mod by 12 turn it back into year and month.
std::int64_t month_index(const CivilDate& date) { return std::int64_t{date.year} * 12 + (date.month - 1); }

// The indices `select_positions` keeps of a list of `size` elements.
std::vector<std::size_t> selected_indices(std::size_t size, const std::vector<int>& by_set_pos) {
  std::vector<std::size_t> indices;
  // Signed on purpose, since negative positions count from the end: with five elements -2 gives
  // index 3, while 6 gives index 5 and is dropped. Positions 1 and -5 both mean index 0, hence the
  // removal of duplicates below.
  const auto n = static_cast<std::int64_t>(size);
  for (const int position : by_set_pos) {
    const std::int64_t index = position > 0 ? position - 1 : n + position;
    if (index >= 0 && index < n) indices.push_back(static_cast<std::size_t>(index));
  }
  std::ranges::sort(indices);
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  return indices;
}

// Keeps the BYSETPOS elements in their existing order, so the list must be sorted before the call.
// No BYSETPOS keeps everything; positions that all miss leave the list empty.
template <class T>
void select_positions(std::vector<T>& items, const std::vector<int>& by_set_pos) {
  if (by_set_pos.empty()) return;
  std::vector<T> kept;
  for (const std::size_t index : selected_indices(items.size(), by_set_pos)) kept.push_back(items[index]);
  items = std::move(kept);
}

bool has_weekday(const std::vector<ByDay>& by_day, int weekday) {
  return std::ranges::any_of(by_day, [&](const ByDay& item) { return item.weekday == weekday; });
}

// The weekdays of BYDAY (ordinals ignored) Monday first, or the one given.
std::vector<int> weekday_set(const std::vector<ByDay>& by_day, int fallback) {
  std::vector<int> set;
  for (int weekday = 0; weekday < 7; ++weekday) {
    if (has_weekday(by_day, weekday)) set.push_back(weekday);
  }
  if (set.empty()) set.push_back(fallback);
  return set;
}

// One period entry: an instant and the local date it falls on.
struct Entry {
  // Compared first by the defaulted ordering, which makes a plain sort of entries a sort by time.
  // The fields must stay in this order.
  std::int64_t utc_ms = 0;
  std::int64_t day = 0;
  auto operator<=>(const Entry&) const = default;
};

// A timed recurring event with its rule, worked out for one evaluation.
class TimedRule {
 public:
  TimedRule(const IcsEvent& event, IcsRule rule, std::int32_t offset)
      : event_(event), rule_(std::move(rule)), offset_(offset) {
    const IcsTime& start = event.dtstart;
    start_utc_ = start.utc_ms;
    start_day_ = timefmt::days_from_civil_unchecked(start.local.date.year, start.local.date.month,
                                                    start.local.date.day);
    start_month_ = month_index(start.local.date);
    // A missing BYHOUR, BYMINUTE or BYSECOND takes that part from DTSTART, so a 09:30 event with
    // BYHOUR=8,14 occurs at 08:30 and 14:30.
    hours_ = rule_.by_hour.empty() ? std::vector<int>{start.local.hour} : rule_.by_hour;
    minutes_ = rule_.by_minute.empty() ? std::vector<int>{start.local.minute} : rule_.by_minute;
    seconds_ = rule_.by_second.empty() ? std::vector<int>{start.local.second} : rule_.by_second;
    week_days_ = weekday_set(rule_.by_day, monday_weekday(start_day_));
  }

  const IcsRule& rule() const { return rule_; }
  std::int64_t start_day() const { return start_day_; }

  // The local date, in the event's zone, of an instant.
  std::optional<std::int64_t> local_day(std::int64_t ms) const {
    std::int32_t offset = 0;
    if (zone_bound()) {
      auto in_zone = zone_offset_at(event_.dtstart.zone, ms);
      if (!in_zone) return std::nullopt;
      offset = *in_zone;
    } else if (event_.dtstart.zone.kind == IcsZoneKind::floating) {
      offset = offset_;
    }
    auto civil = timefmt::to_civil(ms, offset);
    if (!civil) return std::nullopt;
    return day_number(civil->date);
  }

  // Appends the instants of the rule's times of day on a date, in hour,
  // minute, second order; local times a clock change skips are left out.
  void times_of_day(const CivilDate& date, std::int64_t day, std::vector<std::int64_t>& out) const {
    const bool bound = zone_bound();
    // Local midnight as an instant, used for UTC and floating events, where one offset holds all
    // day. A floating event at offset 7200 has its midnight 7,200,000 ms before the UTC one. Named
    // and defined zones don't use it, because their offset can change within the day.
    const std::int64_t midnight =
        day * kDayMs - (event_.dtstart.zone.kind == IcsZoneKind::floating ? std::int64_t{offset_} * 1000 : 0);
    std::size_t produced = 0;
    for (const int hour : hours_) {
      for (const int minute : minutes_) {
        for (const int second : seconds_) {
          if (produced >= kMaxTimesPerDate) return;
          if (!bound) {
            out.push_back(midnight + (std::int64_t{hour} * 3600 + minute * 60 + second) * 1000);
            ++produced;
            continue;
          }
          // Each time is looked up separately so that the zone's own offset at that moment
          // applies. Skipped times are not produced, so they also don't take up a COUNT number.
          auto found = zone_from_local(event_.dtstart.zone, CivilDateTime{date, hour, minute, second, 0});
          if (!found || found->kind == timefmt::LocalTimeKind::nonexistent) continue;
          out.push_back(found->earlier);
          ++produced;
        }
      }
    }
  }

  // UNTIL is inclusive. A date is compared with the candidate's local date, so that whole day
  // still counts; a date-time is compared as an instant. An absent or unreadable UNTIL sets no
  // limit.
  bool passes_until(std::int64_t utc_ms, std::int64_t day) const {
    const IcsTime& until = rule_.until;
    if (until.is_date()) {
      return day <= timefmt::days_from_civil_unchecked(until.local.date.year, until.local.date.month,
                                                       until.local.date.day);
    }
    if (until.is_date_time()) return utc_ms <= until.utc_ms;
    return true;
  }

  // The entries of one MONTHLY or WEEKLY period, in time order; the last
  // period asked for is kept.
  const std::vector<Entry>& period_entries(std::int64_t period) {
    // The returned reference stays good only until a different period is asked for, which refills
    // the same vector.
    if (cached_period_ != period) {
      build_period(period, cached_entries_);
      cached_period_ = period;
      remember_size(period, cached_entries_.size());
    }
    return cached_entries_;
  }

  // The number of entries of a period, kept across candidate dates.
  std::int64_t period_size(std::int64_t period) {
    if (period == cached_period_) return static_cast<std::int64_t>(cached_entries_.size());
    if (period < static_cast<std::int64_t>(sizes_.size()) && sizes_[period] >= 0) return sizes_[period];
    // Built into the scratch vector, not the cache, so counting earlier periods leaves the
    // candidate's own entries in place for on_date.
    build_period(period, scratch_entries_);
    remember_size(period, scratch_entries_.size());
    return static_cast<std::int64_t>(scratch_entries_.size());
  }

  // Instance starts of the rule on one candidate date.
  std::vector<std::int64_t> on_date(std::int64_t day) {
    if (rule_.freq == "DAILY") return daily(day);
    std::int64_t periods = 0;
    if (rule_.freq == "MONTHLY") {
      auto date = timefmt::civil_from_days(day);
      if (!date) return {};
      periods = month_index(*date) - start_month_;
    } else {
      // Weeks are compared by their first day, so WKST decides which week a date belongs to; with
      // INTERVAL=2 that can move a Sunday in or out of the rule.
      periods = (week_start_of(day, rule_.week_start) - week_start_of(start_day_, rule_.week_start)) / 7;
    }
    if (periods < 0 || periods % rule_.interval != 0) return {};
    const std::int64_t period = periods / rule_.interval;
    // A period without an entry on this date has no instance here, whatever
    // came before it: no need to count.
    if (std::ranges::none_of(period_entries(period), [&](const Entry& entry) { return entry.day == day; })) return {};
    std::int64_t earlier = 0;
    if (rule_.count && period > 0) {
      const std::int64_t exact = rule_.freq == "MONTHLY" ? kMonthlyExactPeriods : kWeeklyExactPeriods;
      if (period <= exact) {
        for (std::int64_t before = 0; before < period && earlier < *rule_.count; ++before) {
          earlier = saturating_add(earlier, period_size(before));
        }
      } else {
        // Beyond the bound, period 0 is taken at its real size, as DTSTART may cut it short, and
        // the periods between are assumed as large as the candidate's. With sizes 2 and 3 and
        // period 2000 that is 2 + 3 * 1999 = 5999.
        earlier = saturating_add(period_size(0), saturating_mul(period_size(period), period - 1));
      }
      if (earlier >= *rule_.count) return {};
    }
    const std::vector<Entry>& entries = period_entries(period);
    std::vector<std::int64_t> starts;
    std::int64_t number = earlier;
    for (const Entry& entry : entries) {
      // For BYDAY=MO,WE,FR with COUNT=5 and a Monday start, the second week begins with earlier =
      // 3: Monday becomes number 4, Wednesday 5, and the loop stops before Friday. UNTIL is tested
      // after numbering and doesn't change the numbers.
      if (rule_.count && number >= *rule_.count) break;
      ++number;
      if (entry.day == day && passes_until(entry.utc_ms, day)) starts.push_back(entry.utc_ms);
    }
    return starts;
  }

 private:
  // A named zone or one the document defines.
  bool zone_bound() const {
    return event_.dtstart.zone.kind == IcsZoneKind::named || event_.dtstart.zone.kind == IcsZoneKind::defined;
  }

  void remember_size(std::int64_t period, std::size_t size) {
    if (period > kMonthlyExactPeriods) return;  // only counted periods are asked for again
    // New slots are filled with -1 so that a period not yet built differs from one built with no
    // entries, whose size is 0.
    if (static_cast<std::int64_t>(sizes_.size()) <= period) sizes_.resize(static_cast<std::size_t>(period) + 1, -1);
    sizes_[static_cast<std::size_t>(period)] = static_cast<std::int64_t>(size);
  }

  // Fills entries with one period's instants: the rule's dates, their times of day, sorting,
  // BYSETPOS, and last the cut at DTSTART.
  void build_period(std::int64_t period, std::vector<Entry>& entries) {
    entries.clear();
    const auto add_date = [&](const CivilDate& date, std::int64_t day) {
      times_.clear();
      times_of_day(date, day, times_);
      for (const std::int64_t instant : times_) {
        if (entries.size() >= kMaxPeriodEntries) return;
        entries.push_back(Entry{instant, day});
      }
    };
    if (rule_.freq == "MONTHLY") {
      const std::int64_t month = start_month_ + period * rule_.interval;
      const std::int64_t year = timefmt::floor_div(month, 12);
      const int month_of_year = static_cast<int>(timefmt::floor_mod(month, 12)) + 1;
      // A month past the supported years yields no entries; the unchecked day conversion below
      // relies on this test.
      if (year <= timefmt::kMaxYear) {
        const int y = static_cast<int>(year);
        for (const int day : month_days(rule_, y, month_of_year, event_.dtstart.local.date.day)) {
          if (entries.size() >= kMaxPeriodEntries) break;
          add_date(CivilDate{y, month_of_year, day}, timefmt::days_from_civil_unchecked(y, month_of_year, day));
        }
      }
    } else {
      const std::int64_t week = week_start_of(start_day_, rule_.week_start) + period * rule_.interval * 7;
      for (const int weekday : week_days_) {
        if (entries.size() >= kMaxPeriodEntries) break;
        const std::int64_t day = week + position_in_week(weekday, rule_.week_start);
        auto date = timefmt::civil_from_days(day);
        if (!date) break;
        add_date(*date, day);
      }
    }
    // The weekdays come Monday first even when the week starts on another day, so entries have to
    // be sorted before positions are picked.
    std::ranges::sort(entries);
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    select_positions(entries, rule_.by_set_pos);
    // Comes after BYSETPOS, because positions count over the whole period. If the first entry of
    // DTSTART's month lies before DTSTART, BYSETPOS=1 gives nothing that month instead of moving
    // on to the next entry.
    std::erase_if(entries, [&](const Entry& entry) { return entry.utc_ms < start_utc_; });
    // DTSTART counts as an instance even when the rule doesn't produce it: a Tuesday start with
    // BYDAY=MO,WE has Tuesday and Wednesday in its first week, and both use up COUNT. Rules with
    // time parts or BYSETPOS are left as generated.
    if (period == 0 && !rule_.has_time_parts && rule_.by_set_pos.empty() &&
        std::ranges::none_of(entries, [&](const Entry& entry) { return entry.utc_ms == start_utc_; })) {
      entries.push_back(Entry{start_utc_, start_day_});
      std::ranges::sort(entries);
    }
  }

  // The instants of a DAILY rule's date, before COUNT.
  std::vector<std::int64_t> daily_instants(std::int64_t day) const {
    std::vector<std::int64_t> instants;
    auto date = timefmt::civil_from_days(day);
    if (!date) return instants;
    times_of_day(*date, day, instants);
    select_positions(instants, rule_.by_set_pos);
    return instants;
  }

  // Each date is its own period here, so no period cache is needed; BYDAY filters dates, and only
  // its weekdays are looked at, not its ordinals.
  std::vector<std::int64_t> daily(std::int64_t day) {
    const std::int64_t days = day - start_day_;
    if (days < 0 || days % rule_.interval != 0) return {};
    const std::int64_t period = days / rule_.interval;
    if (!rule_.by_day.empty() && !has_weekday(rule_.by_day, monday_weekday(day))) return {};
    std::vector<std::int64_t> selected = daily_instants(day);
    // Taken before the DTSTART and UNTIL filters, since it stands for the size of earlier full
    // dates when COUNT is worked out.
    const auto candidate_count = static_cast<std::int64_t>(selected.size());
    std::vector<std::int64_t> instants;
    for (const std::int64_t instant : selected) {
      if (instant >= start_utc_ && passes_until(instant, day)) instants.push_back(instant);
    }
    if (!rule_.count) return instants;
    std::int64_t earlier = 0;
    if (day != start_day_) {
      if (!first_day_count_) {
        const std::vector<std::int64_t> first = daily_instants(start_day_);
        // The first date may be cut short by DTSTART, so it is counted separately, and once, as it
        // doesn't depend on the candidate date.
        first_day_count_ = std::ranges::count_if(first, [&](std::int64_t t) { return t >= start_utc_; });
      }
      const std::int64_t first_count = *first_day_count_;
      if (!rule_.by_day.empty() && days <= kDailyExactDays) {
        for (std::int64_t step = 0; step < period && earlier < *rule_.count; ++step) {
          const std::int64_t past = start_day_ + step * rule_.interval;
          if (!has_weekday(rule_.by_day, monday_weekday(past))) continue;
          earlier = saturating_add(earlier, past == start_day_ ? first_count : candidate_count);
        }
      } else {
        // With BYHOUR=9,15, a 15:00 start and COUNT=5, the first date has one instant. Two days
        // later earlier is 1 + 2 * 1 = 3, leaving room for 2; a day after that it is 5 and the
        // rule has ended.
        earlier = saturating_add(first_count, saturating_mul(candidate_count, period - 1));
      }
    }
    if (earlier >= *rule_.count) return {};
    const std::int64_t room = *rule_.count - earlier;
    if (static_cast<std::int64_t>(instants.size()) > room) instants.resize(static_cast<std::size_t>(room));
    return instants;
  }

  // Held by reference, so the event must outlive the evaluator.
  const IcsEvent& event_;
  IcsRule rule_;
  std::int32_t offset_;
  std::int64_t start_utc_ = 0;
  std::int64_t start_day_ = 0;
  std::int64_t start_month_ = 0;
  std::vector<int> hours_, minutes_, seconds_;
  std::vector<int> week_days_;                   // WEEKLY: the weekdays of a period
  std::vector<std::int64_t> sizes_;              // entries per counted period; -1 unknown
  // Real periods are never negative, so -1 means nothing has been built yet.
  std::int64_t cached_period_ = -1;
  std::vector<Entry> cached_entries_;
  std::vector<Entry> scratch_entries_;
  std::vector<std::int64_t> times_;
  std::optional<std::int64_t> first_day_count_;  // DAILY: instants on DTSTART's date from DTSTART on
};

// Other frequencies give a timed event no instances at all, which also lets TimedRule treat
// whatever is neither DAILY nor MONTHLY as WEEKLY.
bool understood(const IcsRule& rule) {
  return rule.freq == "DAILY" || rule.freq == "WEEKLY" || rule.freq == "MONTHLY";
}

// A date-time entry removes the one instance at that instant; a date entry removes the instances
// on that local date. An invalid entry matches nothing.
bool matches_entry(const IcsTime& entry, std::int64_t start_ms, const CivilDate& date) {
  if (entry.is_date_time()) return entry.utc_ms == start_ms;
  return entry.is_date() && entry.local.date == date;
}

}  // namespace

// The days of one month that the rule allows, ascending. BYDAY and BYMONTHDAY must both agree, so
// FR with 13 gives only a Friday the 13th.
std::vector<int> month_days(const IcsRule& rule, int year, int month, int start_day_of_month) {
  const int last = timefmt::days_in_month(year, month);
  std::vector<int> days;
  for (int day = 1; day <= last; ++day) {
    bool by_day_ok = true;
    if (!rule.by_day.empty()) {
      const int weekday = monday_weekday(timefmt::days_from_civil_unchecked(year, month, day));
      by_day_ok = std::ranges::any_of(rule.by_day, [&](const ByDay& item) {
        if (item.weekday != weekday) return false;
        if (!item.ordinal) return true;
        // Day 25 of a 31-day month is the (25 - 1) / 7 + 1 = 4th of its weekday, and counted from
        // the end (31 - 25) / 7 + 1 = 1, so both 4 and -1 match it.
        if (*item.ordinal > 0) return *item.ordinal == (day - 1) / 7 + 1;
        return *item.ordinal == -((last - day) / 7 + 1);
      });
    }
    bool by_month_day_ok = true;
    if (!rule.by_month_day.empty()) {
      by_month_day_ok = std::ranges::any_of(rule.by_month_day, [&](int n) {
        // Counts back from the month's real length: -1 is the last day, and 31 simply matches
        // nothing in a 30-day month.
        return n == day || (n < 0 && day == last + 1 + n);
      });
    }
    // With neither list the rule repeats DTSTART's day of the month; a start on the 31st gives no
    // day in shorter months, not their last day.
    if (rule.by_day.empty() && rule.by_month_day.empty()) by_day_ok = day == start_day_of_month;
    if (by_day_ok && by_month_day_ok) days.push_back(day);
  }
  return days;
}

// Tolerant by design of its parts: pieces without "=" are ignored, names are matched in any case,
// a repeated name takes its last value, and a value that doesn't read leaves the field as if
// absent.
IcsRule read_rule(std::string_view text, std::int32_t utc_offset_seconds) {
  std::map<std::string, std::string_view> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t semicolon = std::min(text.find(';', start), text.size());
    const std::string_view piece = text.substr(start, semicolon - start);
    start = semicolon + 1;
    const std::size_t equals = piece.find('=');
    if (equals == std::string_view::npos) continue;
    parts[text::ascii_upper(text::trim(piece.substr(0, equals)))] = text::trim(piece.substr(equals + 1));
  }
  const auto part = [&](std::string_view key) -> std::optional<std::string_view> {
    auto found = parts.find(std::string(key));
    if (found == parts.end()) return std::nullopt;
    return found->second;
  };

  IcsRule rule;
  if (auto freq = part("FREQ")) rule.freq = text::ascii_upper(*freq);
  if (auto interval = part("INTERVAL")) {
    auto value = text::parse_integer<std::int64_t>(*interval);
    // Zero and negative intervals must not get through, because the evaluation divides and takes
    // remainders by this value.
    if (value && *value >= 2) rule.interval = *value;
  }
  if (auto count = part("COUNT")) {
    if (auto value = text::parse_integer<std::int64_t>(*count)) {
      if (*value >= 1) {
        rule.count = *value;
      } else {
        // A COUNT below 1 means no instances, which is different from an unreadable COUNT, which
        // means no limit.
        rule.never = true;
      }
    }
  }
  // No parameters are passed, so an UNTIL without a final "Z" is read at the machine's offset, not
  // in the event's zone.
  if (auto until = part("UNTIL")) rule.until = parse_ics_time({}, *until, utc_offset_seconds);
  if (auto by_day = part("BYDAY")) {
    for_each_item(*by_day, [&](std::string_view item) {
      const std::string upper = text::ascii_upper(item);
      if (upper.size() < 2) return;
      // The last two letters are the weekday and whatever precedes them the ordinal: "-1FR" gives
      // weekday 4 with ordinal -1. A bad ordinal drops the item instead of turning it into a plain
      // weekday.
      auto weekday = weekday_code(std::string_view(upper).substr(upper.size() - 2));
      if (!weekday) return;
      const std::string_view ordinal = std::string_view(upper).substr(0, upper.size() - 2);
      ByDay parsed{std::nullopt, *weekday};
      if (!ordinal.empty()) {
        auto value = text::parse_integer<std::int64_t>(ordinal);
        if (!value || *value == 0 || *value < -53 || *value > 53) return;
        parsed.ordinal = static_cast<int>(*value);
      }
      rule.by_day.push_back(parsed);
    });
  }
  if (auto by_month_day = part("BYMONTHDAY")) rule.by_month_day = signed_items(*by_month_day, 31);
  if (auto by_set_pos = part("BYSETPOS")) rule.by_set_pos = signed_items(*by_set_pos, 366);
  if (auto by_month = part("BYMONTH")) {
    for (const int month : signed_items(*by_month, 12)) {
      if (month > 0) rule.by_month.push_back(month);
    }
    std::ranges::sort(rule.by_month);
    rule.by_month.erase(std::unique(rule.by_month.begin(), rule.by_month.end()), rule.by_month.end());
  }
  if (auto week_start = part("WKST")) rule.week_start = weekday_code(text::ascii_upper(*week_start)).value_or(0);
  if (auto hours = part("BYHOUR")) rule.by_hour = time_items(*hours, 23);
  if (auto minutes = part("BYMINUTE")) rule.by_minute = time_items(*minutes, 59);
  if (auto seconds = part("BYSECOND")) rule.by_second = time_items(*seconds, 59);
  // Records that a part was written, even if none of its items could be read; build_period uses it
  // to decide whether DTSTART is added to the first period.
  rule.has_time_parts = part("BYHOUR") || part("BYMINUTE") || part("BYSECOND");
  return rule;
}

// Returns starts by date from the latest back, ascending within a date, so callers must not expect
// overall time order.
std::vector<std::int64_t> timed_rule_instances(const IcsEvent& event, std::int64_t length_seconds,
                                               std::span<const IcsTime> overrides, const TodayWindow& window,
                                               std::int32_t utc_offset_seconds) {
  std::vector<std::int64_t> kept;
  if (!event.dtstart.is_date_time() || !event.rrule) return kept;
  IcsRule rule = read_rule(*event.rrule, utc_offset_seconds);
  if (rule.never || !understood(rule)) return kept;
  TimedRule timed(event, std::move(rule), utc_offset_seconds);

  const std::int64_t length_ms = length_seconds * 1000;
  // The earliest start that can still reach into the window: an event of 3,600,000 ms starting
  // 3,599,999 ms before it overlaps by one millisecond. Dates are taken in the event's zone, which
  // may differ from the window's.
  auto first = timed.local_day(window.start_ms - length_ms + 1);
  auto last = timed.local_day(window.end_ms);
  if (!first || !last) return kept;
  const std::int64_t lowest = std::max(*first, timed.start_day());
  for (std::int64_t day = *last; day >= lowest; --day) {
    auto date = timefmt::civil_from_days(day);
    if (!date) break;
    bool began_before = false;
    for (const std::int64_t start : timed.on_date(day)) {
      const auto excludes = [&](const IcsTime& entry) { return matches_entry(entry, start, *date); };
      if (std::ranges::any_of(event.exdates, excludes) || std::ranges::any_of(overrides, excludes)) continue;
      // The end is exclusive, so an instance ending exactly at the window's start is not kept,
      // while one starting on its last millisecond is.
      if (!(window.start_ms < saturating_add(start, length_ms) && start <= window.end_ms)) continue;
      kept.push_back(start);
      began_before = began_before || start < window.start_ms;
    }
    // Going backwards, this is the latest date with an instance already running when the window
    // opens; still older overlapping ones are not looked for.
    if (began_before) break;
  }
  return kept;
}

// Tells whether an all-day rule has an instance dated today, without instants or zones. COUNT is
// checked last, by numbering today's instance from DTSTART.
bool all_day_rule_matches(const IcsEvent& event, const CivilDate& today, std::int32_t utc_offset_seconds) {
  if (!event.dtstart.is_date() || !event.rrule) return false;
  const IcsRule rule = read_rule(*event.rrule, utc_offset_seconds);
  if (rule.never) return false;
  if (rule.until.kind != IcsTimeKind::invalid && rule.until.local.date < today) return false;
  const CivilDate& start = event.dtstart.local.date;
  auto start_day = day_number(start);
  auto today_day = day_number(today);
  if (!start_day || !today_day) return false;

  if (rule.freq == "MONTHLY") {
    const std::int64_t months = month_index(today) - month_index(start);
    if (months < 0 || months % rule.interval != 0) return false;
    const auto dates_of = [&](std::int64_t month) {
      const int year = static_cast<int>(timefmt::floor_div(month, 12));
      const int month_of_year = static_cast<int>(timefmt::floor_mod(month, 12)) + 1;
      std::vector<int> days = month_days(rule, year, month_of_year, start.day);
      select_positions(days, rule.by_set_pos);
      std::vector<CivilDate> dates;
      for (const int day : days) dates.push_back(CivilDate{year, month_of_year, day});
      return dates;
    };
    const std::vector<CivilDate> now = dates_of(month_index(today));
    if (std::ranges::find(now, today) == now.end()) return false;
    if (!rule.count) return true;
    // Past the bound one instance per period is assumed, which spares walking thousands of months.
    if (months > kAllDayMonthlyExactMonths) return months / rule.interval < *rule.count;
    std::int64_t counted = 0;
    for (std::int64_t step = 0; step <= months / rule.interval; ++step) {
      const std::int64_t month = month_index(start) + step * rule.interval;
      std::vector<CivilDate> dates = dates_of(month);
      // DTSTART takes a number even if the rule leaves it out. For BYMONTHDAY=1,15 from 15
      // January, 15 February counts 1 + 2 = 3, so COUNT=3 still includes it and COUNT=2 doesn't.
      if (month == month_index(start) && std::ranges::find(dates, start) == dates.end()) dates.push_back(start);
      counted += std::ranges::count_if(dates, [&](const CivilDate& d) { return start <= d && d <= today; });
      if (counted > *rule.count) return false;
    }
    return counted <= *rule.count;
  }
  if (rule.freq == "WEEKLY") {
    const std::int64_t weeks =
        (week_start_of(*today_day, rule.week_start) - week_start_of(*start_day, rule.week_start)) / 7;
    if (weeks < 0 || weeks % rule.interval != 0) return false;
    const std::int64_t period = weeks / rule.interval;
    const int start_weekday = monday_weekday(*start_day);
    std::vector<int> set = weekday_set(rule.by_day, start_weekday);
    select_positions(set, rule.by_set_pos);
    if (std::ranges::find(set, monday_weekday(*today_day)) == set.end()) return false;
    if (!rule.count) return true;
    const int a = position_in_week(start_weekday, rule.week_start);
    const int c = position_in_week(monday_weekday(*today_day), rule.week_start);
    const auto positions = [&](int from, int to) {
      return static_cast<std::int64_t>(std::ranges::count_if(set, [&](int weekday) {
        const int position = position_in_week(weekday, rule.week_start);
        return from <= position && position <= to;
      }));
    };
    // One more instance for a DTSTART whose weekday is not in the set, so it uses up COUNT here
    // too.
    const std::int64_t extra = std::ranges::find(set, start_weekday) == set.end() ? 1 : 0;
    std::int64_t counted = 0;
    if (period == 0) {
      counted = extra + positions(a, c);
    } else {
      // The rest of DTSTART's week, the full periods between, and this week up to today. For
      // MO,WE,FR from a Wednesday, the Monday two periods later is 2 + 3 * 1 + 1 = 6, the last one
      // of COUNT=6.
      counted = saturating_add(
          saturating_add(extra + positions(a, 6), saturating_mul(static_cast<std::int64_t>(set.size()), period - 1)),
          positions(0, c));
    }
    return counted <= *rule.count;
  }
  if (rule.freq == "DAILY") {
    const std::int64_t days = *today_day - *start_day;
    if (days < 0 || days % rule.interval != 0) return false;
    // A day holds just one all-day instance, so BYSETPOS can pick it only as the first (1) or the
    // last (-1).
    if (!rule.by_set_pos.empty() && std::ranges::find(rule.by_set_pos, 1) == rule.by_set_pos.end() &&
        std::ranges::find(rule.by_set_pos, -1) == rule.by_set_pos.end()) {
      return false;
    }
    if (!rule.by_day.empty() && !has_weekday(rule.by_day, monday_weekday(*today_day))) return false;
    if (!rule.count) return true;
    if (!rule.by_day.empty() && days <= kDailyExactDays) {
      std::int64_t counted = 0;
      for (std::int64_t step = 0; step <= days / rule.interval; ++step) {
        if (has_weekday(rule.by_day, monday_weekday(*start_day + step * rule.interval))) ++counted;
      }
      return counted <= *rule.count;
    }
    // Today's index from 0 must stay below COUNT: with INTERVAL=2 and COUNT=3, day 4 has index 2
    // and matches, day 6 has index 3 and doesn't.
    return days / rule.interval < *rule.count;
  }
  return false;
}

}  // namespace tovu::integrations::calendar_ics
