// A spoken mail's original, read again from its server, and the summary of
// its job made again from that fresh text.
#include <string>
#include <utility>

#include "app/core/core.h"
#include "app/history.h"
#include "app/mail_review/original_mailbox.h"
#include "control/actions/mail_source.h"
#include "domain/mail_policy/codes.h"
#include "domain/mail_policy/mail_message.h"
#include "domain/mail_policy/records.h"
#include "domain/mail_policy/withheld.h"
#include "domain/model/clock.h"
#include "domain/record/record.h"
#include "storage/db/summary.h"

namespace tovu::control::actions {

namespace {

json::Value message_value(const domain::mail_policy::MailMessage& message) {
  return domain::record::to_value(message, domain::mail_policy::mail_message_table());
}

}  // namespace

Task<Answer> get_mail_original(Core& core, params::MailOriginalParams params) {
  auto read = co_await app::mail_review::read_original(core, params.job_id, std::move(params.event_id));
  if (!read) co_return failed(read.error());
  // The mail, read again, shows with its codes masked, and those its job's
  // texts mask.
  auto job = co_await core.db().job(std::move(params.job_id));
  if (!job) co_return failed(job.error());
  auto codes = co_await core.db().shown_codes_of(std::move(*job));
  if (!codes) co_return failed(codes.error());
  domain::mail_policy::add_codes(*codes, domain::mail_policy::withheld_codes(*read));
  if (!codes->empty()) {
    for (std::string* text : {&read->subject, &read->from, &read->body}) {
      *text = domain::mail_policy::mask_codes(*text, *codes);
    }
  }
  co_return message_value(*read);
}

Task<Answer> recover_mail_summary(Core& core, params::MailOriginalParams params) {
  if (auto refused = guard(core)) co_return *refused;
  auto ticket = co_await core.db().begin_mail_reload(params.job_id, params.event_id, domain::model::now_ms());
  if (!ticket) co_return failed(ticket.error());
  core.changed();
  Result<domain::mail_policy::MailMessage> outcome =
      co_await app::mail_review::read_original(core, params.job_id, params.event_id);
  if (outcome) {
    auto queued = co_await core.db().finish_mail_reload(*ticket, *outcome, domain::model::now_ms());
    if (!queued) {
      outcome = fail(std::move(queued.error()));
    } else if (!*queued) {
      outcome = fail(std::string(storage::db::summary::kRereadStale));
    }
  }
  if (!outcome) {
    auto recorded = co_await core.db().fail_mail_reload(ticket->job_id, ticket->reload_id, outcome.error().message,
                                                        domain::model::now_ms());
    if (!recorded) outcome = fail(std::move(recorded.error()));
  }
  core.changed();
  if (auto refused = guard(core)) co_return *refused;
  if (!outcome) co_return failed(outcome.error());
  co_return message_value(*outcome);
}

}  // namespace tovu::control::actions
