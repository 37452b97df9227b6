/*
 * Lets many tasks share one socket by keeping a table from request id to a one-shot sender. A
 * request takes a permit from its lane, enters its sender in the table, writes its frame and
 * waits; the reader coroutine takes the matching sender out and resolves it. Client, reader and
 * running requests all hold the same State, so it outlives the client object. Closing the writer
 * ends everything: the watcher cancels the read, and the reader's exit runs State::stop, which
 * fails whoever still waits.
 */
#include "control/shared_client.h"

#include <boost/asio/experimental/awaitable_operators.hpp>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>

#include "base/json/parse.h"
#include "base/runtime/oneshot.h"
#include "base/runtime/semaphore.h"
#include "base/runtime/timer.h"
#include "control/framed_writer.h"
#include "control/protocol.h"

namespace tovu::control {

namespace asio = boost::asio;

using Reply = Result<json::Value>;

struct SharedClient::State {
  SharedClientOptions options;
  std::shared_ptr<FramedWriter> writer;
  std::mutex pending_mutex;
  // Whoever removes an entry under the mutex owns its sender, so the reader, stop and PendingEntry
  // cannot settle the same request twice.
  std::map<std::uint64_t, runtime::OneShotSender<Reply>> pending;  // guarded by pending_mutex
  std::atomic<bool> open{true};
  std::atomic<std::uint64_t> next_id{2};
  runtime::Semaphore ordinary{6};
  runtime::Semaphore priority{2};

  // The reader's end: no request starts any more, every waiter learns it.
  void stop() {
    // Must come before the swap. A request tests this flag again under pending_mutex, so it either
    // gets in before the swap and is failed below, or locks after it and sees false.
    open.store(false, std::memory_order_release);
    writer->close();
    std::map<std::uint64_t, runtime::OneShotSender<Reply>> waiting;
    {
      std::lock_guard lock(pending_mutex);
      // Emptied under the lock but answered after it, because a woken request takes the same mutex
      // in ~PendingEntry.
      waiting.swap(pending);
    }
    for (auto& [id, slot] : waiting) slot.send(fail(std::string(kSharedClosed)));
  }
};

namespace {

// One waiting request's entry: taken out of the table however the request ends.
struct PendingEntry {
  SharedClient::State* state;
  std::uint64_t id;
  ~PendingEntry() {
    std::optional<runtime::OneShotSender<Reply>> gone;  // closed after the lock
    std::lock_guard lock(state->pending_mutex);
    auto found = state->pending.find(id);
    // Normal after an answer or a stop, which have already taken the entry. After a timeout or a
    // failed write it is still here and goes now.
    if (found == state->pending.end()) return;
    gone.emplace(std::move(found->second));
    state->pending.erase(found);
  }
};

asio::awaitable<void> read_answers(Stream& stream, std::shared_ptr<SharedClient::State> state) {
  // A guard rather than a call at the end, so that each co_return below, and an exception too,
  // fails the waiters.
  struct Stop {
    SharedClient::State* state;
    ~Stop() { state->stop(); }
  } stop{state.get()};
  ResponseDecoder decoder;
  for (;;) {
    auto frame = co_await read_frame(stream);
    if (!frame || !*frame) co_return;
    auto value = json::parse(**frame, kReadOptions);
    if (!value) co_return;
    auto step = decoder.accept(std::move(*value));
    if (!step) co_return;
    // An empty step means that the answer is still incomplete; the next frame continues it.
    if (!*step) continue;
    json::Value& answer = **step;
    const json::Value* tag = answer.find("jsonrpc");
    const json::Value* id = answer.find("id");
    // Such an answer cannot be matched to a waiter, so it ends the connection for all of them. An
    // id sent as the string "7" counts as malformed too.
    if (!answer.is_object() || !tag || !tag->as_string() || *tag->as_string() != "2.0" || !id || !id->as_u64()) {
      co_return;
    }
    std::optional<runtime::OneShotSender<Reply>> slot;
    {
      std::lock_guard lock(state->pending_mutex);
      auto found = state->pending.find(*id->as_u64());
      // An unknown id is no error: if request 7 timed out, its late answer finds no entry, is
      // dropped, and reading goes on.
      if (found != state->pending.end()) {
        slot.emplace(std::move(found->second));
        state->pending.erase(found);
      }
    }
    if (slot) slot->send(Reply(std::move(answer)));
  }
}

// Ends the read as soon as the writer closes (a failed write, or the last
// holder gone).
asio::awaitable<void> watch_writer(Stream& stream, std::shared_ptr<SharedClient::State> state) {
  for (;;) {
    // The version is read before the test, so a close that falls between the two makes the wait
    // return at once instead of being missed.
    const std::uint64_t seen = state->writer->closed().version();
    if (state->writer->is_closed()) break;
    co_await state->writer->closed().wait_changed(seen);
  }
  boost::system::error_code ignored;
  stream.cancel(ignored);
}

// Owns the stream for both children, which only borrow it, and ends when both have. If the read
// ends first, stop closes the writer and frees the watcher; if the writer closes first, the cancel
// frees the read.
asio::awaitable<void> reader(Stream stream, std::shared_ptr<SharedClient::State> state) {
  using namespace asio::experimental::awaitable_operators;
  co_await (read_answers(stream, state) && watch_writer(stream, state));
}

}  // namespace

bool priority_method(std::string_view method) {
  static constexpr std::string_view kPriority[] = {"set_muted",     "lock_history",      "service.stop",
                                                   "player_action", "gui.heartbeat",     "operations.cancel",
                                                   "stop_camera_preview"};
  for (std::string_view name : kPriority) {
    if (method == name) return true;
  }
  return false;
}

SharedClient::SharedClient(std::shared_ptr<State> state) : state_(std::move(state)) {}

// Running requests hold a shared_ptr to the client, so none is in flight here.
SharedClient::~SharedClient() { state_->writer->close(); }

bool SharedClient::is_open() const { return state_->open.load(std::memory_order_acquire); }

Result<std::shared_ptr<SharedClient>> SharedClient::from_client(runtime::Runtime& runtime, client::Client client,
                                                                SharedClientOptions options) {
  // The write half is a second descriptor of the same socket, so that the
  // reader and the writers never share one socket object.
  const int write_fd = ::dup(client.stream.native_handle());
  if (write_fd < 0) return fail(std::string(kSharedUnavailable), errno);
  Stream write_half(runtime.executor());
  boost::system::error_code assign_error;
  write_half.assign(asio::local::stream_protocol(), write_fd, assign_error);
  // Until assign succeeds the descriptor belongs to this function, hence the close here;
  // afterwards write_half owns it.
  if (assign_error) {
    ::close(write_fd);
    return fail(std::string(kSharedUnavailable), assign_error.value());
  }
  auto state = std::make_shared<State>();
  state->options = options;
  state->writer = std::make_shared<FramedWriter>(std::move(write_half), options.write_limit);
  // Spawned last, since the reader uses state->writer as soon as it runs.
  runtime.spawn(reader(std::move(client.stream), state), "control-shared-reader");
  return std::make_shared<SharedClient>(std::move(state));
}

asio::awaitable<Result<std::shared_ptr<SharedClient>>> SharedClient::connect(runtime::Runtime& runtime,
                                                                              std::filesystem::path data_dir,
                                                                              std::optional<std::string> client_kind,
                                                                              SharedClientOptions options) {
  auto connected = co_await client::connect(std::move(data_dir), std::move(client_kind));
  if (!connected) co_return fail(std::move(connected.error()));
  co_return from_client(runtime, std::move(*connected), options);
}

namespace {

asio::awaitable<Result<std::shared_ptr<app::gui_client::Connection>>> connect_shared(
    runtime::Runtime* runtime, std::filesystem::path data_dir, std::optional<std::string> client_kind,
    SharedClientOptions options) {
  auto connected = co_await SharedClient::connect(*runtime, std::move(data_dir), std::move(client_kind), options);
  if (!connected) co_return fail(std::move(connected.error()));
  co_return std::shared_ptr<app::gui_client::Connection>(std::move(*connected));
}

}  // namespace

app::gui_client::Connector shared_connector(runtime::Runtime& runtime, SharedClientOptions options) {
  // A plain lambda, not a coroutine: the directory and options are copied into connect_shared's
  // parameters before anything suspends. The runtime is held by pointer and must outlive the
  // connector.
  return [runtime = &runtime, options](const std::filesystem::path& data_dir, std::optional<std::string> kind) {
    return connect_shared(runtime, data_dir, std::move(kind), options);
  };
}

asio::awaitable<Result<json::Value>> SharedClient::request(std::string method, json::Value params,
                                                           std::optional<std::string> request_key,
                                                           std::optional<std::uint64_t> expected_revision) {
  // An awaitable starts only when awaited, so the caller must keep the client alive until then.
  auto self = shared_from_this();  // the connection stays while the request runs
  std::shared_ptr<State> state = state_;
  const runtime::Semaphore& lane = priority_method(method) ? state->priority : state->ordinary;
  // Held until this coroutine returns, answer included: with six ordinary requests open a seventh
  // waits here, while "service.stop" still finds its own lane. This wait is not counted in
  // answer_limit.
  auto permit = co_await lane.acquire();
  if (!permit || !is_open()) co_return fail(std::string(kSharedUnavailable));
  const std::uint64_t id = state->next_id.fetch_add(1, std::memory_order_relaxed);
  auto [slot, reply] = runtime::make_oneshot<Reply>();
  {
    std::lock_guard lock(state->pending_mutex);
    // The reader may have drained the table since the check above.
    if (!is_open()) co_return fail(std::string(kSharedUnavailable));
    state->pending.emplace(id, std::move(slot));
  }
  // From here each way out removes the id from the table.
  PendingEntry entry{state.get(), id};
  const json::Value frame =
      client::request_object(id, std::move(method), std::move(params), std::move(request_key), expected_revision);
  auto written = co_await state->writer->send(frame);
  if (!written) co_return fail(std::string(kSharedWriteFailed));
  // The clock starts after the write, which has its own limit.
  auto answered = co_await runtime::with_timeout(reply.receive(), state->options.answer_limit);
  if (!answered) co_return fail(std::string(kSharedTimedOut));
  // Three layers: no value is the timeout, an empty inner one a sender dropped unsent, and the
  // Reply itself may hold the failure sent by stop.
  if (!*answered) co_return fail(std::string(kSharedClosed));
  Reply answer = std::move(**answered);
  if (!answer) co_return fail(std::move(answer.error()));
  co_return client::answer_outcome(*answer, "Invalid control response");
}

}  // namespace tovu::control
