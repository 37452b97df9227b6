// Planning and starting a mail review, and one member's body. The plan and
// the run's work belong to the mail review flow (app/mail_review); a start
// checks that the AI summary service is usable, queues the run and hands
// it to a background task of the core. A body that is missing or still
// looks encoded is read again from the server (read-only) and stored,
// whatever the read came to.
#include <utility>
#include <vector>

#include "app/core/core.h"
#include "app/mail_review/delivery.h"
#include "app/mail_review/original_mailbox.h"
#include "app/mail_review/start.h"
#include "control/actions/actions.h"
#include "domain/mail_review/keys.h"
#include "domain/mail_review/review_item.h"
#include "domain/mail_review/review_plan.h"
#include "domain/record/record.h"
#include "integrations/mail/body.h"
#include "integrations/mail/tasks.h"
#include "integrations/services/classification/mail.h"
#include "storage/db/mail_review.h"

namespace tovu::control::actions {

namespace {

constexpr std::string_view kNotInReview = "邮件不在本次回顾范围中";
constexpr std::string_view kStaleEncoding = "旧正文编码不可读，重新读取失败：";

bool body_good(const domain::mail_review::ReviewItem& item) {
  namespace body_state = domain::mail_review::body_state;
  return (item.body_state == body_state::loaded || item.body_state == body_state::no_text) && item.message &&
         !integrations::mail::body::suspect_encoded_body(item.message->body);
}

// The one UID read again: the message, or the read's failure text.
Task<storage::db::mail_review::BodyLoad> read_body(Core& core, const domain::mail_review::ReviewRun& run,
                                                   std::uint32_t uid) {
  using storage::db::mail_review::BodyLoad;
  auto config = co_await app::mail_review::original_mailbox(core.db(), run);
  if (!config) co_return BodyLoad{BodyLoad::Failed{config.error().message}};
  std::vector<std::uint32_t> uids{uid};
  auto read = co_await integrations::mail::history::read_bodies(std::move(*config), std::move(uids), run.uid_validity);
  if (!read) co_return BodyLoad{BodyLoad::Failed{read.error().message}};
  for (auto& message : read->messages) {
    if (message.uid == uid) co_return BodyLoad{std::move(message)};
  }
  for (const auto& set_aside : read->set_aside) {
    if (set_aside.uid == uid) co_return BodyLoad{BodyLoad::Failed{std::string(set_aside.reason)}};
  }
  co_return BodyLoad{BodyLoad::Missing{}};
}

}  // namespace

Task<Answer> plan_mail_review(Core& core, params::PlanMailReviewParams params) {
  if (auto refused = guard(core)) co_return *refused;
  const std::string id = params.source_id;
  auto plan = co_await app::mail_review::start_review(core, std::move(params.source_id), std::move(params.from),
                                                      std::move(params.through));
  if (!plan && plan.error().message == app::mail_review::kSourceMissing) {
    co_return refused_params("source_id: unknown source `" + id + "`");
  }
  if (!plan) co_return failed(plan.error());
  co_return domain::record::to_value(*plan, domain::mail_review::review_plan_record());
}

Task<Answer> start_mail_review(Core& core, params::IdParams params) {
  if (auto refused = guard(core)) co_return *refused;
  const auto summary = core.settings().lock_anyway()->summary;
  auto key = core.read_managed_secret("summary");
  const bool key_present = key && key->has_value();
  if (!integrations::services::classification::review_missing(summary, key_present).empty()) {
    co_return failed(kAiNotReady);
  }
  if (auto queued = co_await core.db().queue_review_run(params.id); !queued) co_return failed(queued.error());
  core.changed();
  auto tasks = core.tasks();
  (void)tasks.spawn(app::mail_review::run_and_deliver(core, std::move(params.id)), "mail-review");
  co_return json::Value(nullptr);
}

Task<Answer> get_mail_review_body(Core& core, params::MailReviewBodyParams params) {
  if (auto refused = guard(core)) co_return *refused;
  auto run = co_await core.db().load_review(params.id);
  if (!run) co_return failed(run.error());
  const std::string key = domain::mail_review::identity(run->account, run->mailbox, run->uid_validity, params.uid);
  auto member = co_await core.db().is_review_member(run->id, key);
  if (!member) co_return failed(member.error());
  if (!*member) co_return failed(kNotInReview);
  auto item = co_await core.db().review_original(key, run->id);
  if (!item) co_return failed(item.error());
  if (!body_good(*item)) {
    auto load = co_await read_body(core, *run, params.uid);
    auto* failure = std::get_if<storage::db::mail_review::BodyLoad::Failed>(&load.outcome);
    if (failure && item->message && integrations::mail::body::suspect_encoded_body(item->message->body)) {
      failure->text = std::string(kStaleEncoding) + failure->text;
    }
    if (auto stored = co_await core.db().store_mail_body(run->id, key, std::move(load)); !stored) {
      co_return failed(stored.error());
    }
    if (auto refused = guard(core)) co_return *refused;
    item = co_await core.db().review_original(key, run->id);
    if (!item) co_return failed(item.error());
  } else if (auto refused = guard(core)) {
    co_return *refused;
  }
  storage::db::mail_review::withhold_codes(*item);
  co_return domain::record::to_value(*item, domain::mail_review::review_item_table());
}

}  // namespace tovu::control::actions
