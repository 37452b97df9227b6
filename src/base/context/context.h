// The request context: what code far from the control server may ask about
// the control request it is working for.
//
//   context::Scope scope(call);                // the control server binds
//   auto operation = context::operation_id();  // any code reads
//
// A `Call` names the control operation a request runs under, the settings
// revision and the configuration item (kind, id, revision) the client based
// a write on, and the requesting connection's `Session`. `Scope` binds a
// Call to the calling thread until it ends; scopes nest, the inner one
// hiding the outer. Outside every scope the readers give their "no request"
// answers: no operation, no expected revision or item, no session,
// `request_active` true and `active_session_is_gui` false.
//
// The binding is per thread, so a Scope never lives across a suspension
// point: a task resumes on any worker, and other tasks run on its thread
// meanwhile. A request task gets its Call bound around each of its
// resumptions by its resume hook instead:
//   auto call = std::make_shared<const Call>(std::move(request_call));
//   runtime.spawn(handle(request), "request", context::resume_hook(call));
// A Scope that ends on another thread than the one it began on, or before
// a scope it encloses, stops the process.
#ifndef TOVU_BASE_CONTEXT_CONTEXT_H_
#define TOVU_BASE_CONTEXT_CONTEXT_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "base/runtime/runtime.h"
#include "base/uuid.h"

namespace tovu::context {

// The handle of a control connection. Copies share `live`, which the
// connection task clears once when the connection ends.
struct Session {
  std::shared_ptr<std::atomic<bool>> live = std::make_shared<std::atomic<bool>>(true);
  uuid::Uuid id;
  bool gui = false;  // the client authenticated as the GUI

  bool is_live() const { return live && live->load(std::memory_order_acquire); }
  void end() const {
    if (live) live->store(false, std::memory_order_release);
  }
};

// The configuration item a write request changes and the revision it read.
struct ExpectedConfiguration {
  std::string kind;  // "source", "automation_rule" or "credential"
  std::string id;
  std::uint64_t revision = 0;
};

struct Call {
  std::optional<std::uint64_t> expected_revision;  // settings writes only
  std::optional<std::string> operation_id;
  std::optional<ExpectedConfiguration> expected_configuration;
  Session session;
};

// Binds `call` to the calling thread for the scope's lifetime; a null call
// binds "no request".
class Scope {
 public:
  explicit Scope(std::shared_ptr<const Call> call);
  explicit Scope(Call call);
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  friend std::shared_ptr<const Call> current_call();

  std::shared_ptr<const Call> call_;
  const Scope* outer_;
  std::thread::id thread_;
};

// The hook that binds `call` around each resumption of a task.
runtime::ResumeHook resume_hook(std::shared_ptr<const Call> call);

// The Call bound to the calling thread, to bind it elsewhere; null outside
// a request.
std::shared_ptr<const Call> current_call();

std::optional<std::string> operation_id();
std::optional<std::uint64_t> expected_revision();
// The current Call with `operation_id` replaced; none outside a request.
std::optional<Call> operation_call(std::optional<std::string> operation_id);
// The expected revision when the request names exactly this kind and id.
std::optional<std::uint64_t> expected_configuration(std::string_view kind, std::string_view id);
bool request_active();
// The session id while its connection is live.
std::optional<uuid::Uuid> active_session_id();
bool active_session_is_gui();
std::optional<Session> session();

}  // namespace tovu::context

#endif  // TOVU_BASE_CONTEXT_CONTEXT_H_
