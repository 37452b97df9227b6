/*
 * Keeps the call being served in a thread-local pointer, which `Scope` sets and puts back, and
 * lets code deeper down read it without passing it along. Without a call the readers give none or
 * false, except `request_active`, which answers true.
 */
#include "app/context.h"

#include <utility>

namespace tovu::app::context {
namespace {

thread_local const Call* current = nullptr;

}  // namespace

// `outer_` is taken before `current` moves, so nested scopes must end in reverse order, on the
// thread that opened them.
Scope::Scope(Call call) : call_(std::move(call)), outer_(current) { current = &call_; }

Scope::~Scope() { current = outer_; }

std::optional<std::string> operation_id() {
  if (!current) return std::nullopt;
  return current->operation_id;
}

std::optional<std::uint64_t> expected_revision() {
  if (!current) return std::nullopt;
  return current->expected_revision;
}

// Copies the call with only its operation id replaced; the current one is untouched.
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

}  // namespace tovu::app::context
