/*
 * Runs HTTP transfers on one background thread per client, which drives the libcurl multi handle
 * and calls the callbacks. start and abort put a transfer or an id in a queue under commands_mutex
 * and wake the loop in run, which attaches, drops, drives and ends transfers. finish reports the
 * end through `done` and then removes the id from `running`, the set on which abort waits.
 * build_client makes a separate client, while client shares one across the process.
 */
#include "integrations/services/http/client.h"

#include <curl/curl.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>


namespace tovu::integrations::services::http {

namespace {

// libcurl's process-wide set-up, once, before the first handle.
bool curl_ready() {
  // A static local is initialised once even if several threads arrive together, and a failed
  // set-up is remembered too.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

// Holds data that libcurl points into while the request runs. It lives behind a unique_ptr, so its
// address stays the same while ownership moves from the start queue to `active` and on to finish.
struct Transfer {
  std::uint64_t id = 0;
  TransferSpec spec;
  std::function<void(TransferEnd)> done;
  CURL* easy = nullptr;
  curl_slist* header_list = nullptr;
  bool in_final_block = true;  // header lines belong to a final (non-1xx) response
  bool stopped_by_callback = false;
  char error_text[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    // The order matters: libcurl does not copy the header list, so the handle that uses it goes
    // first.
    if (easy) curl_easy_cleanup(easy);
    if (header_list) curl_slist_free_all(header_list);
  }
};

long status_of(CURL* easy) {
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

std::size_t on_header_line(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  std::string_view line(data, length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    // A status line starts a block; 1xx blocks are interim and skipped.
    const auto space = line.find(' ');
    // For "HTTP/1.1 103 Early Hints" the character after the first blank is 1, so the block is
    // skipped; "HTTP/2 200" gives 2 and its headers are passed on.
    transfer.in_final_block = !(space != std::string_view::npos && space + 1 < line.size() &&
                                line[space + 1] == '1');
    return length;
  }
  if (!transfer.in_final_block) return length;
  if (line.empty()) {
    curl_off_t announced = -1;
    curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (transfer.spec.on_headers_done &&
        !transfer.spec.on_headers_done(status_of(transfer.easy), static_cast<std::int64_t>(announced))) {
      transfer.stopped_by_callback = true;
      return 0;
    }
    return length;
  }
  if (transfer.spec.on_header && !transfer.spec.on_header(line)) {
    transfer.stopped_by_callback = true;
    return 0;
  }
  return length;
}

std::size_t on_body_chunk(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  if (transfer.spec.on_body && !transfer.spec.on_body(std::string_view(data, length))) {
    transfer.stopped_by_callback = true;
    return CURL_WRITEFUNC_ERROR;
  }
  return length;
}

bool is_connect_error(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Two locks with one order: start takes ended_mutex while holding commands_mutex, so code that
// needs both must do the same. Callbacks run with neither held.
struct Client::Impl {
  ClientOptions options;
  CURLM* multi = nullptr;

  std::mutex commands_mutex;
  std::deque<std::unique_ptr<Transfer>> started;  // GUARDED_BY(commands_mutex)
  std::deque<std::uint64_t> aborted;              // GUARDED_BY(commands_mutex)
  bool stopping = false;                          // GUARDED_BY(commands_mutex)
  std::uint64_t last_id = 0;                      // GUARDED_BY(commands_mutex)
  // Transfers that have ended (or were never known), by id; abort() waits here.
  std::mutex ended_mutex;
  std::condition_variable ended_changed;
  std::set<std::uint64_t> running;  // GUARDED_BY(ended_mutex): ids started and not ended
  std::thread thread;

  // Only the transfer thread touches these.
  std::map<CURL*, std::unique_ptr<Transfer>> active;

  // The thread uses `multi`, so it is woken and joined before the handle is freed. The checks
  // cover an Impl given up half built, when curl_multi_init or the thread failed.
  ~Impl() {
    {
      std::lock_guard lock(commands_mutex);
      stopping = true;
    }
    if (multi) curl_multi_wakeup(multi);
    if (thread.joinable()) thread.join();
    if (multi) curl_multi_cleanup(multi);
  }

  // The id leaves `running` only after `done` has returned, so that abort cannot return while a
  // callback of that transfer is still to come. `done` is moved out first because the transfer is
  // destroyed before the call.
  void finish(std::unique_ptr<Transfer> transfer, TransferEnd end) {
    if (transfer->easy) curl_multi_remove_handle(multi, transfer->easy);
    const auto id = transfer->id;
    auto done = std::move(transfer->done);
    transfer.reset();  // the connection is gone or back in the pool
    if (done) done(end);
    {
      std::lock_guard lock(ended_mutex);
      running.erase(id);
    }
    ended_changed.notify_all();
  }

  bool attach(std::unique_ptr<Transfer>& transfer) {
    CURL* easy = curl_easy_init();
    if (!easy) return false;
    transfer->easy = easy;
    for (const auto& header : transfer->spec.headers) {
      transfer->header_list = curl_slist_append(transfer->header_list, header.c_str());
    }
    const auto& timing = options.timing;
    curl_easy_setopt(easy, CURLOPT_URL, transfer->spec.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timing.connect.count()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timing.total.count()));
    curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN, static_cast<long>(timing.idle.count()));
    if (transfer->spec.get) {
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      // libcurl keeps this pointer without copying the body, so spec.body must stay unchanged
      // until the transfer ends.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->spec.body.data());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->spec.body.size()));
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->header_list);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header_line);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body_chunk);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error_text);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    if (!options.ca_pem.empty()) {
      curl_blob blob{const_cast<char*>(options.ca_pem.data()), options.ca_pem.size(), CURL_BLOB_NOCOPY};
      curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
    }
    return curl_multi_add_handle(multi, easy) == CURLM_OK;
  }

  void run() {
    for (;;) {
      std::deque<std::unique_ptr<Transfer>> new_transfers;
      std::deque<std::uint64_t> dropped;
      bool stop = false;
      {
        std::lock_guard lock(commands_mutex);
        new_transfers.swap(started);
        dropped.swap(aborted);
        stop = stopping;
      }
      // New transfers come before dropped ids, because one started and aborted within the same
      // turn is in both queues and must be in `active` to be found. An id that has already ended
      // matches nothing below.
      for (auto& transfer : new_transfers) {
        if (!attach(transfer)) {
          finish(std::move(transfer), TransferEnd{.curl_code = CURLE_FAILED_INIT});
          continue;
        }
        CURL* easy = transfer->easy;
        active.emplace(easy, std::move(transfer));
      }
      for (const auto id : dropped) {
        for (auto it = active.begin(); it != active.end(); ++it) {
          if (it->second->id == id) {
            auto transfer = std::move(it->second);
            active.erase(it);
            finish(std::move(transfer), TransferEnd{.curl_code = CURLE_ABORTED_BY_CALLBACK, .aborted = true});
            break;
          }
        }
      }
      if (stop) {
        while (!active.empty()) {
          auto transfer = std::move(active.begin()->second);
          active.erase(active.begin());
          finish(std::move(transfer), TransferEnd{.curl_code = CURLE_ABORTED_BY_CALLBACK, .aborted = true});
        }
        return;
      }
      int still_running = 0;
      curl_multi_perform(multi, &still_running);
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        auto it = active.find(message->easy_handle);
        if (it == active.end()) continue;
        auto transfer = std::move(it->second);
        active.erase(it);
        const CURLcode code = message->data.result;
        curl_off_t connected_at = 0;
        curl_easy_getinfo(transfer->easy, CURLINFO_APPCONNECT_TIME_T, &connected_at);
        curl_off_t tcp_at = 0;
        curl_easy_getinfo(transfer->easy, CURLINFO_CONNECT_TIME_T, &tcp_at);
        const bool secure = transfer->spec.url.starts_with("https:");
        // Tells a timeout while connecting from one while waiting for the answer. If a new https
        // connection times out during the TLS handshake, tcp_at is positive but connected_at is 0,
        // so connect_failed is set along with timed_out; plain http with the same tcp_at counts as
        // connected.
        const bool connected = secure ? connected_at > 0 : tcp_at > 0;
        TransferEnd end;
        end.curl_code = code;
        end.timed_out = code == CURLE_OPERATION_TIMEDOUT;
        end.connect_failed = is_connect_error(code) || (end.timed_out && !connected);
        finish(std::move(transfer), end);
      }
      // Sleeps until a socket is ready, a libcurl timer is due or a second has passed. A wakeup
      // sent before the call is kept and ends it at once, so queued work need not wait.
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
  }
};

Client::Client(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Client::~Client() = default;

const Timing& Client::timing() const { return impl_->options.timing; }

std::uint64_t Client::start(TransferSpec spec, std::function<void(TransferEnd)> done) {
  auto transfer = std::make_unique<Transfer>();
  transfer->spec = std::move(spec);
  transfer->done = std::move(done);
  std::uint64_t id = 0;
  {
    std::lock_guard lock(impl_->commands_mutex);
    id = ++impl_->last_id;
    transfer->id = id;
    {
      // The id enters `running` before the thread can take the transfer; the other way round, a
      // quick end could erase it too early and leave it in the set, with abort waiting forever.
      std::lock_guard ended(impl_->ended_mutex);
      impl_->running.insert(id);
    }
    impl_->started.push_back(std::move(transfer));
  }
  curl_multi_wakeup(impl_->multi);
  return id;
}

// Blocks until the transfer has ended and its `done` has returned, whichever way it ended. Must
// not be called from a callback, which runs on the very thread it waits for. Ended and unknown ids
// return at once.
void Client::abort(std::uint64_t transfer) {
  {
    std::lock_guard lock(impl_->ended_mutex);
    if (!impl_->running.contains(transfer)) return;
  }
  {
    std::lock_guard lock(impl_->commands_mutex);
    impl_->aborted.push_back(transfer);
  }
  curl_multi_wakeup(impl_->multi);
  std::unique_lock lock(impl_->ended_mutex);
  impl_->ended_changed.wait(lock, [&] { return !impl_->running.contains(transfer); });
}

Result<ClientHandle> build_client(ClientOptions options) {
  if (!curl_ready()) return fail(std::string(kClientUnavailable));
  auto impl = std::make_unique<Client::Impl>();
  impl->options = std::move(options);
  impl->multi = curl_multi_init();
  if (!impl->multi) return fail(std::string(kClientUnavailable));
  try {
    // The raw pointer stays valid as the unique_ptr moves into the Client. `options` and `multi`
    // must be set before this line, since run uses them without a lock.
    impl->thread = std::thread([raw = impl.get()] { raw->run(); });
  } catch (const std::system_error&) {
    return fail(std::string(kClientUnavailable));
  }
  return std::make_shared<Client>(std::move(impl));
}

Result<ClientHandle> client() {
  // A failed build is kept as well and returned to later callers.
  static const Result<ClientHandle> shared = build_client();
  return shared;
}

}  // namespace tovu::integrations::services::http
