/*
 * Runs one provider call as a coroutine that hands the network work to the client's transfer
 * thread. Three callbacks on that thread fill a shared Progress, and a one-shot reply wakes the
 * coroutine when the transfer has ended. Only then does the coroutine read Progress, turning it
 * into a JSON value or a SummaryFailure. The small helpers sort statuses, header values and
 * transport ends into the kinds that failure carries.
 */
#include "integrations/services/http/request.h"

#include <fmt/format.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/log.h"
#include "base/runtime/oneshot.h"
#include "base/text/number.h"
#include "base/text/unicode.h"

namespace tovu::integrations::services::http {

std::atomic<std::uint64_t> request_number{1};

namespace {

using Clock = std::chrono::steady_clock;

std::uint64_t ms_between(Clock::time_point from, Clock::time_point to) {
  // Without this a negative span would turn into a huge number in the unsigned cast.
  if (to <= from) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
}

// What the transfer thread learns; read by the call once the transfer ended
// (the one-shot reply orders the two sides).
struct Progress {
  long status = 0;
  // Tells a failure while waiting for headers from one while reading the body.
  bool headers_arrived = false;
  Clock::time_point headers_at;
  std::optional<std::string> retry_after;  // the first retry-after value
  bool status_refused = false;             // a non-2xx status; the body was not read
  bool oversize = false;
  std::string body;
};

// What the log lines of one call share. The headers callback takes a copy, so the transfer thread
// never reads the coroutine's own.
struct CallLog {
  std::string attempt;
  std::string stage;
  std::uint64_t request = 0;
  Clock::time_point start;
  std::size_t request_bytes = 0;
};

// Logs a transport failure and builds its result. A failed connect overrides the caller's phase,
// while the kind depends on the time-out alone: a time-out during connect logs phase=connect but
// is still of kind timeout.
SummaryFailure classify_error(const CallLog& call, const TransferEnd& end, std::string_view phase) {
  const std::string_view actual_phase = end.connect_failed ? std::string_view("connect") : phase;
  const auto kind = end.timed_out ? SummaryFailureKind::timeout : SummaryFailureKind::connection;
  log::warn(fmt::format(
      "PROVIDER_REQUEST_FAILED attempt={} request={} stage={} phase={} category={} elapsed_ms={} request_bytes={}",
      call.attempt, call.request, call.stage, actual_phase, category_label(kind), ms_between(call.start, Clock::now()),
      call.request_bytes));
  return SummaryFailure{std::nullopt, std::string(end.timed_out ? kTimedOut : kCouldNotConnect), kind};
}

// "Retry-After: 30" -> "30" (the value without the optional white space
// around it), for the header of that name in any letter case.
std::optional<std::string_view> header_value(std::string_view line, std::string_view name) {
  // The length test comes first so that the index stays inside the line. For "retry-after" the
  // colon must be at index 11. The returned view points into `line` and lasts no longer than it.
  if (line.size() <= name.size() || line[name.size()] != ':') return std::nullopt;
  if (!text::equals_ignoring_ascii_case(line.substr(0, name.size()), name)) return std::nullopt;
  std::string_view value = line.substr(name.size() + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  return value;
}

}  // namespace

std::string_view category_label(SummaryFailureKind kind) {
  return domain::summary_retry::text_form(kind);
}

std::string_view variant_name(SummaryFailureKind kind) {
  switch (kind) {
    case SummaryFailureKind::timeout: return "Timeout";
    case SummaryFailureKind::connection: return "Connection";
    case SummaryFailureKind::rate_limited: return "RateLimited";
    case SummaryFailureKind::unavailable: return "Unavailable";
    case SummaryFailureKind::authentication: return "Authentication";
    case SummaryFailureKind::configuration: return "Configuration";
    case SummaryFailureKind::invalid_response: return "InvalidResponse";
    case SummaryFailureKind::rejected: return "Rejected";
  }
  // Reached only by a value outside the listed kinds.
  return "InvalidResponse";
}

// Expects a status already known not to be 2xx; a 200 would come out as configuration, as 301 and
// 404 do.
SummaryFailureKind kind_of_status(long status) {
  if (status == 401 || status == 403) return SummaryFailureKind::authentication;
  if (status == 408 || status == 425 || (status >= 500 && status <= 599)) return SummaryFailureKind::unavailable;
  if (status == 429) return SummaryFailureKind::rate_limited;
  return SummaryFailureKind::configuration;
}

std::optional<std::uint64_t> retry_after_seconds(std::string_view value) {
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\t' && (byte < 0x20 || byte >= 0x7F)) return std::nullopt;
  }
  // "120" gives 120. The date form of the header passes the byte check but is no number, so it
  // gives no delay.
  return text::parse_unsigned(value, UINT64_MAX);
}

bool key_is_unsafe(std::string_view api_key) {
  for (const char c : api_key) {
    // Bytes from 0x80 up are accepted; with a signed char they would compare as negative and be
    // refused as control characters.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return true;
  }
  return false;
}

boost::asio::awaitable<std::expected<json::Value, SummaryFailure>> request_json_detailed(
    ClientHandle client, url::Url url, json::Value body, std::string api_key, std::size_t response_limit,
    RequestLabels labels) {
  CallLog call;
  call.start = Clock::now();
  std::string bytes = json::write_compact(body);
  // Checked before a request number is taken, so a refused key leaves no gap in the numbers and no
  // log line.
  if (key_is_unsafe(api_key)) {
    co_return std::unexpected(
        SummaryFailure{std::nullopt, std::string(kKeyHasControl), SummaryFailureKind::configuration});
  }
  call.attempt = labels.summary_attempt.value_or("unscoped");
  call.stage = labels.content_stage.value_or("other");
  call.request = request_number.fetch_add(1);
  call.request_bytes = bytes.size();
  log::info(fmt::format("PROVIDER_REQUEST_STARTED attempt={} request={} stage={} request_bytes={}", call.attempt,
                        call.request, call.stage, call.request_bytes));

  // Shared with the callbacks, which keep it alive for as long as the client holds them.
  auto progress = std::make_shared<Progress>();
  TransferSpec spec;
  spec.url = url.href();
  spec.body = std::move(bytes);
  spec.headers = {"Authorization: Bearer " + api_key, "Content-Type: application/json",
                  // libcurl would announce larger bodies and wait for 100 Continue.
                  "Expect:"};
  spec.on_header = [progress](std::string_view line) {
    // The first value wins. It is copied into a string because `line` is only a view handed to the
    // callback.
    if (!progress->retry_after) {
      if (auto value = header_value(line, "retry-after")) progress->retry_after.emplace(*value);
    }
    return true;
  };
  spec.on_headers_done = [progress, call, response_limit](long status, std::int64_t announced) {
    progress->headers_arrived = true;
    progress->headers_at = Clock::now();
    progress->status = status;
    log::info(fmt::format("PROVIDER_HEADERS_RECEIVED attempt={} request={} stage={} elapsed_ms={}", call.attempt,
                          call.request, call.stage, ms_between(call.start, progress->headers_at)));
    // Stopping here leaves the error body unread. The flag records that the stop was deliberate,
    // because the transfer's end alone would look like a transport failure.
    if (status < 200 || status > 299) {
      progress->status_refused = true;
      return false;
    }
    // The sign test must precede the cast: an unknown length of -1 would become the largest
    // unsigned value and be refused as too large.
    if (announced >= 0 && static_cast<std::uint64_t>(announced) > response_limit) {
      progress->oversize = true;
      return false;
    }
    return true;
  };
  spec.on_body = [progress, response_limit](std::string_view chunk) {
    // The limit itself is allowed: with 262,000 bytes held and a limit of 262,144, a chunk of 144
    // is taken and one of 145 stops the transfer. The body never grows past the limit.
    if (progress->body.size() + chunk.size() > response_limit) {
      progress->oversize = true;
      return false;
    }
    progress->body.append(chunk);
    return true;
  };

  auto [sender, receiver] = runtime::make_oneshot<TransferEnd>();
  // std::function needs a copyable callable, so the lambda holds the sender through a shared_ptr.
  auto reply = std::make_shared<runtime::OneShotSender<TransferEnd>>(std::move(sender));
  const std::uint64_t transfer = client->start(std::move(spec), [reply](TransferEnd end) { reply->send(end); });
  std::optional<TransferEnd> ended;
  std::exception_ptr dropped;
  try {
    ended = co_await receiver.receive();
  } catch (...) {
    dropped = std::current_exception();
  }
  // Any exception out of the wait, cancellation included, takes this path. abort() blocks until
  // `done` has run, so no callback of this transfer is still at work when the exception goes on.
  if (dropped) {
    client->abort(transfer);  // the connection is closed before the caller unwinds
    std::rethrow_exception(dropped);
  }
  // A missing answer must count as aborted, since a default TransferEnd has curl_code 0 and would
  // pass for success.
  const TransferEnd end = ended.value_or(TransferEnd{.aborted = true});

  // The two flags are tested before the transfer's end, because a callback that stops the transfer
  // also makes it end in an error. A 429 with "Retry-After: 30" thus becomes rate_limited with 30
  // seconds, not a connection failure.
  if (progress->status_refused) {
    const auto kind = kind_of_status(progress->status);
    log::warn(fmt::format(
        "PROVIDER_REQUEST_FAILED attempt={} phase=http_status category={} status={} elapsed_ms={} request_bytes={}",
        call.attempt, category_label(kind), progress->status, ms_between(call.start, Clock::now()),
        call.request_bytes));
    std::optional<std::uint64_t> retry_after;
    if (progress->retry_after) retry_after = retry_after_seconds(*progress->retry_after);
    co_return std::unexpected(
        SummaryFailure{retry_after, fmt::format("Provider returned HTTP {}", progress->status), kind});
  }
  if (progress->oversize) {
    co_return std::unexpected(
        SummaryFailure{std::nullopt, std::string(kTooLarge), SummaryFailureKind::invalid_response});
  }
  // An abort counts as a failure even with curl_code 0.
  if (end.curl_code != 0 || end.aborted) {
    co_return std::unexpected(
        classify_error(call, end, progress->headers_arrived ? "response_body" : "response_headers"));
  }

  const auto finished = Clock::now();
  log::info(fmt::format("PROVIDER_REQUEST_COMPLETED attempt={} elapsed_ms={} request_bytes={} response_bytes={}",
                        call.attempt, ms_between(call.start, finished), call.request_bytes, progress->body.size()));
  // Splits the total at the arrival of the headers: headers after 120 ms and an end after 200 ms
  // give wait_headers_ms=120 and read_body_ms=80.
  log::info(fmt::format(
      "PROVIDER_PHASE_TIMING attempt={} request={} stage={} wait_headers_ms={} read_body_ms={} response_bytes={}",
      call.attempt, call.request, call.stage, ms_between(call.start, progress->headers_at),
      ms_between(progress->headers_at, finished), progress->body.size()));
  // Parsing is timed on its own, so slow JSON does not show up as network time.
  const auto parse_start = Clock::now();
  auto parsed = json::parse(progress->body);
  log::info(fmt::format("PROVIDER_JSON_PARSED attempt={} request={} stage={} elapsed_ms={} valid={}", call.attempt,
                        call.request, call.stage, ms_between(parse_start, Clock::now()),
                        parsed ? "true" : "false"));
  // The caller gets a fixed message; the parser's own error is dropped.
  if (!parsed) {
    co_return std::unexpected(
        SummaryFailure{std::nullopt, std::string(kInvalidJson), SummaryFailureKind::invalid_response});
  }
  co_return std::move(*parsed);
}

}  // namespace tovu::integrations::services::http
