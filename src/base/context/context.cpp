/*
 * Keeps a stack of request scopes for each thread, linked through `outer_`, and answers the
 * readers from its top. A Scope pushes itself when built and pops itself when destroyed;
 * resume_hook does this around one resumption of a task. The readers hand out copies, so an answer
 * outlives the scope it came from.
 */
#include "base/context/context.h"

#include <cstdlib>
#include <utility>

#include "base/log.h"

namespace tovu::context {
namespace {

thread_local const Scope* innermost = nullptr;
// The Call of `innermost`, or null. It owns nothing: the scope's `call_` keeps the Call alive, so
// both variables must change together.
thread_local const Call* current = nullptr;

}  // namespace

Scope::Scope(std::shared_ptr<const Call> call)
    : call_(std::move(call)), outer_(innermost), thread_(std::this_thread::get_id()) {
  innermost = this;
  current = call_.get();
}

Scope::Scope(Call call) : Scope(std::make_shared<const Call>(std::move(call))) {}

Scope::~Scope() {
  // Popping out of order would unbind a scope that is still alive, and on another thread it would
  // overwrite that thread's own binding.
  if (innermost != this || thread_ != std::this_thread::get_id()) {
    log::error("REQUEST_SCOPE_MISPLACED; detail=a request scope ended on another thread or before "
               "a scope inside it");
    std::abort();
  }
  innermost = outer_;
  current = outer_ ? outer_->call_.get() : nullptr;
}

runtime::ResumeHook resume_hook(std::shared_ptr<const Call> call) {
  return [call = std::move(call)](runtime::Resumption resume) {
    // Copies the pointer, so the hook keeps its Call for the next resumption.
    Scope scope(call);
    resume();
  };
}

std::shared_ptr<const Call> current_call() { return innermost ? innermost->call_ : nullptr; }

std::optional<std::string> operation_id() {
  if (!current) return std::nullopt;
  return current->operation_id;
}

std::optional<std::uint64_t> expected_revision() {
  if (!current) return std::nullopt;
  return current->expected_revision;
}

std::optional<Call> operation_call(std::optional<std::string> operation_id) {
  if (!current) return std::nullopt;
  Call call = *current;
  call.operation_id = std::move(operation_id);
  return call;
}

std::optional<std::uint64_t> expected_configuration(std::string_view kind, std::string_view id) {
  if (!current || !current->expected_configuration) return std::nullopt;
  const ExpectedConfiguration& expected = *current->expected_configuration;
  if (expected.kind != kind || expected.id != id) return std::nullopt;
  return expected.revision;
}

bool request_active() { return !current || current->session.is_live(); }

std::optional<uuid::Uuid> active_session_id() {
  if (!current || !current->session.is_live()) return std::nullopt;
  return current->session.id;
}

bool active_session_is_gui() { return current && current->session.gui && current->session.is_live(); }

std::optional<Session> session() {
  if (!current) return std::nullopt;
  return current->session;
}

}  // namespace tovu::context
