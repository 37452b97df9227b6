// Speaking now: a typed text, the onboarding sample, check-and-speak, and
// the connection tests, each handed to the core.
#include <utility>

#include "app/core/core.h"
#include "app/core/refresh.h"
#include "control/actions/actions.h"
#include "platform/native/session_state.h"
#include "storage/db/intake.h"

namespace tovu::control::actions {

Task<Answer> submit_speech(Core& core, params::SpeechTextParams params) {
  // The stored item is this request's whole effect: its operation ends with
  // the intake's commit.
  auto made = co_await core.submit_speech(std::move(params.text), true);
  if (!made) co_return failed(made.error().message);
  co_return made->job.to_value();
}

Task<Answer> submit_sample(Core& core, params::SpeechTextParams params) {
  auto made = co_await core.submit_speech(std::move(params.text));
  if (!made) co_return failed(made.error().message);
  if (auto recorded = co_await core.db().record_sample(made->job.id); !recorded) {
    co_return failed(recorded.error().message);
  }
  core.changed();
  co_return made->job.to_value();
}

Task<Answer> check_and_speak(Core& core) {
  json::Value session = co_await core.runtime_handle().spawn_blocking([] { return platform::native::snapshot(); });
  auto started = co_await app::core::refresh::check_and_speak(core, session);
  if (!started) co_return failed(started.error().message);
  co_return json::Value(nullptr);
}

Task<Answer> test_connection(Core& core, params::TestConnectionParams params) {
  if (auto refused = guard(core)) co_return *refused;
  auto report = co_await core.test_connection(std::move(params.kind), std::move(params.source_id));
  if (!report) co_return failed(report.error().message);
  co_return json::Value(std::move(*report));
}

}  // namespace tovu::control::actions
