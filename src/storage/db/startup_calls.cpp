// The storage calls of the core start that belong to the engine itself: the
// start-up fence call, the source token hashes and the recovery of the
// automation runs a stop interrupted. The other calls of the sequence are
// their stores' (step 18, the message counts that fill the handle's cache,
// is Database::message_counts of the query store; the service start's
// sweep of running operations is Database::abandon_running).
#include <string>
#include <utility>
#include <vector>

#include "domain/model/clock.h"
#include "domain/model/jobs/automation.h"
#include "storage/db/automation.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/rows.h"
#include "storage/replay_fence/fence.h"

namespace tovu::storage::db {

namespace {

constexpr std::string_view kStoppedWithService =
    "The service stopped after execution began; the external outcome is unknown. This script will "
    "not be repeated automatically.";

Result<std::vector<domain::model::jobs::AutomationRun>> open_automation_runs(
    Connection& connection) {
  auto statement = Statement::prepare(
      connection,
      "SELECT r.data FROM automation_runs r JOIN control_operations o ON o.id=r.id WHERE "
      "o.principal='automation' AND o.state IN ('running','outcome_unknown')");
  if (!statement) return fail(std::move(statement.error()));
  return decoded_rows(*statement, [](std::string_view data) {
    return domain::model::jobs::AutomationRun::from_json(data);
  });
}

Result<void> settle_automation_runs(Connection& connection) {
  auto runs = open_automation_runs(connection);
  if (!runs) return fail(std::move(runs.error()));
  for (auto& run : *runs) {
    // A run that an earlier start already settled keeps its finish time, and
    // its operation and dispatch stay as that start left them.
    if (run.state == "outcome_unknown" && run.finished_at) continue;
    run.state = "outcome_unknown";
    run.finished_at = domain::model::now_ms();
    run.success = false;
    run.error = std::string(kStoppedWithService);
    if (auto saved = automation::save_run(connection, run); !saved) return saved;
    if (auto operation = execute(
            connection,
            "UPDATE control_operations SET state='outcome_unknown',updated_at=?2 WHERE id=?1",
            {run.id, std::to_string(domain::model::now_ms())});
        !operation) {
      return operation;
    }
    if (auto dispatch = execute(
            connection,
            "UPDATE automation_dispatches SET rule_json=NULL,payload_json=NULL WHERE id=?1",
            {run.id});
        !dispatch) {
      return dispatch;
    }
  }
  return {};
}

Result<void> start_fence_work(const FrameCells& cells, const std::filesystem::path& data_dir,
                              Connection& connection) {
  if (auto refused = enter_frame(cells)) return fail(std::move(*refused));
  if (auto valid = replay_fence::validate(connection, data_dir); !valid) {
    return fail(std::move(valid.error()));
  }
  if (auto installed = replay_fence::install(connection); !installed) return installed;
  auto fence = replay_fence::Fence::create(data_dir);
  {
    auto held = cells.fence->lock();
    if (!held) return fail("Replay checkpoint unavailable");
    **held = fence;
  }
  auto held = cells.fence->lock();
  if (!held) return fail(std::string(replay_fence::kStateUnavailable));
  return fence->checkpoint(connection);
}

}  // namespace

boost::asio::awaitable<Result<void>> Database::start_fence(std::filesystem::path data_dir) const {
  auto work = [cells = cells_, data_dir = std::move(data_dir)](Connection& connection) {
    return start_fence_work(cells, data_dir, connection);
  };
  co_return co_await call_unframed(std::move(work));
}

boost::asio::awaitable<Result<std::map<std::string, std::string>>> Database::source_token_hashes()
    const {
  auto work = [](Connection& connection) -> Result<std::map<std::string, std::string>> {
    auto statement = Statement::prepare(
        connection, "SELECT id, token_hash FROM sources WHERE token_hash IS NOT NULL");
    if (!statement) return fail(std::move(statement.error()));
    std::map<std::string, std::string> hashes;
    for (;;) {
      auto row = statement->step();
      if (!row) return fail(std::move(row.error()));
      if (!*row) return hashes;
      auto id = statement->text(0);
      if (!id) return fail(std::move(id.error()));
      auto hash = statement->text(1);
      if (!hash) return fail(std::move(hash.error()));
      hashes.emplace(std::move(*id), std::move(*hash));
    }
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<void>> Database::recover_automation_runs() const {
  auto work = [](Connection& connection) {
    return transaction(connection, [&] { return settle_automation_runs(connection); });
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
