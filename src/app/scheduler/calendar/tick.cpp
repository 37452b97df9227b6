/*
 * Each pass gathers events, reduces them to presence and then queues spoken items, under one loop
 * that sleeps until a pause ends or a wake-up arrives. TickState carries the HTTP client, the last
 * good subscription events and the clock reading from pass to pass. Locks on settings and runtime
 * are confined to short scopes and not held across a co_await. One clock reading, taken after the
 * system calendar was read, decides presence and alerts, while the briefing reads the time anew.
 * Item keys name the event or the day, not the pass, so repeated passes build the same keys.
 */
#include "app/scheduler/calendar/tick.h"

#include <boost/asio/experimental/awaitable_operators.hpp>

#include <algorithm>
#include <ctime>
#include <optional>
#include <utility>
#include <variant>

#include "app/core/core.h"
#include "app/core/gates.h"
#include "app/diagnostics.h"
#include "app/live_sms/blocking.h"
#include "base/log.h"
#include "base/runtime/timer.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "base/time/civil.h"
#include "base/time/civil_text.h"
#include "domain/calendar_ics/address.h"
#include "integrations/calendar_ics/address.h"
#include "integrations/calendar_ics/cache.h"
#include "integrations/calendar_ics/document.h"
#include "integrations/calendar_ics/ics.h"
#include "integrations/services/http/transfer.h"
#include "storage/config_file.h"
#include "storage/db/database.h"
#include "storage/db/intake.h"
#include "storage/db/queries/counts.h"
#include "storage/db/tokens.h"
#include "storage/env_file/store.h"
#include "storage/secrets/secrets.h"

namespace tovu::app::scheduler::calendar {

namespace {

namespace http = integrations::services::http;
using domain::model::jobs::Incoming;

constexpr std::string_view kLocalSource = "local-ui";
constexpr std::int64_t kMinuteMs = 60'000;
// How far the wall clock may stray from the steady clock during a tick
// before the tick's reading of it is taken for wrong.
constexpr auto kClockSlack = std::chrono::seconds(1);

bool blank(std::string_view text) { return text::trim(text).empty(); }

// The local date and the local offset from UTC at `now_ms`.
struct LocalDay {
  timefmt::CivilDate date;
  std::int32_t offset_seconds = 0;
};

LocalDay local_day(std::int64_t now_ms) {
  const std::time_t seconds = static_cast<std::time_t>(timefmt::floor_div(now_ms, 1000));
  std::tm local{};
  if (::localtime_r(&seconds, &local) == nullptr) return {};
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 0 become 2026 and 1.
  return {{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}, static_cast<std::int32_t>(local.tm_gmtoff)};
}

// The subscription address: the environment (a blank value in the file
// turns it off), else the managed secret, else the setting.
std::string subscription_address(core::Core& core, const std::string& setting) {
  const auto& files = core.db().config_files();
  // With an environment store present, the managed secret is not consulted: the choice lies
  // between the variable and the setting. A variable that is in the file but blank ends the search
  // with no address, whereas an absent one falls through to the setting.
  if (files && files->env()) {
    const auto& env = *files->env();
    if (auto value = env.get(kUrlVariable); value && !blank(*value)) return *value;
    if (auto in_file = env.file_value(kUrlVariable); in_file && blank(*in_file)) return {};
    return setting;
  }
  if (auto secret = storage::secrets::get_secret(kUrlSecret); secret && *secret && !blank(**secret)) return **secret;
  return setting;
}

// Ends once the subscription address is no longer `address`. Every change
// of it wakes the workers (the secret) or the calendar (the settings), so
// the address is looked at again after each wake-up only.
boost::asio::awaitable<void> address_moved(core::Core& core, std::string address) {
  using namespace boost::asio::experimental::awaitable_operators;
  for (;;) {
    // Both versions are noted before the address is read. A change that lands between the reading
    // and the waits below then already differs from the noted version and is not slept through.
    const std::uint64_t workers_seen = core.credentials_revoked().version();
    const std::uint64_t calendar_seen = core.calendar_wake().version();
    const std::string setting = core.settings().lock_anyway()->calendar_ics_url;
    // The caller must pass the address trimmed, because this comparison trims its own side only;
    // an untrimmed one would count as replaced at once.
    if (text::trim(subscription_address(core, setting)) != address) co_return;
    auto workers_wake = core.credentials_revoked().wait_changed(workers_seen);
    auto calendar_wake = core.calendar_wake().wait_changed(calendar_seen);
    auto either = std::move(workers_wake) || std::move(calendar_wake);
    (void)co_await std::move(either);
  }
}

struct Download {
  long status = 0;
  bool headers_done = false;
  std::optional<std::string_view> refused;  // why the download stopped itself
  std::string body;
};

// One GET of the subscription, bounded in time and size.
boost::asio::awaitable<Result<std::string>> download(TickState& state, const Sources& sources, const Timing& timing,
                                                     const std::string& url) {
  // Built once and kept in the state, so later downloads go on with the limits and trust store of
  // the first. A failed build leaves the state without a client, and the next download tries
  // again.
  if (!state.client) {
    http::ClientOptions options;
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(timing.calendar_fetch);
    options.timing.connect = limit;
    options.timing.total = limit;
    options.ca_pem = sources.ca_pem;
    auto built = http::build_client(std::move(options));
    if (!built) co_return fail(std::string(kClientFailed));
    state.client = std::move(*built);
  }
  // Both callbacks own a share of this record, so it stays valid for them even if the awaiting
  // coroutine is cancelled, as happens when the address changes during a read.
  auto got = std::make_shared<Download>();
  http::TransferSpec spec;
  spec.url = url;
  spec.get = true;
  spec.headers = {"User-Agent: " + std::string(kUserAgent)};
  spec.on_headers_done = [got](long status, std::int64_t length) {
    got->status = status;
    got->headers_done = true;
    if (status < 200 || status > 299) return false;
    if (length > static_cast<std::int64_t>(kLargestDocument)) {
      got->refused = kTooLarge;
      return false;
    }
    return true;
  };
  spec.on_body = [got](std::string_view chunk) {
    // A server may announce no length or a wrong one, so the running total is checked for each
    // chunk as well. A body of exactly 4,194,304 bytes passes; one byte more is refused before it
    // is appended.
    if (got->body.size() + chunk.size() > kLargestDocument) {
      got->refused = kTooLarge;
      return false;
    }
    got->body.append(chunk);
    return true;
  };
  const http::TransferEnd end = co_await http::run_transfer(state.client, std::move(spec));
  // The order of these checks matters. A callback that returns false makes the transfer itself end
  // in an error, so status and refusal come before the curl code; otherwise a 404 or an oversized
  // document would be reported as a plain read failure.
  if (!got->headers_done) co_return fail(std::string(kUnreachable));
  if (got->status >= 300 && got->status <= 399) co_return fail(std::string(kRedirected));
  if (got->status < 200 || got->status > 299) co_return fail("日历订阅返回状态码 " + std::to_string(got->status));
  if (got->refused) co_return fail(std::string(*got->refused));
  if (end.timed_out) co_return fail(std::string(kUnreachable));
  if (end.curl_code != 0) co_return fail(std::string(kReadFailed));
  co_return std::move(got->body);
}

boost::asio::awaitable<std::optional<domain::model::jobs::Source>> local_source(core::Core& core) {
  auto found = co_await core.db().source(std::string(kLocalSource));
  // A failed lookup and a missing source look alike to the callers, which then queue nothing.
  if (!found || !*found) co_return std::nullopt;
  co_return std::move(**found);
}

boost::asio::awaitable<void> alert(core::Core& core, const std::string& language, const CalendarEvent& event,
                                   std::int64_t now_ms) {
  auto source = co_await local_source(core);
  if (!source) co_return;
  // The item expires about when the meeting starts, within bounds: 10 minutes ahead gives 600 s, 5
  // s ahead is raised to 30 s, and an hour ahead is cut to 1800 s.
  const std::int64_t seconds = std::clamp<std::int64_t>((event.start_ms - now_ms) / 1000, 30, 1800);
  Incoming item;
  item.text = build_pre_meeting_alert_text(language, event.title, event.start_ms);
  item.title = "会前提醒 · " + event.title;
  item.priority = "urgent";
  item.ttl_seconds = static_cast<std::uint64_t>(seconds);
  // The start is part of the key: a meeting moved to another time gets a new key and can be
  // announced again, while later ticks that find the same start repeat the old key.
  std::string key = "calendar_pre:" + event.id + ":" + std::to_string(event.start_ms);
  (void)co_await core.ingest(std::move(*source), std::move(item), "speak", std::move(key));
}

SystemCalendar read_system() {
  SystemCalendar calendar;
  calendar.status = platform::native::calendar_permission();
  if (calendar.status == "authorized") calendar.read = platform::native::calendar_today_events_each();
  return calendar;
}

}  // namespace

boost::asio::awaitable<Result<void>> check_subscription(const std::string& address, const Sources& sources,
                                                        const Timing& timing) {
  auto url = integrations::calendar_ics::download_address(address);
  if (!url) co_return fail(std::move(url.error()));
  // A throwaway state gives the check its own client and leaves the running task's client and
  // fallback events alone.
  TickState state;
  auto body = co_await download(state, sources, timing, *url);
  if (!body) co_return fail(std::move(body.error()));
  co_return integrations::calendar_ics::validate_ics_document(text::to_valid_utf8(std::move(*body)));
}

boost::asio::awaitable<Result<integrations::calendar_ics::IcsToday>> read_subscription(TickState& state, const Sources& sources,
                                                                             const Timing& timing,
                                                                             const std::string& address,
                                                                             std::int64_t now_ms) {
  auto normalized = domain::calendar_ics::normalize_ics_url(address);
  if (!normalized) co_return fail(std::move(normalized.error()));
  const std::string key = storage::db::token_hash(*normalized);
  // The cache keeps its own lifetime; the tick's may be shorter.
  const auto now = std::chrono::steady_clock::now();
  // Asking the cache as if it were later shortens the lifetime. Were the cache's 300 s and the
  // tick's 60 s, the shift would be 240 s, and a document 60 s old would be judged as 300 s old.
  const auto shift = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      integrations::calendar_ics::kCacheLifetime - timing.calendar_cache);
  std::optional<std::string> document = integrations::calendar_ics::cached(key, now + shift);
  if (!document) {
    auto url = integrations::calendar_ics::download_address(address);
    if (!url) co_return fail(std::move(url.error()));
    auto body = co_await download(state, sources, timing, *url);
    if (!body) co_return fail(std::move(body.error()));
    std::string text = text::to_valid_utf8(std::move(*body));
    // Validation comes before storing, so an error page sent with status 200 is not served from
    // the cache on later ticks.
    if (auto valid = integrations::calendar_ics::validate_ics_document(text); !valid) {
      co_return fail(std::move(valid.error()));
    }
    integrations::calendar_ics::store_cached(key, text, std::chrono::steady_clock::now());
    document = std::move(text);
  }
  // Even a cached document is parsed on each call, since the day and the present instant move on
  // while the text stays. The parse budget starts only here, so a slow download does not use it
  // up.
  const LocalDay day = local_day(now_ms);
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(timing.calendar_parse);
  const auto out_of_time = [deadline] { return std::chrono::steady_clock::now() > deadline; };
  co_return integrations::calendar_ics::parse_ics_today_within(*document, day.date, day.offset_seconds, now_ms,
                                                               out_of_time);
}

boost::asio::awaitable<Result<void>> tick(std::shared_ptr<core::Core> core, TickState& state, const Sources& sources,
                                          const Timing& timing) {
  using namespace boost::asio::experimental::awaitable_operators;
  // A copy, so the lock is released at once and the whole tick works from one set of values
  // although it suspends many times.
  const domain::model::settings::Settings settings = *core->settings().lock_anyway();
  // Cleared first: a tick that reads no clock must not leave the previous reading for the loop to
  // judge.
  state.read_at.reset();
  std::vector<CalendarEvent> events;
  bool available = false;
  bool stale = false;
  bool presence_changed = false;

  if (!settings.calendar_enabled) {
    auto held = core->runtime().lock_anyway();
    auto& presence = held->presence;
    // Presence is written only where it differs, so a tick that finds it as wanted does not cause
    // core->changed() at the end.
    if (!(presence.calendar_status == "disabled" && !presence.calendar_busy && !presence.next_meeting_title)) {
      presence.calendar_status = "disabled";
      presence.calendar_busy = false;
      presence.next_meeting_title.reset();
      presence.next_meeting_start_ms.reset();
      presence_changed = true;
    }
  } else {
    std::function<SystemCalendar()> reader = sources.system ? sources.system : std::function<SystemCalendar()>(read_system);
    auto system = co_await live_sms::blocking(*core, std::move(reader), kSystemReadFailed);
    // A failed system read ends the tick with presence untouched, unlike a failed subscription
    // read, which falls back on older events.
    if (!system) co_return fail(std::move(system.error()));
    if (system->read.unreadable > 0) {
      log::warn("CALENDAR_EVENTS_UNREADABLE count=" + std::to_string(system->read.unreadable));
    }
    events = std::move(system->read.events);

    const std::string address = subscription_address(*core, settings.calendar_ics_url);
    const bool has_url = !blank(address);
    const std::string hash = has_url ? storage::db::token_hash(text::trim(address)) : std::string();
    // The fallback belongs to one address. When the address is replaced or removed it is dropped,
    // or meetings of the old calendar would still be shown and announced.
    if (hash != state.url_hash) {
      state.url_hash = hash;
      state.ics_events.clear();
      state.ics_unread_from.reset();
    }
    state.read_at = timing.read_wall();
    const std::int64_t now = std::max<std::int64_t>(state.read_at->ms, 0);
    bool read_ok = false;
    std::optional<std::int64_t> unread_from;  // of the subscription events merged
    if (has_url) {
      // A read of an address that has meanwhile been replaced is given up:
      // its result would stand for the old calendar, and the wake-up of the
      // change starts the next tick at once.
      const std::string trimmed(text::trim(address));
      auto reading = read_subscription(state, sources, timing, trimmed, now);
      auto moved = address_moved(*core, trimmed);
      auto raced = std::move(reading) || std::move(moved);
      auto outcome = co_await std::move(raced);
      // Index 1 means the address watcher finished first. Alerts and the briefing are skipped
      // along with presence and are left to the next tick.
      if (outcome.index() == 1) co_return Result<void>();
      auto read = std::move(std::get<0>(outcome));
      if (read) {
        read_ok = true;
        if (read->unreadable > 0) {
          log::warn("CALENDAR_ICS_EVENTS_UNREADABLE count=" + std::to_string(read->unreadable));
        }
        // Copied before the merge below moves the events away; a later failed read falls back on
        // this copy.
        state.ics_events = read->events;
        state.ics_unread_from = read->unread_from_ms;
        unread_from = read->unread_from_ms;
        merge_unique_events(events, std::move(read->events));
      } else {
        log::warn("CALENDAR_ICS_FETCH_FAILED category=" + std::string(diagnostics::category(read.error().message)));
        // Meetings over by now leave the fallback for good, so it shrinks while failures go on,
        // and once it is empty the subscription adds nothing.
        std::erase_if(state.ics_events, [now](const CalendarEvent& event) { return event.end_ms <= now; });
        if (!state.ics_events.empty()) {
          stale = true;
          unread_from = state.ics_unread_from;
          merge_unique_events(events, state.ics_events);
        }
      }
    }
    std::string status;
    // One working source is enough for "authorized", so a failed subscription does not show beside
    // a readable system calendar. Otherwise a configured address gives "error" even while its
    // older events are merged, which is why stale is tracked apart from the status.
    if (read_ok || system->status == "authorized") {
      status = "authorized";
    } else if (has_url) {
      status = "error";
    } else if (system->status == "unsupported") {
      status = "not_configured";
    } else {
      status = system->status;
    }
    // With events unread from 14:00 on, a next meeting found at 14:00 or 15:00 is withdrawn below,
    // while one at 13:00 stands. The busy flag is kept as found.
    CalendarState calendar = evaluate_calendar_state(events, now);
    // A subscription read cut short by its budget may have left out a
    // meeting that starts before the one found: the next meeting is then
    // not known.
    if (calendar.next && unread_from && calendar.next->start_ms >= *unread_from) calendar.next.reset();
    {
      // This scope ends the runtime lock before the alerts below suspend the coroutine.
      auto held = core->runtime().lock_anyway();
      auto& presence = held->presence;
      std::optional<std::string> title;
      std::optional<std::int64_t> start;
      if (calendar.next) {
        title = calendar.next->title;
        start = calendar.next->start_ms;
      }
      if (presence.calendar_status != status || presence.calendar_busy != calendar.busy ||
          presence.next_meeting_title != title || presence.next_meeting_start_ms != start) {
        presence.calendar_status = status;
        presence.calendar_busy = calendar.busy;
        presence.next_meeting_title = std::move(title);
        presence.next_meeting_start_ms = start;
        presence_changed = true;
      }
    }
    if (status == "authorized" || stale) {
      available = true;
      const std::int64_t lead = static_cast<std::int64_t>(settings.calendar_pre_meeting_minutes) * kMinuteMs;
      for (const auto& event : events) {
        if (event.all_day) continue;
        // With a lead of 10 minutes, or 600,000 ms, a meeting 9 minutes ahead is announced; one 11
        // minutes ahead or starting exactly now is not. A lead of zero announces none.
        const std::int64_t ahead = event.start_ms - now;
        if (ahead > 0 && ahead <= lead) co_await alert(*core, settings.output_language, event, now);
      }
    }
  }

  if (settings.morning_briefing_enabled) {
    const std::int64_t today_ms = timing.now();
    const std::string date = timefmt::format_date(local_day(today_ms).date);
    auto last = co_await core->db().meta_value(std::string(kBriefingDayKey));
    // A failed lookup counts as not done. The date in the item's key then identifies a repeated
    // briefing.
    const bool done_today = last && *last && **last == date;
    bool held_back = false;
    if (!done_today) {
      auto held = core->runtime().lock_anyway();
      // A held briefing leaves the day unmarked, so later ticks try again until the hold is gone.
      held_back = core::gates::hold_reason(settings, *held, false).has_value();
    }
    if (!done_today && !held_back) {
      // Read again because the database lookup suspended the tick: a meeting that began meanwhile
      // is no longer upcoming.
      const std::int64_t at = timing.now();
      std::vector<CalendarEvent> upcoming;
      if (available) {
        for (const auto& event : events) {
          if (!event.all_day && event.start_ms > at) upcoming.push_back(event);
        }
      }
      auto counts = co_await core->db().message_counts();
      const std::uint64_t unhandled = counts ? counts->unspoken : 0;
      auto source = co_await local_source(*core);
      if (source) {
        Incoming item;
        item.text = build_morning_briefing_text(settings.output_language, settings.salutation, upcoming, available,
                                                unhandled);
        item.title = settings.output_language == "en" ? "Daily Briefing" : "今日开场简报";
        item.ttl_seconds = 3600;
        auto taken = co_await core->ingest(std::move(*source), std::move(item), "speak", "morning_briefing:" + date);
        // The day is marked once its briefing exists; anything else leaves
        // it to the next tick.
        if (taken || taken.error().message.starts_with("IDEMPOTENCY_CONFLICT:")) {
          // A conflict on the dated key is taken to mean that today's briefing was queued before,
          // for instance by a tick that then failed to mark the day. Without that case the day
          // would stay unmarked and the following ticks would keep trying.
          auto marked = co_await core->db().set_meta_value(std::string(kBriefingDayKey), date);
          if (!marked) co_return fail(std::move(marked.error()));
        }
      }
    }
  }
  if (presence_changed) core->changed();
  co_return Result<void>();
}

// Parameters are taken by value because the coroutine outlives the call that starts it; tick
// borrows the state, sources and timing from this frame.
boost::asio::awaitable<void> task(std::shared_ptr<core::Core> core, Sources sources, Timing timing) {
  using namespace boost::asio::experimental::awaitable_operators;
  TickState state;
  std::uint64_t calendar_seen = core->calendar_wake().version();
  while (!core->shutting_down()) {
    // Noted before the tick, so a wake-up during it ends the following wait at once. calendar_seen
    // advances only when its own wake-up won the race, so a calendar change that coincides with a
    // worker wake-up still ends the next wait.
    const std::uint64_t workers_seen = core->credentials_revoked().version();
    auto done = co_await tick(core, state, sources, timing);
    if (!done) {
      log::warn("CALENDAR_TICK_FAILED category=" + std::string(diagnostics::category(done.error().message)));
    }
    // Shutdown may have begun during the tick; leaving here avoids one more pause.
    if (core->shutting_down()) break;
    // A tick that went by a wall clock reading the clock does not bear out
    // now (it was set meanwhile, or that reading was wrong) may show the
    // wrong day or the wrong meeting: the next tick comes soon.
    const bool clock_held = !state.read_at || kept_pace(*state.read_at, timing.read_wall(), kClockSlack);
    const auto pause = clock_held ? timing.calendar_pause : timing.calendar_recheck;
    auto settings_wake = core->calendar_wake().wait_changed(calendar_seen);
    auto workers_wake = core->credentials_revoked().wait_changed(workers_seen);
    auto either = std::move(settings_wake) || std::move(workers_wake);
    auto woken = co_await runtime::with_timeout(std::move(either), pause);
    if (woken && woken->index() == 0) calendar_seen = std::get<0>(*woken);
  }
}

::tovu::runtime::TaskHandle start_task(std::shared_ptr<core::Core> core, Sources sources, Timing timing) {
  // Fetched before core is moved into the coroutine, whose shared pointer then keeps the core
  // alive until the loop ends.
  auto tasks = core->tasks();
  return tasks.spawn(task(std::move(core), std::move(sources), std::move(timing)), "calendar");
}

}  // namespace tovu::app::scheduler::calendar
