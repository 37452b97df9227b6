/*
 * Runs one request against the service: `watch` connects, unlocks the connection if a password was
 * given, and then makes a single call or enters one of three streams. A stream passes its records
 * to the line sink as they arrive and returns a short summary as its answer, which the caller
 * prints last. The streams work on the connection opened by `watch`; a preview adds a second one
 * for its frames and keeps heartbeats and the stop request on the first. A failed call or a failed
 * print ends the stream.
 */
#include "cli/watch.h"

#include <cstdio>
#include <utility>

#include "base/json/write.h"
#include "base/runtime/timer.h"
#include "control/client.h"

namespace tovu::cli {
namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;

namespace {

// The newline is part of the text handed over, so a sink receives complete lines. Its failure is
// passed on and ends the stream.
Result<void> print_line(const LineSink& lines, const json::Value& value) {
  return lines(json::write_compact(value) + "\n");
}

// Builds an object with one member: key "frames" and value 3 give {"frames":3}.
json::Value single(std::string_view key, json::Value value) {
  json::Value out = json::Value::object();
  out[key] = std::move(value);
  return out;
}

// Presents this console client as a visible, unfocused owner. The usage text ties preview to a
// live visible owner lease, so these values are sent before the start and again at intervals.
json::Value heartbeat_params() {
  json::Value params = json::Value::object();
  params["visible"] = true;
  params["focused"] = false;
  params["minimized"] = false;
  return params;
}

// Subscribing comes first, and its answer is printed as the first line, ahead of any event.
// Without a count the loop ends only through a failure.
asio::awaitable<Result<json::Value>> follow_events(control::client::Client& client, const WatchRequest& request,
                                                   const LineSink& lines) {
  auto watermark = co_await control::client::call(client, "events.subscribe", json::Value::object());
  if (!watermark) co_return fail(watermark.error());
  if (auto printed = print_line(lines, single("watermark", std::move(*watermark))); !printed) {
    co_return fail(printed.error());
  }
  // The count is compared after an event has been printed, so zero could not be honoured as "no
  // events" and is refused.
  if (request.count && *request.count == 0) co_return fail("Event count must be positive");
  std::uint64_t events = 0;
  for (;;) {
    // The loop has no delay of its own; its pace is set by how quickly this call answers.
    auto next = co_await control::client::call(client, "events.next", json::Value::object());
    if (!next) co_return fail(next.error());
    if (!next->is_object()) continue;
    // After an overflow the printed sequence would have a gap, so the stream fails instead of
    // continuing as if it were complete.
    if (const json::Value* resync = next->find("resync_required"); resync && *resync == json::Value(true)) {
      co_return fail("Event buffer overflowed; resubscribe and query current state");
    }
    const json::Value* event = next->find("event");
    // An answer without an event is skipped and does not count towards the limit.
    if (event == nullptr || event->is_null()) continue;
    if (auto printed = print_line(lines, *event); !printed) co_return fail(printed.error());
    ++events;
    // With a count of 2, the second event is printed first and then {"events":2} is returned.
    if (request.count && events >= *request.count) co_return single("events", events);
  }
}

// A missing state, or one that is not a string, counts as not terminal, so the operation continues
// to be polled.
bool terminal_state(const json::Value& record) {
  const json::Value* state = record.find("state");
  const std::string* text = state ? state->as_string() : nullptr;
  return text && (*text == "succeeded" || *text == "failed" || *text == "cancelled" || *text == "outcome_unknown");
}

// Polls one operation and prints a record only when it differs from the last one printed. Polls
// that return A, A, B give two lines and two observations, so a count limits changes seen and not
// polls made.
asio::awaitable<Result<json::Value>> follow_operation(control::client::Client& client, const WatchRequest& request,
                                                      const LineSink& lines, const WatchTiming& timing) {
  const json::Value* id_value = request.params.find("id");
  if (id_value == nullptr || !id_value->is_string()) co_return fail("Operation ID required");
  if (request.count && *request.count == 0) co_return fail("Observation count must be positive");
  const std::string id = *id_value->as_string();
  json::Value last;
  std::uint64_t observations = 0;
  for (;;) {
    auto record = co_await control::client::call(client, "operations.get", single("id", id));
    if (!record) co_return fail(record.error());
    if (record->is_null()) co_return fail("Operation not found");
    // The first record is printed whatever it holds; afterwards `last` is updated only together
    // with a printed line.
    if (observations == 0 || !(*record == last)) {
      if (auto printed = print_line(lines, *record); !printed) co_return fail(printed.error());
      last = *record;
      ++observations;
    }
    const bool terminal = terminal_state(*record);
    // Tested after printing, so the final record appears before the summary. In the summary,
    // `terminal` set to false shows that the count ended the watch while the operation was still
    // open.
    if (terminal || (request.count && observations >= *request.count)) {
      const json::Value* state = record->find("state");
      json::Value summary = json::Value::object();
      summary["observations"] = observations;
      summary["operation_id"] = id;
      summary["state"] = state ? *state : json::Value();
      summary["terminal"] = terminal;
      co_return summary;
    }
    co_await runtime::sleep_for(timing.operation_poll);
  }
}

// The frame loop of a started preview, on connection `frames`; every
// ending goes back to `watch_preview`, which stops the preview.
asio::awaitable<Result<json::Value>> read_frames(control::client::Client& owner, control::client::Client& frames,
                                                 const WatchRequest& request, const std::string& session_id,
                                                 const std::string& capability, const LineSink& lines,
                                                 const WatchTiming& timing) {
  // A steady clock keeps the intervals independent of changes to the system time. `watch_preview`
  // has already sent a heartbeat, so the next one is due a full interval from here.
  auto last_heartbeat = Clock::now();
  auto last_fresh = last_heartbeat;
  // The outer optional is empty until a frame with an image has been seen; the inner one is empty
  // when such a frame has no usable number. Frames numbered none, none, 5, 5, 6 therefore print
  // three lines: the first, the third and the fifth.
  std::optional<std::optional<std::uint64_t>> sequence;
  std::uint64_t printed_frames = 0;
  for (;;) {
    // Heartbeats share this loop with the frame calls, so a slow frame call delays the next one.
    // They go over the owner connection, not the one that carries frames.
    if (Clock::now() - last_heartbeat > timing.heartbeat) {
      auto beat = co_await control::client::call(owner, "gui.heartbeat", heartbeat_params());
      if (!beat) co_return fail(beat.error());
      last_heartbeat = Clock::now();
    }
    json::Value params = json::Value::object();
    params["session_id"] = session_id;
    params["capability"] = capability;
    auto frame = co_await control::client::call(frames, "preview.frame", std::move(params));
    if (!frame) co_return fail(frame.error());
    const json::Value* active = frame->find("active");
    const json::Value* error = frame->find("error");
    // A frame passes only if `active` is exactly true and `error` is absent or null; a missing
    // `active` counts as stopped.
    if (!frame->is_object() || !active || !(*active == json::Value(true)) || (error && !error->is_null())) {
      co_return fail("Preview stopped; inspect the device or owner session");
    }
    const json::Value* image = frame->find("image");
    if (image && image->is_string()) {
      const json::Value* number = frame->find("sequence");
      std::optional<std::uint64_t> current = number ? number->as_u64() : std::nullopt;
      // The same number as before means the same frame: it is neither printed nor counted, and it
      // does not renew `last_fresh`.
      if (!sequence || *sequence != current) {
        sequence = current;
        last_fresh = Clock::now();
        if (auto printed = print_line(lines, *frame); !printed) co_return fail(printed.error());
        ++printed_frames;
        if (request.count && printed_frames >= *request.count) co_return single("frames", printed_frames);
      }
    }
    // Covers answers without an image as well as endless repeats, since both leave `last_fresh`
    // unchanged.
    if (Clock::now() - last_fresh > timing.stale_frames) co_return fail("Preview did not produce fresh frames");
    co_await runtime::sleep_for(timing.frame_poll);
  }
}

asio::awaitable<Result<json::Value>> watch_preview(control::client::Client& owner, const WatchRequest& request,
                                                   const LineSink& lines, const WatchTiming& timing) {
  // Refused before anything is started, so there is no preview to stop on this path.
  if (request.count && *request.count == 0) co_return fail("Frame count must be positive");
  auto beat = co_await control::client::call(owner, "gui.heartbeat", heartbeat_params());
  if (!beat) co_return fail(beat.error());
  auto started = co_await control::client::call(owner, "preview.start", json::Value::object());
  if (!started) co_return fail(started.error());
  const json::Value* session = started->find("session");
  const json::Value* session_id = session && session->is_object() ? session->find("session_id") : nullptr;
  if (session_id == nullptr || !session_id->is_string()) co_return fail("Preview returned no session");
  const json::Value* capability = started->find("capability");
  if (capability == nullptr || !capability->is_string()) co_return fail("Preview returned no capability");
  const std::string id = *session_id->as_string();
  const std::string token = *capability->as_string();

  // From here to the stop request nothing returns early: each failure is stored in `ending`,
  // because a direct return would leave the preview running.
  Result<json::Value> ending;
  auto frames = co_await control::client::connect(request.data_dir);
  if (!frames) {
    // `session` points into `started`, which therefore has to stay alive and unmodified up to this
    // point.
    ending = fail(frames.error());
  } else if (auto printed = print_line(lines, single("preview", *session)); !printed) {
    ending = fail(printed.error());
  } else {
    ending = co_await read_frames(owner, *frames, request, id, token, lines, timing);
  }
  // The frame connection is closed before the stop is sent; an error while closing is dropped so
  // that it cannot replace `ending`.
  if (frames) {
    boost::system::error_code ignored;
    frames->stream.close(ignored);
  }
  // Sent after success and failure alike. Its own result is discarded, so the caller learns how
  // the watching ended and not how the stop went.
  auto stopped = co_await control::client::call(owner, "stop_camera_preview", single("session_id", id));
  (void)stopped;
  co_return ending;
}

}  // namespace

// Flushing each time lets a reader on a pipe see stream lines as they are produced, and brings out
// write errors that buffering would otherwise hide.
Result<void> write_stdout(std::string_view line) {
  if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() || std::fflush(stdout) != 0) {
    return fail("Cannot write output");
  }
  return {};
}

// Has to name the same methods that `watch` dispatches on. A name added here alone would be sent
// as an ordinary call and merely printed in the compact form.
bool is_stream(std::string_view method) {
  return method == "events.watch" || method == "operations.follow" || method == "preview.watch";
}

asio::awaitable<Result<json::Value>> watch(WatchRequest request, LineSink lines, WatchTiming timing) {
  auto client = co_await control::client::connect(request.data_dir);
  if (!client) co_return fail(client.error());
  // The unlock must come before the method and on the same connection. If it fails, the method is
  // not sent; the second connection of a preview is not unlocked.
  if (request.password) {
    auto unlocked = co_await control::client::call(*client, "unlock_history", single("password", *request.password));
    if (!unlocked) co_return fail(unlocked.error());
  }
  if (request.method == "events.watch") co_return co_await follow_events(*client, request, lines);
  if (request.method == "preview.watch") co_return co_await watch_preview(*client, request, lines, timing);
  if (request.method == "operations.follow") co_return co_await follow_operation(*client, request, lines, timing);
  // Only this ordinary call carries the request key and the expected revision; the streams above
  // ignore both, just as this call ignores `count`.
  co_return co_await control::client::call(*client, request.method, std::move(request.params),
                                           std::move(request.request_key), request.expected_revision);
}

}  // namespace tovu::cli
