#include "app/gui_client/gui_client.h"

#include "base/runtime/timer.h"

namespace tovu::app::gui_client {

namespace asio = boost::asio;

namespace {

json::Value heartbeat_params(WindowState state) {
  json::Object params;
  params.emplace("focused", state.focused);
  params.emplace("minimized", state.minimized);
  params.emplace("visible", state.visible);
  return json::Value(std::move(params));
}

json::Value flag(std::string_view key) {
  json::Object payload;
  payload.emplace(std::string(key), true);
  return json::Value(std::move(payload));
}

// A non-negative integer `seq`, else 0.
std::uint64_t sequence_of(const json::Value& value) {
  const json::Value* seq = value.find("seq");
  return seq && seq->as_u64() ? *seq->as_u64() : 0;
}

}  // namespace

std::shared_ptr<GuiClient> GuiClient::create(runtime::Runtime& runtime, std::filesystem::path data_dir,
                                             Options options) {
  return std::make_shared<GuiClient>(runtime, std::move(data_dir), std::move(options));
}

GuiClient::GuiClient(runtime::Runtime& runtime, std::filesystem::path data_dir, Options options)
    : runtime_(runtime), data_dir_(std::move(data_dir)), options_(std::move(options)) {}

GuiClient::~GuiClient() = default;

void GuiClient::start(std::shared_ptr<Shell> shell) {
  std::lock_guard lock(tasks_mutex_);
  tasks_.push_back(runtime_.spawn(heartbeat_loop(shell), "gui-heartbeat"));
  tasks_.push_back(runtime_.spawn(event_loop(shell), "gui-events"));
}

void GuiClient::stop() {
  std::vector<runtime::TaskHandle> tasks;
  {
    std::lock_guard lock(tasks_mutex_);
    tasks.swap(tasks_);
  }
  for (const auto& task : tasks) task.abort();
  for (const auto& task : tasks) task.join_blocking();
}

WindowState GuiClient::window() const {
  std::lock_guard lock(window_mutex_);
  return window_;
}

bool GuiClient::window_shown() const { return window().shown(); }

bool GuiClient::observe_window(WindowState state, Shell* shell) {
  bool changed = false;
  bool was_shown = false;
  {
    std::lock_guard lock(window_mutex_);
    changed = !(state == window_);
    was_shown = window_.shown();
    if (was_shown && !state.shown()) hidden_pending_.store(true, std::memory_order_release);
    window_ = state;
  }
  if (shell && state.shown() != was_shown) {
    json::Object payload;
    payload.emplace("window_visible", state.shown());
    shell->emit("tovu:changed", json::Value(std::move(payload)));
  }
  if (!state.shown()) clear_preview();
  return changed;
}

void GuiClient::clear_preview() {
  std::optional<PreviewSession> gone;  // its connection closes after the lock
  std::lock_guard lock(preview_mutex_);
  gone = std::move(preview_);
  preview_.reset();
}

bool GuiClient::has_preview() const {
  std::lock_guard lock(preview_mutex_);
  return preview_.has_value();
}

std::optional<std::uint64_t> GuiClient::cached_settings_revision() const {
  std::lock_guard lock(revision_mutex_);
  return settings_revision_;
}

void GuiClient::set_settings_revision(std::optional<std::uint64_t> revision) {
  std::lock_guard lock(revision_mutex_);
  settings_revision_ = revision;
}

asio::awaitable<Result<json::Value>> GuiClient::send_heartbeat(Connection& connection, WindowState state) {
  co_return co_await connection.request("gui.heartbeat", heartbeat_params(state));
}

asio::awaitable<Result<std::shared_ptr<Connection>>> GuiClient::connected_client() {
  auto held = co_await connection_lock_.lock();
  if (connection_ && connection_->is_open()) co_return connection_;
  clear_preview();
  std::optional<std::string> kind = "gui";
  auto made = co_await options_.connect(data_dir_, std::move(kind));
  if (!made) co_return fail(std::move(made.error()));
  set_settings_revision(std::nullopt);
  std::shared_ptr<Connection> fresh = std::move(*made);
  auto first = co_await send_heartbeat(*fresh, window());
  if (!first) co_return fail(std::move(first.error()));
  connection_ = fresh;
  co_return fresh;
}

asio::awaitable<Result<void>> GuiClient::flush_hidden_heartbeat(Connection& connection) {
  auto held = co_await heartbeat_lock_.lock();
  while (hidden_pending_.exchange(false, std::memory_order_acq_rel)) {
    const WindowState hidden{.visible = false, .focused = false, .minimized = true};
    auto sent = co_await send_heartbeat(connection, hidden);
    if (!sent) {
      hidden_pending_.store(true, std::memory_order_release);
      co_return fail(std::move(sent.error()));
    }
  }
  co_return Result<void>{};
}

asio::awaitable<Result<void>> GuiClient::heartbeat() {
  auto connection = co_await connected_client();
  if (!connection) co_return fail(std::move(connection.error()));
  auto flushed = co_await flush_hidden_heartbeat(**connection);
  if (!flushed) co_return fail(std::move(flushed.error()));
  auto sent = co_await send_heartbeat(**connection, window());
  if (!sent) co_return fail(std::move(sent.error()));
  co_return Result<void>{};
}

asio::awaitable<Result<void>> GuiClient::ensure_service() {
  auto connection = co_await connected_client();
  if (!connection) co_return fail(std::move(connection.error()));
  auto settings = co_await (*connection)->request("settings.get", json::Value::object());
  if (!settings) co_return fail(std::move(settings.error()));
  co_return Result<void>{};
}

asio::awaitable<void> GuiClient::heartbeat_loop(std::shared_ptr<Shell> shell) {
  for (;;) {
    if (auto state = shell->window_state()) observe_window(*state, shell.get());
    auto sent = co_await heartbeat();
    (void)sent;  // the next cycle tries again
    co_await runtime::sleep_for(options_.heartbeat_interval);
  }
}

// Follows the change events on a connection of its own until something
// goes wrong; ends the task on "app.quit".
asio::awaitable<Result<void>> GuiClient::follow_events(Shell& shell) {
  std::optional<std::string> no_kind;
  auto made = co_await options_.connect(data_dir_, std::move(no_kind));
  if (!made) co_return fail(std::move(made.error()));
  std::shared_ptr<Connection> events = std::move(*made);
  auto subscription = co_await events->request("events.subscribe", json::Value::object());
  if (!subscription) co_return fail(std::move(subscription.error()));
  const json::Value* boot = subscription->find("boot_id");
  const json::Value boot_id = boot ? *boot : json::Value();
  std::uint64_t seq = sequence_of(*subscription);
  subscribed_.store(true, std::memory_order_release);
  subscription_ready_.notify();
  shell.emit("tovu:changed", flag("resync_required"));
  for (;;) {
    auto next = co_await events->request("events.next", json::Value::object());
    if (!next) co_return fail(std::move(next.error()));
    const json::Value* resync = next->find("resync_required");
    if (resync && resync->as_bool() == true) co_return fail("resync required");
    json::Value* event = next->find("event");
    if (!event || event->is_null()) continue;
    const json::Value* event_boot = event->find("boot_id");
    const bool same_boot = event_boot ? *event_boot == boot_id : boot_id.is_null();
    if (!same_boot || sequence_of(*event) != seq + 1) co_return fail("out of order");
    const json::Value* resource = event->find("resource");
    if (resource && resource->as_string() && *resource->as_string() == "app.quit") {
      exit_allowed_.store(true, std::memory_order_release);
      shell.request_exit(0);
      co_return Result<void>{};
    }
    seq = sequence_of(*event);
    shell.emit("tovu:changed", std::move(*event));
  }
}

asio::awaitable<void> GuiClient::event_loop(std::shared_ptr<Shell> shell) {
  for (;;) {
    auto followed = co_await follow_events(*shell);
    if (followed) co_return;  // the service is quitting
    subscribed_.store(false, std::memory_order_release);
    shell->emit("tovu:changed", flag("connection_lost"));
    co_await runtime::sleep_for(options_.reconnect_pause);
  }
}

asio::awaitable<bool> GuiClient::wait_for_subscription() {
  if (subscribed()) co_return true;
  const std::uint64_t seen = subscription_ready_.version();
  if (subscribed()) co_return true;
  (void)co_await runtime::with_timeout(subscription_ready_.wait_changed(seen), options_.subscription_wait);
  co_return subscribed();
}

}  // namespace tovu::app::gui_client
