// The mail review rows over a started core whose data directory an earlier
// run left with a finished review, a review cut short while running and a
// pending result whose source is gone: the start settles them, the rows
// answer from the store over the control socket, and the summary job is
// spoken through the system voice into the null output.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/core/player_output.h"
#include "app/scheduler/delivery/task.h"
#include "base/json/parse.h"
#include "base/json/write.h"
#include "control/dispatch.h"
#include "domain/mail_policy/records.h"
#include "domain/mail_review/keys.h"
#include "domain/mail_review/review_item.h"
#include "domain/mail_review/review_run.h"
#include "domain/model/jobs/source.h"
#include "domain/record/record.h"
#include "platform/speech/audio_player.h"
#include "platform/speech/null_backend.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db_fixture.h"
#include "support/control_server.h"
#include "support/fakes/native_ui.h"
#include "support/mail_analysis.h"

namespace tovu::control {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using domain::mail_review::ReviewRun;
using testing::ControlServer;

// The request id carried inside replay parameters. Two tests use it for different reviews,
// "finished" and "english".
constexpr const char* kRequest = "0b6f3a43-5a3e-4c55-9e68-7f0b3c2d1e0f";

// Account and mailbox are the same for each run and member uids restart at 1, so uid_validity is
// what keeps the ledger keys of two runs apart. Give a new run a number not yet used in this file.
ReviewRun run_of(const std::string& id, std::string_view state, std::uint32_t uid_validity,
                 std::string source_id = "mail-src") {
  ReviewRun r;
  r.id = id;
  r.attempt = "attempt-" + id;
  r.source_id = std::move(source_id);
  r.source_name = "Mail";
  r.from = "2024-01-01";
  r.through = "2024-01-31";
  r.account = "account";
  r.mailbox = "INBOX";
  r.uid_validity = uid_validity;
  r.state = std::string(state);
  r.created_at = 1;
  r.updated_at = 1;
  return r;
}

// Statements run on the connection, in order; the first failure answers.
Result<void> statements(storage::db::Connection& c, const std::vector<std::pair<std::string, std::vector<std::string>>>& all) {
  // Stops at the first statement that fails to prepare, bind or run, and opens no transaction of
  // its own.
  for (const auto& [sql, params] : all) {
    auto statement = storage::db::Statement::prepare(c, sql);
    if (!statement) return fail(statement.error().message);
    for (std::size_t i = 0; i < params.size(); ++i) {
      // SQLite numbers its parameters from 1, so params[0] goes to ?1.
      const int index = static_cast<int>(i + 1);
      // The text "NULL" stands for an SQL null, so these rows cannot hold that word as a plain
      // string value.
      auto bound = params[i] == "NULL" ? statement->bind_null(index) : statement->bind_text(index, params[i]);
      if (!bound) return fail(bound.error().message);
    }
    if (auto done = statement->run(); !done) return done;
  }
  return {};
}

// The run stored with its members: "done" (an ordinary analysed mail),
// "headers" (analysed from the headers), "failed", "pending".
Result<void> store(storage::db::Connection& c, const ReviewRun& r, const std::vector<std::string>& members) {
  using domain::mail_policy::analysis_table;
  using domain::mail_policy::mail_message_table;
  std::vector<std::pair<std::string, std::vector<std::string>>> all;
  all.push_back({"INSERT INTO mail_reviews VALUES(?1,?2,1,?3)",
                 {r.id, r.source_id, domain::record::to_text(r, domain::mail_review::review_run_table())}});
  // Members get uids 1, 2, 3 and on in the order given, so tests can tell from the position in the
  // list which mail has which state.
  std::uint32_t uid = 0;
  for (const auto& state : members) {
    ++uid;
    // Built with the domain's own function, so the keys are the ones the review code computes for
    // the same mails.
    const std::string key = domain::mail_review::identity(r.account, r.mailbox, r.uid_validity, uid);
    const domain::mail_policy::MailMessage mail{uid, "Subject " + std::to_string(uid), "sender@example.com",
                                                "Mon, 1 Jan 2024 10:00:00 +0000", "Hello"};
    // Made for each member but written only for the analysed ones; the others get a null in its
    // place.
    auto analysis = testing::analysis("important", "Note " + std::to_string(uid));
    if (state == "headers") analysis.basis = "headers";
    // "headers" is not a state of the ledger: such a mail is stored as "done" and differs only in
    // the basis of its analysis. "failed" and "pending" are stored as they stand.
    const bool analysed = state == "done" || state == "headers";
    all.push_back({"INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid,message_json,header_json,"
                   "body_state,analysis_state,analysis_json) VALUES(?1,?2,?3,?4,?5,?6,?7,'loaded',?8,?9)",
                   {key, r.account, r.mailbox, std::to_string(r.uid_validity), std::to_string(uid),
                    domain::record::to_text(mail, mail_message_table()),
                    domain::record::to_text(domain::mail_review::header_copy(mail), mail_message_table()),
                    analysed ? std::string("done") : state, analysed ? domain::record::to_text(analysis, analysis_table()) : "NULL"}});
    // Ties the ledger row to the run. The ledger row goes in first, so a member never names a mail
    // that is not there yet.
    all.push_back({"INSERT INTO mail_review_members VALUES(?1,?2)", {r.id, key}});
  }
  return statements(c, all);
}

// Builds the member list for store: repeat("done", 3) is three analysed mails with uids 1 to 3.
std::vector<std::string> repeat(std::string state, std::size_t n) { return std::vector<std::string>(n, state); }

// Times the null output received the first samples of a sound.
std::atomic<int> spoken_samples{0};

// What the stop left: a finished run owing its result, a run cut short
// while running, and a finished one owing its result whose source is gone.
void seed(const std::filesystem::path& dir, runtime::Runtime& runtime, app::host::CoreOptions& options) {
  // Runs before the core exists, so it opens the profile database itself and must close it again
  // before the core takes over.
  auto opened = storage::db::Database::open_profile(dir);
  ASSERT_TRUE(opened) << opened.error().message;
  storage::db::Database db = std::move(*opened);
  domain::model::jobs::Source source;
  source.id = "mail-src";
  source.name = "Mail";
  source.kind = "webhook";
  source.enabled = true;
  source.sensitivity = "normal";
  source.config = json::Value::object();
  // The only source saved. Nothing is stored under "gone", which is what makes the third run an
  // orphan.
  ASSERT_TRUE(runtime::block_on(runtime, db.save_source(source, std::nullopt)));
  auto seeded = db.call_blocking([](storage::db::Connection& c) -> Result<void> {
    ReviewRun orphan = run_of("orphan", "completed", 3, "gone");
    orphan.attempt.clear();
    // Three runs with uid validity 1, 2 and 3: three analysed mails, two pending ones, and one
    // analysed mail whose source does not exist.
    for (const auto& [run, members] : {std::pair{run_of("finished", "completed", 1), repeat("done", 3)},
                                       std::pair{run_of("left", "running", 2), repeat("pending", 2)},
                                       std::pair{orphan, repeat("done", 1)}}) {
      if (auto stored = store(c, run, members); !stored) return stored;
    }
    // Both completed runs owe a result, so the start has to tell them apart by their source alone.
    // The run called "left" owes none.
    return statements(c, {{"INSERT INTO mail_review_result_pending VALUES('finished'),('orphan')", {}}});
  });
  ASSERT_TRUE(seeded) << seeded.error().message;
  // Has to happen before the core opens the same directory, or two owners would have the database
  // open at once.
  testing::close_database(db);
  auto backend = std::make_shared<platform::speech::NullBackend>();
  // The counter is atomic because the backend may call this from another thread while the test
  // polls it.
  backend->on_first_samples([] { ++spoken_samples; });
  auto player = platform::speech::AudioPlayer::create(backend);
  ASSERT_TRUE(player);
  // The real player runs on the null backend, so the speech path is exercised up to the output
  // without a sound device.
  options.audio = std::make_shared<app::core::PlayerOutput>(std::move(*player));
  options.native = std::make_shared<testing::fakes::FakeNativeUi>();
}

// Runs during static initialisation, ahead of the test bodies, so the hook is in place when a test
// first gets the server and the core is started. The comma expression stores the function and
// yields true just to have something to initialise.
const bool kSeeded = (ControlServer::prepare() = seed, true);

// One core serves all tests here, so what a test stores or sets stays for the later ones. That is
// why each test uses run ids of its own.
app::core::Core& core() { return *ControlServer::get().state().core; }

// Gives the first value of the result as text. An exception from the helper is turned into an
// error inside the callback, so it does not escape into the database code, and a failure or an
// empty result comes back as a marked string that shows up in the failed comparison.
std::string run_sql(const std::string& sql) {
  auto values = core().db().call_blocking([sql](storage::db::Connection& c) -> Result<std::vector<std::string>> {
    try {
      return testing::column(c, sql);
    } catch (const std::exception& error) {
      return fail(error.what());
    }
  });
  if (!values) return "<failed: " + values.error().message + ">";
  return values->empty() ? "<no row>" : values->front();
}

// Writes rows directly through the running core's database, past the review actions, so a test can
// set up states without analysing any mail.
void put(const ReviewRun& r, const std::vector<std::string>& members) {
  auto stored = core().db().call_blocking([&](storage::db::Connection& c) { return store(c, r, members); });
  ASSERT_TRUE(stored) << stored.error().message;
}

// Reads the run as it is stored, which can differ from the state that the review list shows for
// it.
ReviewRun stored_run(const std::string& id) {
  return *ControlServer::get().run(core().db().load_review(id));
}

// Dispatches on the core without the socket, so the tests see the action's own error text and no
// operation wrapped around the value.
dispatch::Answer run(std::string_view method, std::string params) {
  return ControlServer::get().run(dispatch::dispatch(core(), std::string(method), *json::parse(params)));
}

// The prefix keeps a success whose value is a string from passing for an error with the same
// words.
std::string text(const dispatch::Answer& answer) {
  return answer ? "ok " + json::write_compact(*answer) : "err " + answer.error().message;
}

// The pointer leads into the list passed in, so that list must outlive it. A missing id gives
// null, which the tests use to show that a run is hidden.
const json::Value* listed(const json::Value& list, std::string_view id) {
  for (const auto& entry : *list.as_array()) {
    if (*entry.find("id")->as_string() == id) return &entry;
  }
  return nullptr;
}

TEST(ReviewStart, SettlesRunsAndDeliversPendingResults) {
  (void)kSeeded;
  const ReviewRun left = stored_run("left");
  // The run was stored as "running". No work can still be going on after a restart, so the start
  // changes it to a state the user can retry from.
  EXPECT_EQ(left.state, "interrupted");
  EXPECT_EQ(left.error, "上次回顾中断，点击重试继续；已完成项不会重复分析");
  // Delivery and the pending mark change together: a result that got its delivery row is no longer
  // owed, so a later start will not deliver it again.
  EXPECT_EQ(run_sql("SELECT COUNT(*) FROM mail_review_delivery WHERE run_id='finished'"), "1");
  EXPECT_EQ(run_sql("SELECT COUNT(*) FROM mail_review_result_pending WHERE run_id='finished'"), "0");
  EXPECT_EQ(stored_run("finished").state, "completed");
  // Without its source the result can't be delivered, yet the mark is kept, so the debt is neither
  // paid nor forgotten.
  EXPECT_EQ(run_sql("SELECT COUNT(*) FROM mail_review_result_pending WHERE run_id='orphan'"), "1");
  EXPECT_EQ(run_sql("SELECT COUNT(*) FROM mail_review_delivery WHERE run_id='orphan'"), "0");
}

TEST(ReviewRows, SummaryIsSpokenListedAndReplayedOnceOverTheSocket) {
  auto& server = ControlServer::get();
  {
    // The guard lives only in this block, so the settings are unlocked again before the requests
    // below need them. The values remove what could hold speech back: quiet hours, mute and, with
    // the presence set next, an absent or locked user.
    auto settings = core().settings().lock_anyway();
    settings->speech.provider = "system";
    settings->output_language = "zh";
    settings->quiet_schedule_enabled = false;
    settings->presence_enabled = true;
    settings->caption_mode = "off";
    settings->muted = false;
  }
  {
    auto state = core().runtime().lock_anyway();
    state->presence.state = "present";
    state->presence.locked = false;
  }
  auto client = server.client("gui");
  // A keyed request answers its operation with the value.
  auto call = [&](std::string method, std::string params, std::optional<std::string> key = std::nullopt) {
    auto answer = server.run(client::call(client, std::move(method), *json::parse(params), key));
    // Unwraps keyed answers so both kinds look alike to the test; an unkeyed request already
    // answers the bare value.
    if (answer && key) answer = *answer->find("value");
    return answer;
  };
  auto enqueued = call("enqueue_mail_review_summary", R"({"id":"finished"})", "enqueue-1");
  ASSERT_TRUE(enqueued) << enqueued.error().message;
  ASSERT_TRUE(enqueued->is_string()) << json::write_compact(*enqueued);
  const std::string job_id = *enqueued->as_string();
  auto job = *core().db().call_blocking([&](storage::db::Connection& c) { return storage::db::job_from(c, job_id); });
  EXPECT_EQ(job.title, "本次邮件回顾");
  // The start had already delivered this review, so asking for it by hand must answer that job and
  // not add a second one.
  EXPECT_EQ(run_sql("SELECT COUNT(*) FROM jobs WHERE json_extract(data,'$.kind')='mail_review'"), "1");

  // Started only now, so the job is looked up and counted before anything can begin to play it.
  runtime::TaskHandle worker = server.runtime().spawn(app::scheduler::delivery::task(server.state().core), "delivery");
  // The summary plays in real time; its first sound reaching the output will do.
  std::string status;
  // Waits up to 30 seconds, 600 rounds of 50 ms, and leaves as soon as the first samples arrive.
  for (int i = 0; i < 600 && spoken_samples == 0; ++i) {
    std::this_thread::sleep_for(50ms);
  }
  // Read before the worker is aborted, so the value shows what delivery itself had reached and not
  // what the abort may leave.
  status = run_sql("SELECT status FROM jobs WHERE id='" + job_id + "'");
  worker.abort();
  EXPECT_GT(spoken_samples, 0);
  EXPECT_TRUE(status == "playing" || status == "completed") << status;

  auto reviews = call("get_mail_reviews", "{}");
  ASSERT_TRUE(reviews) << reviews.error().message;
  const json::Value* finished = listed(*reviews, "finished");
  ASSERT_NE(finished, nullptr);
  EXPECT_EQ(json::write_compact(*finished->find("summary_job")), "\"" + job_id + "\"");
  // Holds because the worker has been stopped; a job still being played could move on between the
  // two reads.
  EXPECT_EQ(*finished->find("summary_status")->as_string(), status);
  EXPECT_NE(listed(*reviews, "left"), nullptr);
  // The orphan's row is still stored, but a review whose source is gone is left out of the list.
  EXPECT_EQ(listed(*reviews, "orphan"), nullptr);

  const std::string params = std::string(R"({"id":"finished","request_id":")") + kRequest + "\"}";
  auto first = call("replay_mail_review_summary", params, "replay-1");
  ASSERT_TRUE(first) << first.error().message;
  // A new socket key with the same request id inside. The new key lets the request through to the
  // action instead of being answered from the first one's record, so it is the request id that
  // makes the replay happen once.
  auto again = call("replay_mail_review_summary", params, "replay-2");
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(*again, *first);
  // A replay is a job of its own; the original summary job is not reused.
  EXPECT_NE(*first->as_string(), job_id);
  EXPECT_EQ(run_sql("SELECT COUNT(*) FROM mail_review_replays WHERE run_id='finished'"), "1");
  // The grant names the replay's job, not that of the first summary.
  EXPECT_EQ(core().runtime().lock_anyway()->manual_grant, *first->as_string());
}

TEST(ReviewRows, ListShowsDisplayStatesWithoutStoringThem) {
  // Ten members: six analysed, one analysed from its headers, three failed. Nothing is pending, so
  // the run counts as ended with gaps: it shows as "partial" and can still be summarised.
  put(run_of("partial", "completed", 10), [] {
    auto m = repeat("done", 6);
    m.push_back("headers");
    for (int i = 0; i < 3; ++i) m.push_back("failed");
    return m;
  }());
  // Also ten members, but two are pending. Unfinished work outweighs the stored "completed", so it
  // shows as "interrupted" and no summary is allowed.
  put(run_of("unfinished", "completed", 11), [] {
    auto m = repeat("done", 7);
    m.push_back("failed");
    m.push_back("pending");
    m.push_back("pending");
    return m;
  }());
  auto reviews = run("get_mail_reviews", "{}");
  ASSERT_TRUE(reviews) << reviews.error().message;
  const json::Value* partial = listed(*reviews, "partial");
  ASSERT_NE(partial, nullptr);
  EXPECT_EQ(*partial->find("state")->as_string(), "partial");
  EXPECT_EQ(json::write_compact(*partial->find("header_only")), "1");
  EXPECT_EQ(json::write_compact(*partial->find("can_summarize")), "true");
  EXPECT_EQ(json::write_compact(*partial->find("analysis_started")), "true");
  EXPECT_EQ(json::write_compact(*partial->find("summary_job")), "null");
  EXPECT_EQ(partial->find("scope_id")->as_string()->size(), 64u);
  const json::Value* unfinished = listed(*reviews, "unfinished");
  ASSERT_NE(unfinished, nullptr);
  EXPECT_EQ(*unfinished->find("state")->as_string(), "interrupted");
  EXPECT_EQ(json::write_compact(*unfinished->find("can_summarize")), "false");
  // The failed mail is not counted: seven analysed of ten, though eight are settled.
  EXPECT_EQ(json::write_compact(*unfinished->find("completed")), "7");
  // The list derives its states while answering; a read must not write them back over the stored
  // ones.
  EXPECT_EQ(stored_run("partial").state, "completed");
  EXPECT_EQ(stored_run("unfinished").state, "completed");
}

TEST(ReviewRows, ItemsArePagedFiftyAtATimeWithoutMessages) {
  // With 120 members the pages hold 50, 50 and 20, so the test covers full pages as well as a
  // short last one.
  put(run_of("paged", "completed", 12), repeat("done", 120));
  std::vector<std::size_t> sizes;
  std::string params = R"({"id":"paged"})";
  for (int page = 0; page < 3; ++page) {
    auto answer = run("get_mail_review_items", params);
    ASSERT_TRUE(answer) << answer.error().message;
    const auto& items = *answer->find("items")->as_array();
    sizes.push_back(items.size());
    for (const auto& item : items) {
      // The list leaves out the full message and gives the header copy, although the ledger holds
      // both for each mail.
      EXPECT_TRUE(item.find("message")->is_null());
      EXPECT_FALSE(item.find("header")->is_null());
    }
    const json::Value& next = *answer->find("next");
    if (page < 2) {
      ASSERT_FALSE(next.is_null());
      // The cursor is the uid of the last item given, and the next page takes those below it. From
      // uids 120 down to 1, page one ends at 71 and page two at 21, which leaves 20 down to 1 for
      // the last page.
      EXPECT_EQ(json::write_compact(next), json::write_compact(*items.back().find("uid")));
      // Copies the cursor into new text, because next refers into an answer that is gone when this
      // iteration ends.
      params = R"({"id":"paged","before":)" + json::write_compact(next) + "}";
    } else {
      EXPECT_TRUE(next.is_null());
    }
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{50, 50, 20}));
}

TEST(ReviewRows, EnqueueMakesOneJobAndCancelKeepsACancelledRun) {
  put(run_of("twice", "completed", 13), repeat("done", 2));
  auto first = run("enqueue_mail_review_summary", R"({"id":"twice"})");
  ASSERT_TRUE(first) << first.error().message;
  // The second request answers the same job id, so a repeated click does not queue the summary
  // twice.
  EXPECT_EQ(run("enqueue_mail_review_summary", R"({"id":"twice"})"), first);
  EXPECT_EQ(run_sql("SELECT COUNT(*) FROM mail_review_delivery WHERE run_id='twice'"), "1");
  // Its only mail is still pending, so there is neither a finished set nor a usable result to
  // summarise.
  put(run_of("unready", "completed", 14), repeat("pending", 1));
  EXPECT_EQ(text(run("enqueue_mail_review_summary", R"({"id":"unready"})")),
            "err 仍有未完成项或没有可用结果，暂不能生成汇总");
  // All its mails are analysed, so the missing source is the one thing left to refuse it for.
  put(run_of("homeless", "completed", 15, "nowhere"), repeat("done", 1));
  EXPECT_EQ(text(run("enqueue_mail_review_summary", R"({"id":"homeless"})")), "err 原邮箱来源已删除，不能补入队列");

  EXPECT_EQ(text(run("cancel_mail_review", R"({"id":"twice"})")), "ok null");
  // Cancelling a cancelled run succeeds again with the same empty answer and leaves the state as
  // it was.
  EXPECT_EQ(text(run("cancel_mail_review", R"({"id":"twice"})")), "ok null");
  EXPECT_EQ(stored_run("twice").state, "cancelled");

  // The run is marked failed although both of its mails have results, so reusing them can complete
  // it without a new analysis.
  put(run_of("reused", "failed", 16), repeat("done", 2));
  auto reused = run("reuse_mail_review_results", R"({"id":"reused"})");
  ASSERT_TRUE(reused) << reused.error().message;
  EXPECT_EQ(*reused->find("state")->as_string(), "completed");
  EXPECT_EQ(json::write_compact(*reused->find("reused")), "true");
  EXPECT_EQ(reused->find("scope_id")->as_string()->size(), 64u);
}

TEST(ReviewRows, ReplayIsRefusedForAnotherLanguageAndALockedScreen) {
  // Each refusal below is cleared before the next request, so the three checks show in turn: the
  // language, then the locked screen, then the missing summary.
  put(run_of("english", "completed", 17), repeat("done", 1));
  const std::string params = std::string(R"({"id":"english","request_id":")") + kRequest + "\"}";
  // The guard is a temporary that unlocks at the end of this statement, so the request that
  // follows can take the settings lock itself.
  core().settings().lock_anyway()->output_language = "en";
  EXPECT_EQ(text(run("replay_mail_review_summary", params)),
            "err 这次回顾使用其他语言，请按当前语言重新检查日期范围");
  core().settings().lock_anyway()->output_language = "zh";
  core().runtime().lock_anyway()->presence.locked = true;
  EXPECT_EQ(text(run("replay_mail_review_summary", params)), "err 请先解锁电脑");
  core().runtime().lock_anyway()->presence.locked = false;
  // With language and lock in order, what remains is that no summary was ever enqueued for this
  // run, so there is nothing to replay.
  EXPECT_EQ(text(run("replay_mail_review_summary", params)), "err 汇总尚未就绪");
}

}  // namespace
}  // namespace tovu::control
