// Today's events of a calendar subscription as the calendar tick reads them
// every 30 seconds: a 4 MiB feed of 5,000 recurring events in several zones
// (DAILY, WEEKLY and MONTHLY, all with COUNT, some years old), the same in
// zones the feed defines itself (VTIMEZONEs as Outlook writes them), and one
// worst-case event whose earlier instances are counted exactly: every time
// of every day of every month for 99 years, 4,096 entries a month; and a
// hostile feed of 10,000 of those read within the calendar tick's budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "app/scheduler/timing.h"
#include "base/time/civil.h"
#include "integrations/calendar_ics/ics.h"

namespace {

using tovu::integrations::calendar_ics::parse_ics_today;
using tovu::timefmt::CivilDate;

constexpr const char* kZones[] = {"Europe/Berlin", "America/New_York", "Asia/Shanghai",
                                  "\"W. Europe Standard Time\"", "Pacific Standard Time"};

// Five zones of the feed's own, with yearly rules (one fixed).
constexpr const char* kDefinedZones[] = {"\"Customized Time Zone\"", "Eastern", "Custom Zone A", "Sydney Office",
                                         "Pacific"};

std::string defined_zone(const std::string& tzid, const char* standard, const char* daylight,
                         const char* standard_rule, const char* daylight_rule) {
  return "BEGIN:VTIMEZONE\r\nTZID:" + tzid + "\r\nBEGIN:STANDARD\r\nDTSTART:16010101T030000\r\nTZOFFSETFROM:" +
         daylight + "\r\nTZOFFSETTO:" + standard + "\r\nRRULE:FREQ=YEARLY;" + standard_rule +
         "\r\nEND:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:" + standard +
         "\r\nTZOFFSETTO:" + daylight + "\r\nRRULE:FREQ=YEARLY;" + daylight_rule +
         "\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";
}

std::string defined_zones() {
  return defined_zone("Customized Time Zone", "+0100", "+0200", "BYDAY=-1SU;BYMONTH=10", "BYDAY=-1SU;BYMONTH=3") +
         defined_zone("Eastern", "-0500", "-0400", "BYDAY=1SU;BYMONTH=11", "BYDAY=2SU;BYMONTH=3") +
         "BEGIN:VTIMEZONE\r\nTZID:Custom Zone A\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
         "TZOFFSETFROM:+0530\r\nTZOFFSETTO:+0530\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n" +
         defined_zone("Sydney Office", "+1000", "+1100", "BYDAY=1SU;BYMONTH=4", "BYDAY=1SU;BYMONTH=10") +
         defined_zone("Pacific", "-0800", "-0700", "BYDAY=1SU;BYMONTH=11", "BYDAY=2SU;BYMONTH=3");
}

std::string feed(const char* const (&zones)[5], const std::string& prelude) {
  std::string document = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:Team\r\n" + prelude;
  const std::string filler(520, 'x');
  for (int i = 0; i < 5000; ++i) {
    const char* zone = zones[i % 5];
    const int years_back = 1 + i % 10;
    const int month = 1 + i % 12;
    const int day = 1 + i % 28;
    const int hour = 7 + i % 12;
    const char* rule = nullptr;
    switch (i % 3) {
      case 0: rule = "FREQ=DAILY;INTERVAL=2;COUNT=4000"; break;
      case 1: rule = "FREQ=WEEKLY;BYDAY=MO,WE,FR;COUNT=3000"; break;
      default: rule = "FREQ=MONTHLY;BYDAY=2TU,-1FR;COUNT=500"; break;
    }
    char event[512];
    std::snprintf(event, sizeof event,
                  "BEGIN:VEVENT\r\nUID:event-%d@example.com\r\nSUMMARY:Meeting number %d\\, room %d\r\n"
                  "DTSTART;TZID=%s:%04d%02d%02dT%02d0000\r\nDTEND;TZID=%s:%04d%02d%02dT%02d4500\r\n"
                  "RRULE:%s\r\nEXDATE;TZID=%s:%04d%02d%02dT%02d0000\r\n",
                  i, i, i % 40, zone, 2024 - years_back, month, day, hour, zone, 2024 - years_back, month, day,
                  hour, rule, zone, 2024 - years_back + 1, month, day, hour);
    document += event;
    document += "DESCRIPTION:" + filler.substr(0, 60);
    for (std::size_t at = 60; at < filler.size(); at += 74) document += "\r\n " + filler.substr(at, 74);
    document += "\r\nEND:VEVENT\r\n";
  }
  document += "END:VCALENDAR\r\n";
  return document;
}

// One tick's parse at 09:00 on `today` in UTC+1.
void parse_each_iteration(benchmark::State& state, const std::string& document, const CivilDate& today) {
  const std::int64_t now = *tovu::timefmt::from_civil({today, 9, 0, 0, 0}, 3600);
  std::size_t listed = 0;
  for (auto _ : state) {
    auto events = parse_ics_today(document, today, 3600, now);
    listed = events.size();
    benchmark::DoNotOptimize(events);
  }
  state.counters["listed"] = static_cast<double>(listed);
}

void BM_FeedOf5000RecurringEvents(benchmark::State& state) {
  const std::string document = feed(kZones, "");
  parse_each_iteration(state, document, {2024, 3, 12});
  state.counters["bytes"] = static_cast<double>(document.size());
}

void BM_FeedOf5000RecurringEventsInDefinedZones(benchmark::State& state) {
  const std::string document = feed(kDefinedZones, defined_zones());
  parse_each_iteration(state, document, {2024, 3, 12});
  state.counters["bytes"] = static_cast<double>(document.size());
}

std::string numbers(int count) {
  std::string list = "0";
  for (int n = 1; n < count; ++n) list.append(",").append(std::to_string(n));
  return list;
}

// Every time of every day of every month for 99 years.
std::string worst_case_event(int i) {
  static const std::string hours = numbers(24);
  static const std::string minutes = numbers(60);
  return "BEGIN:VEVENT\r\nUID:worst-" + std::to_string(i) +
         "\r\nDTSTART;TZID=Europe/Berlin:19250301T000000\r\n"
         "RRULE:FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR,SA,SU;BYHOUR=" +
         hours + ";BYMINUTE=" + minutes + ";COUNT=2000000000\r\nEND:VEVENT\r\n";
}

// Today is the 2nd, within the 4,096 entries of its month, so the month's
// instances on it are numbered after counting the 1,188 months before.
void BM_WorstCaseMonthlyEvent(benchmark::State& state) {
  const std::string document = "BEGIN:VCALENDAR\r\n" + worst_case_event(0) + "END:VCALENDAR\r\n";
  parse_each_iteration(state, document, {2024, 3, 2});
}

// A hostile feed under 4 MiB of 10,000 such events, read as the tick
// reads it: within the tick's budget, the events past it counted as
// unreadable (without the budget it would take about an hour).
void BM_HostileFeedWithinTheTicksBudget(benchmark::State& state) {
  std::string document = "BEGIN:VCALENDAR\r\n";
  for (int i = 0; i < 10'000; ++i) document += worst_case_event(i);
  document += "END:VCALENDAR\r\n";
  if (document.size() > 4'194'304) throw std::runtime_error("the feed passes 4 MiB");
  const CivilDate today{2024, 3, 2};
  const std::int64_t now = *tovu::timefmt::from_civil({today, 9, 0, 0, 0}, 3600);
  const auto budget = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      tovu::app::scheduler::Timing{}.calendar_parse);
  std::size_t unreadable = 0;
  for (auto _ : state) {
    const auto deadline = std::chrono::steady_clock::now() + budget;
    const auto out_of_time = [deadline] { return std::chrono::steady_clock::now() > deadline; };
    auto read = tovu::integrations::calendar_ics::parse_ics_today_within(document, today, 3600, now, out_of_time);
    unreadable = read.unreadable;
    benchmark::DoNotOptimize(read);
  }
  state.counters["unreadable"] = static_cast<double>(unreadable);
  state.counters["bytes"] = static_cast<double>(document.size());
}

}  // namespace

BENCHMARK(BM_FeedOf5000RecurringEvents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeedOf5000RecurringEventsInDefinedZones)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstCaseMonthlyEvent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileFeedWithinTheTicksBudget)->Unit(benchmark::kMillisecond)->Iterations(3);
