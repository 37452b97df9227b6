// The notification application actions over the real core, with the native
// fake's application list: through the dispatcher for their exact texts,
// over the socket where the request's revisions matter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TovuNative/testing.h"
#include "app/core/core.h"
#include "base/json/parse.h"
#include "base/json/write.h"
#include "control/client.h"
#include "control/dispatch.h"
#include "platform/notifications/access.h"
#include "storage/db/connection.h"
#include "support/control_server.h"
#include "support/notification_jobs.h"
#include "tests/control/dispatch/answer.h"

namespace tovu::control::dispatch {
namespace {

namespace asio = boost::asio;
using testing::ControlServer;
namespace fake = tovu::native::testing;

// Feeds chosen application lists to the native fake and checks which sources and jobs the actions
// leave in the shared core's database. The fixture gives each test 101 applications and no
// notification sources; a test that needs another list replaces it before asking. Most requests go
// through answer(), which yields "ok ..." or "err ..." texts, while the revision test connects as
// a client. Runtime state such as the history lock is not reset by the fixture, so a test that
// changes it has to put it back.
app::core::Core& core() { return *ControlServer::get().state().core; }


// Numbering starts at 0: apps(2) lists org.app0 and org.app1, named "App 0" and "App 1", each with
// its name as sole alias.
std::string apps(int count) {
  std::string text = "[";
  for (int i = 0; i < count; ++i) {
    text += (i ? "," : "") + std::string(R"({"bundle_id":"org.app)") + std::to_string(i) + R"(","name":"App )" +
            std::to_string(i) + R"(","aliases":["App )" + std::to_string(i) + R"("]})";
  }
  return text + "]";
}

// Uses the same numbering as apps(), so ids_json(1, 100) runs from org.app1 to org.app100, the
// last entry of apps(101).
std::string ids_json(int from, int count) {
  std::string text = "[";
  for (int i = from; i < from + count; ++i) text += (i > from ? "," : "") + std::string("\"org.app") + std::to_string(i) + "\"";
  return text + "]";
}

// bundle=name of every notification source, by bundle.
std::string notification_sources() {
  // group_concat over no rows is NULL; ifnull turns that into an empty string, which keeps "no
  // sources" apart from "<failed>".
  auto listed = core().db().call_blocking([](storage::db::Connection& c) {
    return storage::db::query_text(
        c, "SELECT ifnull(group_concat(b||'='||n,','),'') FROM (SELECT json_extract(data,'$.config.bundle_id') b,"
           "json_extract(data,'$.name') n FROM sources WHERE json_extract(data,'$.kind')='notification' ORDER BY b)");
  });
  return listed && *listed ? **listed : "<failed>";
}

// Gives an empty string both for no match and for a failed query, so a test that relies on the id
// should check it first.
std::string source_id_of(std::string_view bundle) {
  auto id = core().db().call_blocking([bundle = std::string(bundle)](storage::db::Connection& c) {
    return storage::db::query_text(
        c, "SELECT id FROM sources WHERE json_extract(data,'$.config.bundle_id')=?1", {bundle});
  });
  return id && *id ? **id : "";
}

std::string job_text(const std::string& query) {
  // Capturing the query by reference works because the blocking call returns after the lambda has
  // run.
  auto found = core().db().call_blocking([&](storage::db::Connection& c) { return storage::db::query_text(c, query); });
  return found && *found ? **found : "<none>";
}

// Sources of other kinds stay, since the core is shared with other tests.
void clear_sources() {
  auto cleared = core().db().call_blocking([](storage::db::Connection& c) {
    return storage::db::execute(c, "DELETE FROM sources WHERE json_extract(data,'$.kind')='notification'");
  });
  ASSERT_TRUE(cleared) << cleared.error().message;
}

class NotificationApps : public ::testing::Test {
 protected:
  void SetUp() override {
    // One application more than a request may choose, so a request for all 101 is refused for its
    // count and not for an unknown application.
    fake::set_applications_answer(apps(101));
    clear_sources();
  }
  // Withdraws the list so that it doesn't carry over into tests outside this fixture.
  void TearDown() override { fake::set_applications_answer(std::nullopt); }
};

TEST_F(NotificationApps, ListAnswersTheBridgeDocumentEvenWhileLocked) {
  fake::set_applications_answer(apps(2));
  // Sets the lock directly in the runtime, without going through an action. Listing must still
  // work, while saving and rechecking are refused.
  core().runtime().lock_anyway()->history = app::history::HistoryLock(std::string("hash"));
  EXPECT_EQ(answer("get_notification_apps", ""), "ok " + json::write_compact(*json::parse(apps(2))));
  EXPECT_EQ(answer("save_notification_apps", R"({"bundle_ids":["org.app0"]})"), "err 请先解锁历史消息");
  EXPECT_EQ(answer("recheck_notifications", ""), "err 请先解锁历史消息");
  // Must come before the broken list below, or the save would answer with the lock refusal instead
  // of the list's error.
  core().runtime().lock_anyway()->history = app::history::HistoryLock();

  // Truncated JSON. The exact error wording is left open; it must be non-empty, and saving must
  // report the same text as listing.
  fake::set_applications_answer("[1,");
  const std::string broken = answer("get_notification_apps", "");
  EXPECT_TRUE(broken.starts_with("err ") && broken != "err ") << broken;
  EXPECT_EQ(answer("save_notification_apps", R"({"bundle_ids":["org.app0"]})"), broken);
}

TEST_F(NotificationApps, RefusalsStoreNothing) {
  const std::string choose = "err 请选择系统应用，编辑时只能选择一个应用";
  struct Case {
    std::string document;
    std::string params;
    std::string answer;
  };
  // The first three cases share one refusal: no application, 101 of them, and two while editing,
  // though two are fine when adding. The others cover an unknown source, an application absent
  // from the list, a name of one space, an object where an array is expected, and a wait of 61
  // seconds, one past the limit of 60.
  const std::vector<Case> cases = {
      {apps(101), R"({"bundle_ids":[]})", choose},
      {apps(101), R"({"bundle_ids":)" + ids_json(0, 101) + "}", choose},
      {apps(101), R"({"bundle_ids":["org.app0","org.app1"],"source_id":"n"})", choose},
      {apps(101), R"({"bundle_ids":["org.app0"],"source_id":"missing"})", "err 通知来源不存在"},
      {apps(101), R"({"bundle_ids":["org.gone"]})", "err 所选应用已不在系统列表中，请重新读取列表"},
      {R"([{"bundle_id":"org.blank","name":" "}])", R"({"bundle_ids":["org.blank"]})", "err 系统应用名称不可用"},
      {R"({"apps":[]})", R"({"bundle_ids":["org.app0"]})", "err 系统应用列表格式无效"},
      {apps(101),
       R"({"bundle_ids":["org.app0"],"options":{"summary_enabled":false,"sender_only":false,"debounce_enabled":true,"debounce_seconds":61}})",
       "err 合并等待时长须为1至60秒"},
  };
  for (const Case& c : cases) {
    fake::set_applications_answer(c.document);
    EXPECT_EQ(answer("save_notification_apps", c.params), c.answer) << c.params;
  }
  // Checked once after the loop: the fixture began with no notification sources, so anything
  // stored by any of the cases would still show here.
  EXPECT_EQ(notification_sources(), "");
}

TEST_F(NotificationApps, AddingMakesOneSourcePerApplication) {
  // org.app1 is asked for twice and yields one source. The order in the next check comes from the
  // helper's sorting, not from the request.
  EXPECT_EQ(answer("save_notification_apps", R"({"bundle_ids":["org.app1","org.app0","org.app1"]})"), "ok null");
  EXPECT_EQ(notification_sources(), "org.app0=App 0,org.app1=App 1");
  // Chosen again, an application keeps its one source; another source
  // cannot be moved onto it.
  EXPECT_EQ(answer("save_notification_apps", R"({"bundle_ids":["org.app1","org.app2"]})"), "ok null");
  EXPECT_EQ(notification_sources(), "org.app0=App 0,org.app1=App 1,org.app2=App 2");
  // An edit that would give the source of org.app0 the bundle of org.app1, which already has its
  // own source.
  EXPECT_EQ(answer("save_notification_apps",
                   R"({"bundle_ids":["org.app1"],"source_id":")" + source_id_of("org.app0") + R"("})"),
            "err 此应用已添加，请编辑已有来源");
  // A hundred at once is the most.
  clear_sources();
  EXPECT_EQ(answer("save_notification_apps", R"({"bundle_ids":)" + ids_json(1, 100) + "}"), "ok null");
  // The count is cast because query_text reads text.
  auto count = core().db().call_blocking([](storage::db::Connection& c) {
    return storage::db::query_text(c, "SELECT CAST(count(*) AS TEXT) FROM sources WHERE json_extract(data,'$.kind')='notification'");
  });
  ASSERT_TRUE(count && *count);
  EXPECT_EQ(**count, "100");
}

TEST_F(NotificationApps, EditsCheckTheRequestRevisionOverTheSocket) {
  ASSERT_EQ(answer("save_notification_apps", R"({"bundle_ids":["org.app0"]})"), "ok null");
  const std::string id = source_id_of("org.app0");
  ASSERT_FALSE(id.empty());
  auto& server = ControlServer::get();
  // The lambda captures by reference; that holds because run() finishes the coroutine before the
  // statement ends.
  server.run([&]() -> asio::awaitable<void> {
    auto gui = co_await client::connect(server.data_dir(), "gui");
    EXPECT_TRUE(gui.has_value());
    // ASSERT macros expand to a plain return, which a coroutine can't contain, so the check is an
    // EXPECT followed by co_return.
    if (!gui) co_return;
    const json::Value params = *json::parse(R"({"bundle_ids":["org.app5"],"source_id":")" + id + R"("})");
    // The last argument is the revision the request claims. 99 is refused as a conflict, and the
    // same parameters with 1 then succeed.
    auto stale = co_await client::call(*gui, "save_notification_apps", params, std::string("apps-1"), 99);
    EXPECT_FALSE(stale.has_value());
    if (!stale) {
      EXPECT_TRUE(stale.error().message.starts_with("configuration_conflict")) << stale.error().message;
    }
    auto current = co_await client::call(*gui, "save_notification_apps", params, std::string("apps-2"), 1);
    EXPECT_TRUE(current.has_value()) << (current ? "" : current.error().message);
  }());
  // The edit moved the existing source: org.app0 is gone, and both bundle and name now come from
  // the newly chosen application.
  EXPECT_EQ(notification_sources(), "org.app5=App 5");
}

TEST_F(NotificationApps, APolicyEditSendsJobsBackAndMergesThemAddingTouchesNothing) {
  ASSERT_EQ(answer("save_notification_apps", R"({"bundle_ids":["org.app0"]})"), "ok null");
  const std::string id = source_id_of("org.app0");
  // Two notices from the same sender in one source, so that they can be merged once the policy
  // asks for it.
  auto seeded = core().db().call_blocking([&](storage::db::Connection& c) -> Result<void> {
    if (auto put = testing::put_notice(c, "edit-a", id, "Bob", 1000); !put) return put;
    return testing::put_notice(c, "edit-b", id, "Bob", 2000);
  });
  ASSERT_TRUE(seeded) << seeded.error().message;
  // Prints id:status:number of events per job, ordered by id, so "edit-a:queued:1" is a queued job
  // with one event.
  const std::string jobs = "SELECT group_concat(id||':'||status||':'||json_array_length(data,'$.event_ids')) FROM "
                           "(SELECT * FROM jobs WHERE source_id='" + id + "' ORDER BY id)";
  // Without a source_id this is an addition, so the jobs of the existing source must stay as they
  // were.
  ASSERT_EQ(answer("save_notification_apps", R"({"bundle_ids":["org.app1"]})"), "ok null");
  EXPECT_EQ(job_text(jobs), "edit-a:queued:1,edit-b:queued:1");

  const std::string options = R"({"summary_enabled":true,"sender_only":true,"debounce_enabled":true,"debounce_seconds":30})";
  // With the source_id it is an edit, and the new options apply to waiting jobs: edit-a takes over
  // the event of edit-b, which disappears, giving "edit-a:2".
  EXPECT_EQ(answer("save_notification_apps",
                   R"({"bundle_ids":["org.app0"],"source_id":")" + id + R"(","options":)" + options + "}"),
            "ok null");
  // Merged into one job sent back for its summary (which the summary
  // worker may already have taken up).
  EXPECT_EQ(job_text("SELECT group_concat(id||':'||json_array_length(data,'$.event_ids')) FROM jobs WHERE source_id='" +
                     id + "'"),
            "edit-a:2");
}

TEST_F(NotificationApps, RecheckStoresTheProbedStatus) {
  // A placeholder that no probe would return, so the comparison below fails unless the recheck
  // really stored something.
  core().runtime().lock_anyway()->notification_access = json::Value("old");
  EXPECT_EQ(answer("recheck_notifications", ""), "ok null");
  EXPECT_EQ(answer("recheck_notifications", ""), "ok null");
  // The probe's own answer (its cache is fresh for the next two seconds).
  const json::Value probed = platform::notifications::access_status(2);
  EXPECT_EQ(core().runtime().lock_anyway()->notification_access, probed);
  // Confirms that the status is a real document with this key, so the equality above doesn't just
  // match two empty values.
  EXPECT_NE(probed.find("database_status"), nullptr);
}

}  // namespace
}  // namespace tovu::control::dispatch
