#include "storage/db/queries/messages.h"

#include <string>
#include <utility>

#include "storage/db/database.h"

namespace tovu::storage::db {

boost::asio::awaitable<Result<queries::EventPage>> Database::message_events(
    std::string job_id, std::uint64_t cursor, std::int64_t revision) const {
  auto work = [job_id = std::move(job_id), cursor,
               revision](Connection& connection) -> Result<queries::EventPage> {
    auto detail = queries::detail_job(connection, job_id);
    if (!detail) return fail(std::move(detail.error()));
    // A client's positions belong to one version of the job; once it
    // changes they are void, whatever the cursor.
    if (detail->job.updated_at != revision) return fail("CONTENT_CHANGED");
    if (cursor > detail->job.event_ids.size()) return fail("Invalid source cursor");
    return queries::event_page(connection, detail->job, cursor);
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
