// Mail drafts, mail review and mail content. Mail review has no store in
// this build: the review lists are empty. A draft discard removes the
// draft and then runs the credential clean-up, whose failure is only
// logged.
#include "app/core/core.h"
#include "base/log.h"
#include "control/actions/actions.h"
#include "storage/db/summary.h"

namespace tovu::control::actions {

Task<Answer> discard_mail_draft(Core& core, params::IdParams params) {
  if (auto refused = guard(core)) co_return *refused;
  if (auto discarded = co_await core.db().discard_mail_draft(std::move(params.id)); !discarded) {
    co_return failed(discarded.error().message);
  }
  // The draft's credential may be unused now; a later run catches up.
  if (auto collected = co_await core.db().collect_mail_credentials(); !collected) {
    log::warn("MAIL_CREDENTIAL_CLEANUP_PENDING; detail=redacted");
  }
  core.changed();
  co_return json::Value(nullptr);
}

Task<Answer> get_mail_reviews(Core& core) {
  if (auto refused = guard(core)) co_return *refused;
  co_return json::Value(json::Array{});
}

Task<Answer> get_mail_review_items(Core& core, params::MailReviewItemsParams) {
  if (auto refused = guard(core)) co_return *refused;
  json::Object page;
  page["items"] = json::Array{};
  page["next"] = nullptr;
  co_return json::Value(std::move(page));
}

Task<Answer> retry_full_translation(Core& core, params::IdParams params) {
  if (auto refused = guard(core)) co_return *refused;
  auto queued = co_await core.db().queue_full_translation(std::move(params.id));
  if (!queued) co_return failed(queued.error().message);
  core.changed();
  co_return json::Value(nullptr);
}

Task<Answer> get_summary_evidence(Core& core, params::SummaryEvidenceParams params) {
  if (auto refused = guard(core)) co_return *refused;
  auto job = co_await core.db().job(std::move(params.id));
  if (!job) co_return failed(job.error().message);
  auto inputs = co_await core.db().collect_mail_inputs(std::move(*job));
  if (!inputs) co_return failed(inputs.error().message);
  for (const auto& event : inputs->events) {
    if (event.id != params.event_id) continue;
    if (auto refused = guard(core)) co_return *refused;
    co_return event.to_value();
  }
  co_return failed("消息不属于此播报记录");
}

}  // namespace tovu::control::actions
