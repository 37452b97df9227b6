// The live SMS task on a started core, with a fixture Messages store under
// a test home and the classification served by the chat fake: the first
// pass sets the read position, a service message becomes one notice (also
// across a restart), rules and senders that need no AI, codes while
// unlocked and locked, a classification that takes too long and a store
// that becomes unreadable before the decision.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "app/core/core.h"
#include "app/core/player_output.h"
#include "app/live_sms/live_sms.h"
#include "app/live_sms/message.h"
#include "base/json/parse.h"
#include "base/json/write.h"
#include "domain/model/clock.h"
#include "platform/native/session_state.h"
#include "platform/sms/access.h"
#include "platform/speech/null_backend.h"
#include "storage/db/connection.h"
#include "support/capture.h"
#include "support/chat_db.h"
#include "support/core_data_dir.h"
#include "support/fakes/chat_fake.h"
#include "support/fakes/native_ui.h"
#include "support/source_record.h"
#include "support/started_core.h"

namespace tovu::app::live_sms {
namespace {

using namespace std::chrono_literals;
using testing::ChatDb;
using testing::fakes::ChatFake;
using testing::fakes::Reply;

constexpr const char* kSummaryKey = "sk-live-sms-0123456789";
constexpr const char* kSpend = "【招商银行】您的账户支出 200 元";
constexpr const char* kCode = "【招商银行】您的验证码是482913，5分钟内有效。";

std::string account_answer() {
  return R"({"category":"important","summary":"账户有一笔 200 元支出","reason":"账户变动",)"
         R"("evidence":"您的账户支出 200 元","purpose":{"kind":"account","evidence":"您的账户支出",)"
         R"("substantive_notice":true},"exclusion":{"exclude":false,"topic":null,"evidence":null}})";
}
std::string code_answer() {
  return R"({"category":"low","summary":"验证码通知","reason":"验证码","evidence":"您的验证码是482913",)"
         R"("purpose":{"kind":"verification_code","evidence":"验证码","substantive_notice":false},)"
         R"("verification":{"code":"482913","evidence":"您的验证码是482913"},)"
         R"("exclusion":{"exclude":false,"topic":null,"evidence":null}})";
}

// One data directory for the program; the core on it can be restarted.
class Harness {
 public:
  static Harness& get() {
    static Harness* harness = new Harness();  // lives to the end
    return *harness;
  }
  core::Core& core() { return *core_; }
  std::shared_ptr<core::Core> shared() { return core_; }
  runtime::Runtime& runtime() { return *runtime_; }
  template <class T>
  T run(boost::asio::awaitable<T> task) {
    return runtime::block_on(*runtime_, std::move(task));
  }
  void restart() {
    run(core_->stop());
    run(core_->tasks().wait_until_empty());
    core_.reset();
    start();
  }

 private:
  Harness() {
    dir_ = testing::core_data_dir("tovu-live-sms", {{"TOVU_SUMMARY_API_KEY", kSummaryKey}});
    start();
  }
  void start() {
    auto player = platform::speech::AudioPlayer::create(std::make_shared<platform::speech::NullBackend>());
    EXPECT_TRUE(player.has_value());
    auto started = testing::start_core(*runtime_, dir_, std::make_shared<core::PlayerOutput>(std::move(*player)),
                                       std::make_shared<testing::fakes::FakeNativeUi>());
    ASSERT_TRUE(started.has_value()) << started.error().message;
    core_ = *started;
  }

  std::unique_ptr<runtime::Runtime> runtime_ = std::move(*runtime::Runtime::create());
  std::filesystem::path dir_;
  std::shared_ptr<core::Core> core_;
};

class LiveSmsTest : public ::testing::Test {
 public:
  LiveSmsTest() : harness(Harness::get()) {
    testing::fakes::clear_proxy_environment();
    static int count = 0;
    tag = std::to_string(++count);
    home = std::filesystem::temp_directory_path() / ("tovu-live-sms-home-" + std::to_string(::getpid()) + "-" + tag);
    chat_db.emplace(home);
    sender = chat_db->handle("95555");
    person = chat_db->handle("+8613800138000");
    platform::sms::override_home(home);
    configure();
  }
  ~LiveSmsTest() override {
    platform::sms::override_home(std::nullopt);
    for (const auto& id : saved) (void)harness.run(core().db().delete_source(id));
    std::filesystem::remove_all(home);
  }

  core::Core& core() { return harness.core(); }
  void configure() {
    auto settings = core().settings().lock_anyway();
    settings->output_language = "zh";
    settings->summary.base_url = chat.base_url();
    settings->summary.model = "m";
    settings->summary.fallback_enabled = false;
    settings->summary.credential_origin.reset();
    core().runtime().lock_anyway()->presence.locked = false;
  }
  // An SMS source whose id is `name` and the test's tag (so that repeated
  // runs meet no counters or claims of their own earlier runs).
  domain::model::jobs::Source source(const std::string& name, std::string_view config = "{}") {
    const std::string id = name + "-" + tag;
    auto made = testing::source_record(id, "sms", "短信");
    made.config = *json::parse(config);
    auto stored = harness.run(core().db().save_source(made, std::nullopt));
    EXPECT_TRUE(stored) << stored.error().message;
    saved.push_back(id);
    return stored ? *stored : made;
  }
  // A new incoming message, dated now.
  std::int64_t arrive(const std::string& guid, const std::string& text, std::int64_t handle = 0) {
    const std::int64_t date = (domain::model::now_ms() - 978'307'200'000) * 1'000'000;
    return chat_db->message({.guid = tag + guid, .text = text, .date = date, .handle_id = handle ? handle : sender});
  }
  Result<void> pass(const domain::model::jobs::Source& source, Timing timing = {}) {
    return harness.run(process_source(core(), source, timing));
  }
  // The first value of a query, as text.
  std::string value(const std::string& sql) {
    const std::string cast = "SELECT COALESCE(CAST((" + sql + ") AS TEXT),'<none>')";
    auto text =
        core().db().call_blocking([&](storage::db::Connection& c) { return storage::db::query_text(c, cast); });
    EXPECT_TRUE(text) << text.error().message;
    return text && *text ? **text : "<none>";
  }
  std::string claim_state(const std::string& guid) {
    return value("SELECT state FROM sms_claims WHERE key='" +
                 claim_key(domain::sms_policy::SmsMessage{tag + guid, "", "", "", 0}) + "'");
  }
  json::Value status() { return core().runtime().lock_anyway()->sms; }
  std::string status_text(std::string_view key) {
    const json::Value s = status();
    const json::Value* v = s.find(key);
    return v && v->as_string() ? *v->as_string() : "<none>";
  }
  std::uint64_t count(std::string_view name) {
    const json::Value s = status();
    const json::Value* counts = s.find("counts");
    const json::Value* v = counts ? counts->find(name) : nullptr;
    return v && v->as_u64() ? *v->as_u64() : 999;
  }
  static bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      std::this_thread::sleep_for(20ms);
    }
    return done();
  }

  Harness& harness;
  ChatFake chat;
  std::filesystem::path home;
  std::optional<ChatDb> chat_db;
  std::int64_t sender = 0;
  std::int64_t person = 0;
  std::vector<std::string> saved;
  std::string tag;
};

TEST_F(LiveSmsTest, FirstPassWatchesThenAServiceMessageIsSpokenOnceAcrossARestart) {
  const auto sms = source("a");
  arrive("old-1", kSpend);  // history: never read
  auto task = start_task(harness.shared(), Timing{.pause = 50ms});
  ASSERT_TRUE(eventually([&] { return status_text("message") == "已开始等待新收到的服务短信；历史记录不会处理。"; }));
  EXPECT_EQ(status_text("status"), "watching");
  EXPECT_EQ(json::write_compact(*status().find("counts")),
            R"({"classified":0,"excluded":0,"failed":0,"last_failure":null,"skipped":0,"unsupported":0})");
  const std::string mark_key = "'sms-watermark:" + sms.id + ":initial'";
  const std::string jobs = "SELECT count(*) FROM jobs WHERE source_id='" + sms.id + "'";
  EXPECT_NE(value("SELECT value FROM meta WHERE key=" + mark_key), "<none>");
  ASSERT_TRUE(eventually([&] { return status_text("message").starts_with("正在只读等待新短信"); }));

  chat.answer(ChatFake::completion(account_answer()));
  const std::int64_t row = arrive("spend-1", kSpend);
  ASSERT_TRUE(eventually([&] { return count("classified") == 1; }));
  task.abort();
  EXPECT_EQ(value(jobs), "1");
  const std::string job = value("SELECT data FROM jobs WHERE source_id='" + sms.id + "'");
  EXPECT_NE(job.find(R"("title":"95555 【招商银行】 · 服务短信")"), std::string::npos) << job;
  EXPECT_EQ(claim_state("spend-1"), "notice");
  EXPECT_EQ(chat.requests().size(), 1u);
  EXPECT_EQ(chat.requests()[0].user_content.find("old-1"), std::string::npos);

  // The position is put back before the message, as after a pass that
  // stopped: a restarted core reads it again and does not speak it twice.
  const std::string mark = value("SELECT value FROM meta WHERE key=" + mark_key);
  auto back = *json::parse(mark);
  back["row"] = row - 1;
  const std::string text = json::write_compact(back);
  harness.restart();
  configure();
  auto put = core().db().call_blocking([&](storage::db::Connection& c) {
    return storage::db::execute(c, "UPDATE meta SET value=?1 WHERE key=" + mark_key, {text});
  });
  ASSERT_TRUE(put);
  ASSERT_TRUE(pass(sms));
  EXPECT_EQ(value(jobs), "1");
  EXPECT_EQ(chat.requests().size(), 1u);
  EXPECT_EQ(count("classified"), 1u);
  EXPECT_EQ(status_text("status"), "watching");
}

TEST_F(LiveSmsTest, ExcludedAndPersonalSendersNeedNoClassification) {
  const auto sms = source("b", R"({"exclude_keywords":["95555"]})");
  ASSERT_TRUE(pass(sms));  // the position
  arrive("excluded-1", kSpend);
  arrive("personal-1", "晚上一起吃饭吗？", person);
  ASSERT_TRUE(pass(sms));
  EXPECT_EQ(claim_state("excluded-1"), "excluded");
  EXPECT_EQ(claim_state("personal-1"), "private_or_other");
  EXPECT_EQ(count("excluded"), 1u);
  EXPECT_EQ(count("skipped"), 1u);
  EXPECT_TRUE(chat.requests().empty());
}

TEST_F(LiveSmsTest, ACodeAlertsWhileUnlockedAndIsWithheldWhileLocked) {
  const auto sms = source("c");
  ASSERT_TRUE(pass(sms));
  testing::LogCapture log;
  chat.answer(ChatFake::completion(code_answer()));
  arrive("code-1", kCode);
  platform::native::set_sms_code_alerts_allowed(false);
  ASSERT_TRUE(pass(sms));
  EXPECT_EQ(claim_state("code-1"), "code");
  EXPECT_TRUE(platform::native::sms_code_alerts_allowed());
  // This core has no session host: the alert is handed to it and refused.
  auto dispatched = [&] {
    int n = 0;
    for (const auto& line : log.lines()) n += line == "LIVE_SMS_CODE_ALERT_DISPATCH_FAILED category=redacted_error";
    return n;
  };
  EXPECT_EQ(dispatched(), 1);

  core().runtime().lock_anyway()->presence.locked = true;
  chat.answer(ChatFake::completion(code_answer()));
  arrive("code-2", kCode);
  ASSERT_TRUE(pass(sms));
  EXPECT_EQ(claim_state("code-2"), "code");
  EXPECT_FALSE(platform::native::sms_code_alerts_allowed());
  EXPECT_EQ(dispatched(), 1);
  EXPECT_EQ(count("classified"), 2u);
  EXPECT_EQ(value("SELECT count(*) FROM jobs WHERE source_id='" + sms.id + "'"), "0");
}

TEST_F(LiveSmsTest, AClassificationThatTakesTooLongFails) {
  const auto sms = source("d");
  ASSERT_TRUE(pass(sms));
  testing::LogCapture log;
  Reply stalled;
  stalled.stall = true;
  chat.answer(stalled);
  arrive("slow-1", kSpend);
  ASSERT_TRUE(pass(sms, Timing{.classification = 300ms}));
  EXPECT_EQ(claim_state("slow-1"), "classification_failed");
  EXPECT_EQ(count("failed"), 1u);
  EXPECT_EQ(*status().find("counts")->find("last_failure")->as_string(), "短信分类超时");
  const auto lines = log.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "SMS_CLASSIFICATION_FAILED category=timeout"), lines.end());
  EXPECT_EQ(status_text("status"), "watching");
}

TEST_F(LiveSmsTest, AStoreLostBeforeTheDecisionLeavesThePermissionChanged) {
  const auto sms = source("e");
  ASSERT_TRUE(pass(sms));
  const std::string mark = value("SELECT value FROM meta WHERE key='sms-watermark:" + sms.id + ":initial'");
  testing::fakes::Gate gate;
  Reply held = ChatFake::completion(account_answer());
  held.hold = gate;
  chat.answer(held);
  arrive("lost-1", kSpend);
  platform::native::set_sms_code_alerts_allowed(true);
  Result<void> outcome;
  std::thread passing([&] { outcome = pass(sms); });
  ASSERT_TRUE(eventually([&] { return chat.requests().size() == 1; }));
  std::filesystem::remove(chat_db->path());
  gate.open();
  passing.join();
  ASSERT_TRUE(outcome) << outcome.error().message;
  EXPECT_EQ(claim_state("lost-1"), "permission_changed");
  EXPECT_EQ(status_text("status"), "not_found");
  EXPECT_FALSE(platform::native::sms_code_alerts_allowed());
  EXPECT_EQ(count("classified"), 0u);
  EXPECT_EQ(value("SELECT count(*) FROM jobs WHERE source_id='" + sms.id + "'"), "0");
  // The position stayed: the message is read again once the store is back.
  EXPECT_EQ(value("SELECT value FROM meta WHERE key='sms-watermark:" + sms.id + ":initial'"), mark);
}

TEST_F(LiveSmsTest, StatusesWithoutAClassifierWhenSwitchedOffAndAfterAFailedPass) {
  auto sms = source("f");
  core().settings().lock_anyway()->summary.model = "";
  ASSERT_TRUE(pass(sms));  // the first pass still takes the position
  EXPECT_EQ(status_text("status"), "needs_ai");
  EXPECT_EQ(status_text("message"), "已开始等待新短信，请配置分类 AI。");
  arrive("waiting-1", kSpend);
  ASSERT_TRUE(pass(sms));
  EXPECT_EQ(status_text("message"), "读取可用，尚未配置分类 AI；开启之后的新短信等待配置，不按原文播报。");
  EXPECT_EQ(claim_state("waiting-1"), "<none>");
  EXPECT_TRUE(*status().find("available")->as_bool());

  // The task: switched off after "needs_ai", the status says so once.
  auto task = start_task(harness.shared(), Timing{.pause = 50ms});
  sms.enabled = false;
  auto off = harness.run(core().db().save_source(sms, std::nullopt));
  ASSERT_TRUE(off) << off.error().message;
  ASSERT_TRUE(eventually([&] { return status_text("status") == "disabled"; }));
  EXPECT_EQ(status_text("message"), "短信接收已关闭。");
  EXPECT_TRUE(*status().find("available")->as_bool());

  // A stored position that does not read fails every pass.
  core().settings().lock_anyway()->summary.model = "m";
  auto put = core().db().call_blocking([&](storage::db::Connection& c) {
    return storage::db::execute(c, "UPDATE meta SET value='{' WHERE key=?1", {"sms-watermark:" + sms.id + ":initial"});
  });
  ASSERT_TRUE(put);
  platform::native::set_sms_code_alerts_allowed(true);
  off->enabled = true;
  ASSERT_TRUE(harness.run(core().db().save_source(*off, std::nullopt)));
  ASSERT_TRUE(eventually([&] { return status_text("status") == "read_error"; }));
  task.abort();
  EXPECT_EQ(status_text("message"), "短信读取或保存未完成，未按原文播报；稍后重试。");
  EXPECT_FALSE(*status().find("available")->as_bool());
  EXPECT_FALSE(platform::native::sms_code_alerts_allowed());
  EXPECT_EQ(count("skipped"), 0u);
}

// A pass that classifies while the test changes something, then lets
// the answer through.
Result<void> pass_while_classifying(LiveSmsTest& test, ChatFake& chat, const domain::model::jobs::Source& source,
                                    const std::function<void()>& change);

TEST_F(LiveSmsTest, ChangesDuringTheClassificationAreSeenBeforeTheDecision) {
  auto sms = source("g");
  ASSERT_TRUE(pass(sms));
  const std::string mark_key = "'sms-watermark:" + sms.id + ":initial'";
  const std::string mark = value("SELECT value FROM meta WHERE key=" + mark_key);

  // New summary settings: the answer is dropped, the claim waits and the
  // position stays, so the message is classified again under the new ones.
  arrive("key-1", kSpend);
  ChatFake other;
  auto changed = pass_while_classifying(*this, chat, sms, [&] {
    core().settings().lock_anyway()->summary.base_url = other.base_url();
  });
  ASSERT_TRUE(changed) << changed.error().message;
  EXPECT_EQ(claim_state("key-1"), "claimed");
  EXPECT_EQ(value("SELECT value FROM meta WHERE key=" + mark_key), mark);
  other.answer(ChatFake::completion(account_answer()));
  ASSERT_TRUE(pass(sms));
  EXPECT_EQ(claim_state("key-1"), "notice");
  EXPECT_EQ(other.requests().size(), 1u);
  EXPECT_EQ(count("classified"), 1u);
  core().settings().lock_anyway()->summary.base_url = chat.base_url();

  // The source switched off meanwhile: nothing is said.
  arrive("off-1", kSpend);
  auto switched = pass_while_classifying(*this, chat, sms, [&] {
    auto current = harness.run(core().db().source(sms.id));
    ASSERT_TRUE(current && *current);
    (*current)->enabled = false;
    ASSERT_TRUE(harness.run(core().db().save_source(**current, std::nullopt)));
  });
  ASSERT_TRUE(switched) << switched.error().message;
  EXPECT_EQ(claim_state("off-1"), "policy_changed");
  EXPECT_EQ(count("classified"), 1u);
  EXPECT_EQ(value("SELECT count(*) FROM jobs WHERE source_id='" + sms.id + "'"), "1");
}

Result<void> pass_while_classifying(LiveSmsTest& test, ChatFake& chat, const domain::model::jobs::Source& source,
                                    const std::function<void()>& change) {
  testing::fakes::Gate gate;
  Reply held = ChatFake::completion(account_answer());
  held.hold = gate;
  const std::size_t before = chat.requests().size();
  chat.answer(held);
  Result<void> outcome = fail("not run");
  std::thread passing([&] { outcome = test.harness.run(process_source(test.harness.core(), source)); });
  EXPECT_TRUE(LiveSmsTest::eventually([&] { return chat.requests().size() == before + 1; }));
  change();
  gate.open();
  passing.join();
  return outcome;
}

TEST(NoticeInput, TheItemOfANotice) {
  const domain::sms_policy::SmsMessage message{"guid-1", "95555", kSpend, "SMS", 1};
  const std::string key = claim_key(message);
  EXPECT_EQ(key.size(), 64u);
  EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
  const auto item = notice_input(message, key, "账户有一笔支出", "en");
  EXPECT_EQ(item.title, "95555 【招商银行】 · 服务短信");
  EXPECT_EQ(item.body, kSpend);
  EXPECT_EQ(item.event_id, "sms:" + key);
  EXPECT_EQ(item.ttl_seconds, std::optional<std::uint64_t>(86'400));
  EXPECT_EQ(item.output_language, "en");
  EXPECT_EQ(item.notice_text, std::optional<std::string>("账户有一笔支出"));
}

}  // namespace
}  // namespace tovu::app::live_sms
