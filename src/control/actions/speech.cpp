// Speaking now: a typed text, the onboarding sample, check-and-speak, and
// the connection tests, each handed to the core.
#include <string>
#include <utility>

#include "app/core/core.h"
#include "app/core/refresh.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "control/actions/actions.h"
#include "platform/native/session_state.h"
#include "storage/db/intake.h"

namespace tovu::control::actions {

namespace {

// What is wrong with a text the intake refuses as out of its bounds, for
// the caller to mend; known before the text goes to the core.
std::string text_fault(std::string_view text) {
  if (text::trim(text).empty()) return "text: must not be blank";
  return "text: must be at most 10000 characters (" + std::to_string(text::scalar_count(text)) + " given)";
}

Answer refused_text(Error failure, std::string_view fault) {
  if (failure.message != storage::db::jobs_store::kInvalidText) return failed(std::move(failure));
  return refused_params(fault);
}

}  // namespace

Task<Answer> submit_speech(Core& core, params::SpeechTextParams params) {
  // The stored item is this request's whole effect: its operation ends with
  // the intake's commit.
  const std::string fault = text_fault(params.text);
  auto made = co_await core.submit_speech(std::move(params.text), true);
  if (!made) co_return refused_text(std::move(made.error()), fault);
  co_return made->job.to_value();
}

Task<Answer> submit_sample(Core& core, params::SpeechTextParams params) {
  const std::string fault = text_fault(params.text);
  auto made = co_await core.submit_speech(std::move(params.text));
  if (!made) co_return refused_text(std::move(made.error()), fault);
  if (auto recorded = co_await core.db().record_sample(made->job.id); !recorded) {
    co_return failed(recorded.error());
  }
  core.changed();
  co_return made->job.to_value();
}

Task<Answer> check_and_speak(Core& core) {
  json::Value session = co_await core.runtime_handle().spawn_blocking([] { return platform::native::snapshot(); });
  auto started = co_await app::core::refresh::check_and_speak(core, session);
  if (!started) co_return failed(started.error());
  co_return json::Value(nullptr);
}

Task<Answer> test_connection(Core& core, params::TestConnectionParams params) {
  if (auto refused = guard(core)) co_return *refused;
  auto report = co_await core.test_connection(std::move(params.kind), std::move(params.source_id));
  if (!report) co_return failed(report.error());
  co_return json::Value(std::move(*report));
}

}  // namespace tovu::control::actions
