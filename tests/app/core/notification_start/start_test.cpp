// The core start merges the notification bursts it finds.
#include <gtest/gtest.h>

#include "app/core/core.h"
#include "base/runtime/runtime.h"
#include "domain/model/jobs/source.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "support/core_data_dir.h"
#include "support/notification_jobs.h"
#include "support/source_record.h"
#include "support/started_core.h"

namespace tovu::app::core {
namespace {

TEST(NotificationStart, MergesABurstOfOneSender) {
  const auto dir = testing::core_data_dir("tovu-notice-start", {});
  {
    // The block closes this database before the core opens the same directory.
    auto opened = storage::db::Database::open_profile(dir);
    ASSERT_TRUE(opened) << opened.error().message;
    auto seeded = opened->call_blocking([](storage::db::Connection& c) -> Result<void> {
      domain::model::jobs::Source source = testing::source_record("chat", "notification", "Chat");
      source.config["bundle_id"] = "org.chat";
      if (auto put = storage::db::execute(c, "INSERT INTO sources(id,data) VALUES(?1,?2)", {source.id, source.to_text()});
          !put) {
        return put;
      }
      // Ann's two notices should merge into one job, while Bob's, from the same source, must stay
      // apart; sender and source both count.
      if (auto put = testing::put_notice(c, "a", "chat", "Ann", 1000); !put) return put;
      if (auto put = testing::put_notice(c, "b", "chat", "Ann", 2000); !put) return put;
      return testing::put_notice(c, "c", "chat", "Bob", 3000);
    });
    ASSERT_TRUE(seeded) << seeded.error().message;
  }
  auto runtime = std::move(*::tovu::runtime::Runtime::create());
  auto started = testing::start_core(*runtime, dir, nullptr, nullptr);
  ASSERT_TRUE(started) << started.error().message;
  auto jobs = (*started)->db().call_blocking([](storage::db::Connection& c) {
    // Each job becomes id:status:event count. The ordered subquery fixes the sequence, so the
    // result can be compared as one string.
    return storage::db::query_text(c,
                                   "SELECT group_concat(id||':'||status||':'||json_array_length(data,'$.event_ids')) "
                                   "FROM (SELECT * FROM jobs ORDER BY id)");
  });
  // group_concat over no rows gives NULL, so the inner check catches an empty table.
  ASSERT_TRUE(jobs && *jobs);
  // Job "a" absorbs the event of "b" and waits for a summary with two events; "b" is gone, and "c"
  // is still queued with its one.
  EXPECT_EQ(**jobs, "a:pending_summary:2,c:queued:1");
  ::tovu::runtime::block_on(*runtime, (*started)->stop());
}

}  // namespace
}  // namespace tovu::app::core
