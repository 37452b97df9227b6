/*
 * Takes one review run from queued to its end. The permit comes first, then the run is loaded,
 * handed to run_review, which works on this same run object, and stored with its summary, and the
 * watchers are told last.
 */
#include "app/mail_review/delivery.h"

#include <utility>

#include "app/core/core.h"
#include "app/core/summary_guard.h"
#include "app/mail_review/runner.h"
#include "domain/mail_review/review_run.h"
#include "domain/model/jobs/source.h"
#include "storage/db/database.h"

namespace tovu::app::mail_review {

namespace run_state = domain::mail_review::run_state;

boost::asio::awaitable<void> run_and_deliver(core::Core& core, std::string run_id) {
  // The mail-review limit: the permit is held to the end.
  auto permit = co_await core.fourth_limit().acquire();
  // Loaded only once the permit is held, so a run that left "queued" during the wait ends here
  // with nothing written.
  auto loaded = co_await core.db().load_review(run_id);
  if (!loaded || loaded->state != run_state::queued) co_return;
  domain::mail_review::ReviewRun run = std::move(*loaded);
  std::string model = core.settings().lock_anyway()->summary.model;
  std::string fingerprint = co_await core::summary_fingerprint(core);
  run.model = std::move(model);
  run.state = std::string(run_state::running);

  if (auto ran = co_await run_review(core, run, std::move(fingerprint)); !ran) {
    // A failed run is not dropped: it still goes through deliver_review_summary below with its
    // error text.
    run.state = std::string(run_state::failed);
    run.error = ran.error().message;
  }
  std::string sensitivity = "normal";
  auto source = co_await core.db().source(run.source_id);
  if (!source || !*source) {
    run.state = std::string(run_state::cancelled);
    run.error = std::string(kSourceDeletedNoSummary);
  } else {
    sensitivity = (*source)->sensitivity;
  }
  auto finished = co_await core.db().deliver_review_summary(run, std::move(sensitivity));
  if (!finished) {
    // This overwrites whatever state the run had reached, even completed.
    run.state = std::string(run_state::failed);
    run.error = std::string(kSummarySaveFailed) + finished.error().message;
    (void)co_await core.db().update_review(std::move(run));
  }
  core.changed();
}

}  // namespace tovu::app::mail_review
