// Message reads over the socket.
#include <gtest/gtest.h>

#include <limits>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "domain/model/jobs/job.h"
#include "storage/db/connection.h"
#include "storage/db/job_rows.h"
#include "storage/db/store_fixture.h"
#include "support/control_server.h"

namespace tovu::control {
namespace {

namespace asio = boost::asio;
using testing::ControlServer;

void put_job() {
  // The requests below give 500 as the content revision, which is this job's updated_at. As
  // created_at is 1000, a revision taken from the wrong field would be refused as changed content.
  domain::model::jobs::Job job = testing::pending_job("m1");
  job.original_text = std::string(10, 'o');
  job.created_at = 1000;
  job.updated_at = 500;
  auto& server = ControlServer::get();
  auto written = server.state().core->db().call_blocking(
      [job](storage::db::Connection& c) { return storage::db::write_job(c, job); });
  ASSERT_TRUE(written.has_value()) << written.error().message;
}

// Offset and revision come in as ready JSON values, so that a test can send negative, fractional,
// text or very large ones.
json::Value text_params(json::Value offset, json::Value revision) {
  json::Object params;
  params.emplace("id", "m1");
  params.emplace("offset", std::move(offset));
  params.emplace("revision", std::move(revision));
  return json::Value(std::move(params));
}

TEST(Messages, TextWindowsPassTheOffsetWholeAndCheckTheRevision) {
  put_job();
  auto& server = ControlServer::get();
  server.run([&]() -> asio::awaitable<void> {
    auto connected = co_await client::connect(server.data_dir());
    if (!connected) co_return;
    // This first window is the reference for the offsets that follow.
    auto start = co_await client::call(*connected, "messages.text", text_params(0, 500));
    EXPECT_TRUE(start.has_value()) << (start ? "" : start.error().message);
    // Offsets past the text, up to the largest unsigned one, answer an
    // empty window; a negative or text offset counts as 0.
    for (std::uint64_t offset : {std::uint64_t{1} << 63, std::numeric_limits<std::uint64_t>::max()}) {
      // The first offset, 2^63, is one above the largest signed 64-bit value. If it were narrowed
      // to a signed number it would turn negative, count as 0 and answer the first window again,
      // which the comparison below would catch.
      auto past = co_await client::call(*connected, "messages.text", text_params(offset, 500));
      EXPECT_TRUE(past.has_value()) << offset << (past ? "" : past.error().message);
      if (past && start) {
        EXPECT_NE(json::write_compact(*past), json::write_compact(*start));
      }
    }
    auto negative = co_await client::call(*connected, "messages.text", text_params(-5, 500));
    if (negative && start) {
      EXPECT_EQ(json::write_compact(*negative), json::write_compact(*start));
    }
    // One less than the stored revision is enough to be refused; the revision has to match, not
    // merely be recent.
    auto changed = co_await client::call(*connected, "messages.text", text_params(0, 499));
    EXPECT_EQ(changed.error().message, "content_changed: Content changed; reopen the record before continuing");
    // A fraction, a number in quotes and 2^63, one above the signed 64-bit maximum of
    // 9223372036854775807, are all refused as parameters, before any comparison with the stored
    // revision. The loop uses messages.events, so the rule is checked there too.
    for (std::string revision : {"1.5", "\"1\"", "9223372036854775808"}) {
      auto bad = co_await client::call(*connected, "messages.events", text_params(0, *json::parse(revision)));
      EXPECT_EQ(bad.error().message, "invalid_params: Content revision required") << revision;
    }
    // A missing id is a parameter error, while a well-formed id without a message is a failed
    // query.
    auto no_id = co_await client::call(*connected, "messages.detail", json::Value::object());
    EXPECT_EQ(no_id.error().message, "invalid_params: Message ID required");
    auto missing = co_await client::call(*connected, "messages.detail", *json::parse(R"({"id":"none"})"));
    EXPECT_EQ(missing.error().message, "query_failed: Message content unavailable");
    auto listed = co_await client::call(*connected, "messages.list", json::Value::object());
    EXPECT_TRUE(listed.has_value()) << (listed ? "" : listed.error().message);
    // A query the caller must mend is refused as such, naming the field
    // and its rule; a search of 256 characters is still a search.
    const std::string prefix = "invalid_params: Invalid message query: ";
    // Each row breaks one rule and holds only the part of the message after the common prefix. The
    // numbers sit just outside their ranges: 0 and 101 around a limit of 1 to 100, and 257 against
    // 256 search characters. Text is not converted to a number, and "All" shows that view names
    // are matched by case.
    const std::pair<std::string, std::string> refused[] = {
        {R"({"nope":1})", "unknown field `nope`, expected one of `source_id`, `status`, `search`, `handled`, "
                          "`archived`, `before`, `limit`, `view`"},
        {R"({"limit":"5"})", "limit: invalid type: string \"5\", expected u64"},
        {R"({"limit":0})", "limit: must be from 1 to 100 (0 given)"},
        {R"({"limit":101})", "limit: must be from 1 to 100 (101 given)"},
        {R"({"search":")" + std::string(257, 's') + R"("})", "search: must be at most 256 characters (257 given)"},
        {R"({"view":"All"})", "view: unknown view `All`, expected one of `all`, `unhandled`, `pending`, `history`"},
    };
    for (const auto& [params, told] : refused) {
      auto bad_query = co_await client::call(*connected, "messages.list", *json::parse(params));
      // The word "listed" stands for a query that was wrongly accepted, so the failure message
      // stays readable and error() is not read on a success.
      EXPECT_EQ(bad_query ? "listed" : bad_query.error().message, prefix + told) << params;
    }
    auto longest = co_await client::call(*connected, "messages.list",
                                         *json::parse(R"({"search":")" + std::string(256, 's') + R"("})"));
    EXPECT_TRUE(longest.has_value()) << (longest ? "" : longest.error().message);
  }());
}

}  // namespace
}  // namespace tovu::control
