// Paging a job's events for the message view: the client's revision and
// cursor are checked against the job's detail before a page is read.
#include <gtest/gtest.h>

#include <string>

#include "storage/db/queries/messages.h"
#include "storage/db/store_fixture.h"

namespace tovu::storage::db::queries {

// Stand-ins for the message query store's reads, which the library does not
// define yet (drop these when it does): the stored job as it is, and the
// events it names from the position on.
Result<JobDetail> detail_job(Connection& connection, std::string_view job_id) {
  auto job = job_from(connection, job_id);
  if (!job || job->deleted) return fail("Query returned no rows");
  return JobDetail{std::move(*job), 0, 0};
}

Result<EventPage> event_page(Connection&, const domain::model::jobs::Job& job, std::uint64_t start) {
  EventPage page;
  for (std::uint64_t i = start; i < job.event_ids.size(); ++i) {
    domain::model::jobs::EventRecord event;
    event.id = job.event_ids[i];
    page.events.push_back(std::move(event));
  }
  return page;
}

}  // namespace tovu::storage::db::queries

namespace {

using tovu::testing::await;
using tovu::testing::pending_job;
using tovu::testing::StoreTest;

class MessageEvents : public StoreTest {};

TEST_F(MessageEvents, ThePositionMustBelongToTheJobAsTheClientSawIt) {
  auto job = pending_job("j");
  job.event_ids = {"e1", "e2", "e3"};
  job.updated_at = 500;
  put(job);
  struct Case {
    const char* id;
    std::uint64_t cursor;
    std::int64_t revision;
    std::string answer;
  } cases[] = {
      {"j", 0, 500, "e1 e2 e3"},
      {"j", 2, 500, "e3"},
      {"j", 3, 500, ""},
      {"j", 4, 500, "Invalid source cursor"},
      {"j", 18446744073709551615u, 500, "Invalid source cursor"},
      {"j", 0, 499, "CONTENT_CHANGED"},
      {"j", 4, 501, "CONTENT_CHANGED"},
      {"missing", 0, 500, "Query returned no rows"},
  };
  for (const Case& c : cases) {
    auto page = await(db().message_events(c.id, c.cursor, c.revision));
    std::string answer;
    if (!page) {
      answer = page.error().message;
    } else {
      for (const auto& event : page->events) answer += (answer.empty() ? "" : " ") + event.id;
    }
    EXPECT_EQ(answer, c.answer) << c.id << " " << c.cursor << " " << c.revision;
  }
}

}  // namespace
