// The request path of GuiClient: subscription wait, connection, expected
// revision, read or write, request key, wire name, send, key bookkeeping,
// operation envelope and the camera preview.
#include <algorithm>

#include "app/gui_client/gui_client.h"
#include "base/uuid.h"
#include "domain/operation.h"

namespace tovu::app::gui_client {

namespace asio = boost::asio;

namespace {

bool is_settings_write(std::string_view method) {
  return method == "update_settings" || method == "adopt_legacy_theme" || method == "clear_environment_override";
}

// Only `request` asks this: a method that counts as a read goes out without a key, and that
// includes the six listed names.
bool is_read(std::string_view method) {
  static constexpr std::string_view kReads[] = {"lock_history",    "unlock_history",       "unlock_history_face",
                                                "automations.run", "start_camera_preview", "stop_camera_preview"};
  if (method.starts_with("get_") || method.starts_with("messages.")) return true;
  return std::ranges::find(kReads, method) != std::end(kReads);
}

// A failure after which the write may or may not have happened.
bool outcome_unknown(std::string_view text) {
  // Told by the start of the text alone, so rewording these messages changes which writes keep
  // their key. "Service connection lost" keeps it, "revision conflict" releases it.
  return text.starts_with("Service connection") || text.starts_with("Control response") ||
         text.starts_with("outcome_unknown");
}

// `revision` of the object under `key` of the parameters, when it is a
// non-negative integer.
std::optional<std::uint64_t> revision_in(const json::Value& params, std::string_view key) {
  const json::Value* record = params.find(key);
  if (!record) return std::nullopt;
  const json::Value* revision = record->find("revision");
  if (!revision) return std::nullopt;
  return revision->as_u64();
}

// Applied only when sending: the revision choice, the fingerprint and the follow-up steps in
// `request` all go by the unrenamed method.
std::string wire_name(const std::string& method) {
  if (method == "get_snapshot") return "workspace.get";
  if (method == "start_camera_preview") return "preview.start";
  return method;
}

std::string text_or_unknown(const json::Value* value) {
  return value && value->as_string() ? *value->as_string() : std::string("unknown");
}

json::Value session_params(const std::string& session_id) {
  json::Object params;
  params.emplace("session_id", session_id);
  return json::Value(std::move(params));
}

constexpr std::string_view kPreviewUnavailable = "Preview session is unavailable";
constexpr std::string_view kPreviewHidden = "Preview window is hidden";
constexpr std::string_view kPreviewChanged = "Preview authority changed during capture";

}  // namespace

// The steps build on each other: the revision goes into the fingerprint, the fingerprint finds the
// key, and the key is released before a failure returns.
asio::awaitable<Result<json::Value>> GuiClient::request(std::string method, json::Value params,
                                                        std::optional<std::uint64_t> expected_revision) {
  // 1. The snapshot waits for the change-event subscription.
  if (method == "get_snapshot") {
    const bool ready = co_await wait_for_subscription();
    if (!ready) co_return fail(std::string(kSubscriptionUnavailable));
  }
  // 2. The gui connection.
  auto connected = co_await connected_client();
  if (!connected) co_return fail(std::move(connected.error()));
  std::shared_ptr<Connection> gui = std::move(*connected);
  // 3. An owed hidden-window heartbeat goes before the snapshot.
  if (method == "get_snapshot") {
    auto flushed = co_await flush_hidden_heartbeat(*gui);
    if (!flushed) co_return fail(std::move(flushed.error()));
  }
  // 4. The expected revision.
  if (method == "get_camera_frame") co_return co_await preview_frame(gui, params);
  std::optional<std::uint64_t> revision = expected_revision;
  if (is_settings_write(method)) {
    // A revision given by the caller wins over the cached one. With neither, nothing is sent.
    if (!revision) revision = cached_settings_revision();
    if (!revision) co_return fail("Reload settings before saving");
  } else if (!revision && method == "mail_setup") {
    const json::Value* save = params.find("save");
    if (save && save->as_bool() == true) revision = revision_in(params, "draft");
  } else if (!revision && method == "save_automation") {
    // A rule holding "revision": 7 yields 7; with a missing or negative one the save goes out
    // without a revision.
    revision = revision_in(params, "rule");
  } else if (!revision && method == "save_source") {
    revision = revision_in(params, "source");
  }
  // 5.-6. A write carries the key of its operation until its outcome is known.
  const bool write = !is_read(method);
  std::string fingerprint;
  std::optional<std::string> key;
  if (write) {
    const json::Value revision_value = revision ? json::Value(*revision) : json::Value();
    // The revision is part of the fingerprint, null when there is none: the same save at revisions
    // 7 and 8 is two operations with two keys, while an unchanged retry finds its first key again.
    fingerprint = domain::operation::fingerprint(method, json::Value::array({params, revision_value}));
    // Lookup and insertion share one lock, so two equal writes running at once get the same key.
    std::lock_guard lock(keys_mutex_);
    auto found = request_keys_.find(fingerprint);
    if (found != request_keys_.end()) {
      key = found->second;
    } else {
      auto drawn = uuid::generate_v4_hyphenated();
      if (!drawn) co_return fail(std::move(drawn.error()));
      key = *drawn;
      request_keys_.emplace(fingerprint, *drawn);
    }
  }
  // 7.-8. Sent under its wire name.
  std::string wire = wire_name(method);
  auto answer = co_await gui->request(std::move(wire), params, key, revision);
  // 9. Key bookkeeping.
  if (write && (answer || !outcome_unknown(answer.error().message))) {
    std::lock_guard lock(keys_mutex_);
    // Reached on success or a definite refusal, so the same write asked again later is a new
    // operation with a new key. After an unknown outcome the entry stays and a retry repeats the
    // old key.
    request_keys_.erase(fingerprint);
  }
  // 10. A lock or a preview stop ends the preview whatever the outcome.
  if (method == "lock_history" || method == "stop_camera_preview") clear_preview();
  // 11. Failures end here.
  if (!answer) co_return fail(std::move(answer.error()));
  json::Value value = std::move(*answer);
  // 12. The operation envelope.
  if (value.is_object()) {
    if (const json::Value* operation = value.find("operation")) {
      json::Value* inner = value.find("value");
      if (!inner) {
        // An operation with id "a1" and state "done" but no value gives "Operation a1 is done;
        // ...". The key is already released here, because an answer did arrive.
        co_return fail("Operation " + text_or_unknown(operation->find("id")) + " is " +
                       text_or_unknown(operation->find("state")) +
                       "; its one-time response is unavailable. Refresh state before requesting a new action.");
      }
      // Moved to a local first, since `inner` points into `value` and assigning straight from it
      // would overwrite the object that holds it.
      json::Value unwrapped = std::move(*inner);
      value = std::move(unwrapped);
    }
  }
  // 13. The preview starts on a connection of its own.
  if (method == "start_camera_preview") co_return co_await start_preview(gui, std::move(value));
  // 14. After a success.
  if (method == "configure_history_password") clear_preview();
  if (method == "get_snapshot") {
    const json::Value* settings_revision = value.find("settings_revision");
    // A snapshot without a usable revision passes on nullopt, so an older revision is not taken
    // for the one of this snapshot.
    set_settings_revision(settings_revision ? settings_revision->as_u64() : std::nullopt);
  }
  if ((method == "update_settings" || method == "adopt_legacy_theme") && revision) {
    std::lock_guard lock(revision_mutex_);
    // The revision this write carried is spent. The comparison protects a newer one: if the write
    // carried 7 and a snapshot has stored 8 meanwhile, the 8 stays.
    if (settings_revision_ == revision) settings_revision_.reset();
  }
  co_return value;
}

// Goes straight to the connection, not through `GuiClient::request`, so no key is drawn and the
// stored preview is left alone.
asio::awaitable<void> GuiClient::stop_preview_quietly(const std::shared_ptr<Connection>& gui,
                                                      std::string session_id) {
  auto stopped = co_await gui->request("stop_camera_preview", session_params(session_id));
  (void)stopped;  // the service ends an orphaned preview on its own
}

asio::awaitable<Result<json::Value>> GuiClient::start_preview(const std::shared_ptr<Connection>& gui,
                                                              json::Value answer) {
  const json::Value* session = answer.find("session");
  const json::Value* id = session ? session->find("session_id") : nullptr;
  if (!id || !id->as_string()) co_return fail("Preview startup returned no session");
  const json::Value* capability = answer.find("capability");
  if (!capability || !capability->as_string()) co_return fail("Preview startup returned no capability");
  const std::string session_id = *id->as_string();
  std::optional<std::string> no_kind;
  auto opened = co_await options_.connect(data_dir_, std::move(no_kind));
  if (!opened) {
    co_await stop_preview_quietly(gui, session_id);
    co_return fail(std::move(opened.error()));
  }
  // Connecting suspends the coroutine and the window may have been hidden meanwhile. The new
  // connection is let go first, then the session is stopped.
  if (!window_shown()) {
    opened->reset();
    co_await stop_preview_quietly(gui, session_id);
    co_return fail(std::string(kPreviewHidden));
  }
  {
    std::optional<PreviewSession> replaced;  // closes after the lock
    std::lock_guard lock(preview_mutex_);
    replaced = std::move(preview_);
    preview_ = PreviewSession{.session_id = session_id,
                              .capability = *capability->as_string(),
                              .owner = gui,
                              .connection = std::move(*opened)};
  }
  // Only the session object is returned; the capability stays in `preview_`, where `preview_frame`
  // picks it up.
  json::Value value = *session;
  co_return value;
}

// Works on a copy of the preview, because `preview_mutex_` must not be held across the wait: the
// coroutine may resume on another thread than the one that locked it.
asio::awaitable<Result<json::Value>> GuiClient::preview_frame(const std::shared_ptr<Connection>& gui,
                                                              const json::Value& params) {
  std::optional<PreviewSession> copy;
  {
    std::lock_guard lock(preview_mutex_);
    const json::Value* id = params.find("session_id");
    // The owner test ties the preview to the gui connection that started it: after a reconnect
    // `gui` is another object and the frame is refused even if the session id matches.
    if (preview_ && preview_->owner == gui && id && id->as_string() && *id->as_string() == preview_->session_id) {
      copy = preview_;
    }
  }
  if (!copy) co_return fail(std::string(kPreviewUnavailable));
  if (!window_shown()) co_return fail(std::string(kPreviewHidden));
  json::Object frame_params;
  frame_params.emplace("capability", copy->capability);
  frame_params.emplace("session_id", copy->session_id);
  const json::Value sent = json::Value(std::move(frame_params));
  // The copied pointer keeps this connection alive if the preview is cleared or replaced during
  // the wait.
  auto frame = co_await copy->connection->request("preview.frame", sent);
  if (!frame) {
    std::optional<PreviewSession> gone;
    std::lock_guard lock(preview_mutex_);
    // A failed frame ends the preview it was asked from, not a newer one stored meanwhile.
    if (preview_ && preview_->session_id == copy->session_id) {
      gone = std::move(preview_);
      preview_.reset();
    }
  }
  // A frame that did arrive is still discarded when the window was hidden, or the preview cleared
  // or replaced, during the capture.
  bool still = false;
  if (window_shown()) {
    std::lock_guard lock(preview_mutex_);
    still = preview_ && preview_->session_id == copy->session_id && preview_->owner == copy->owner;
  }
  if (!frame || !still) co_return fail(std::string(kPreviewChanged));
  co_return std::move(*frame);
}

}  // namespace tovu::app::gui_client
