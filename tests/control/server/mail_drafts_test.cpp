// mail.drafts.list over the socket: every stored draft record as its JSON
// value, in key order, and a record that does not read refused whole.
#include <gtest/gtest.h>

#include <string>

#include "app/core/core.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "control/client.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "support/control_server.h"

namespace tovu {
namespace {

namespace asio = boost::asio;
using testing::ControlServer;

// The ASSERT needs a function that returns void, and on failure it leaves this helper only; the
// calling test goes on.
void sql(const std::string& text) {
  auto& server = ControlServer::get();
  auto done = server.run(server.state().core->db().call(
      [text](storage::db::Connection& c) { return c.execute_batch(text); }));
  ASSERT_TRUE(done) << done.error().message;
}

// Opens a new connection for each call and turns failures into text, so that every outcome can be
// compared as a string.
std::string listed() {
  auto& server = ControlServer::get();
  return server.run([&]() -> asio::awaitable<std::string> {
    auto connected = co_await control::client::connect(server.data_dir(), "gui");
    if (!connected) co_return "no connection";
    auto drafts = co_await control::client::call(*connected, "mail.drafts.list", json::Value());
    if (!drafts) co_return "err " + drafts.error().message;
    co_return json::write_compact(*drafts);
  }());
}

TEST(MailDrafts, TheListAnswersTheStoredRecordsInKeyOrder) {
  EXPECT_EQ(listed(), "[]");
  // The rows go in as b before a, beside a "mail_test:a" row that is not JSON, so both the key
  // order and the limit to the "mail_draft:" prefix show in the answer. The members of each record
  // come back sorted by name: "setup_id" precedes "source" although it was stored after it.
  sql(R"(INSERT INTO meta VALUES('mail_draft:b','{"setup_id":"s-b","state":"interrupted"}'),)"
      R"(('mail_draft:a','{"source":{"id":"a"},"setup_id":"s-a","state":"failed"}'),('mail_test:a','x'))");
  EXPECT_EQ(listed(), R"([{"setup_id":"s-a","source":{"id":"a"},"state":"failed"},)"
                      R"({"setup_id":"s-b","state":"interrupted"}])");
  sql("INSERT INTO meta VALUES('mail_draft:c','not json')");
  // Drafts a and b still read, yet the one broken row turns the whole answer into an error.
  EXPECT_NE(listed().find("Response serialization failed"), std::string::npos) << listed();
  // Removes the drafts again, because the first check of this test expects an empty list.
  sql("DELETE FROM meta WHERE key GLOB 'mail_draft:*'");
}

}  // namespace
}  // namespace tovu
