// Mail visibility end to end on a started core: queued jobs of a promotion,
// a verification-code mail and an ordinary mail, and an already spoken
// review job over three mails of which one was classified a promotion
// afterwards. Over a real control socket the list and the counts show only
// the ordinary mail's job and the review job, whose text is made again from
// its two remaining mails; the delivery worker speaks the ordinary mail's
// job through the system voice into the null output and neither hidden one.
#include <gtest/gtest.h>

#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/events.h"
#include "app/scheduler/delivery/task.h"
#include "app/shutdown.h"
#include "base/json/write.h"
#include "control/client.h"
#include "control/leases.h"
#include "control/server/connection.h"
#include "control/server/state.h"
#include "delivery_fixture.h"
#include "domain/mail_policy/analysis.h"
#include "domain/mail_policy/records.h"
#include "domain/mail_review/review_run.h"
#include "domain/model/jobs/event_record.h"
#include "domain/record/record.h"
#include "storage/db/mail_visibility.h"
#include "storage/private_files.h"
#include "support/mail_analysis.h"

namespace tovu::app::scheduler::delivery {
namespace {

using namespace std::chrono_literals;
using domain::mail_policy::Analysis;
using domain::mail_policy::MailMessage;
using domain::model::jobs::EventRecord;
using testing::DeliveryTest;
namespace db = storage::db;
namespace asio = boost::asio;

using testing::analysis;
using testing::promotion;
using testing::verification;

// A control server on the harness's core: token file, socket and accept
// loop, as the service entry makes them.
class SocketServer {
 public:
  // The order matters: directory and token file come first, then the whole state, then the socket,
  // and the accept loop last, since a client may connect as soon as the socket listens.
  SocketServer(runtime::Runtime& runtime, std::shared_ptr<core::Core> core, const std::filesystem::path& dir)
      : dir_(dir) {
    EXPECT_TRUE(storage::private_files::directory(dir / "control").has_value());
    const std::string token = std::string(40, 't') + "-owner-token";
    EXPECT_TRUE(storage::private_files::write(dir / "control/owner.token", token, std::nullopt).has_value());
    auto [sender, receiver] = app::make_shutdown();
    // Kept as a member so that the receiving end lives as long as the server, not just until the
    // constructor returns.
    receiver_.emplace(std::move(receiver));
    state_ = std::make_shared<control::server::ServerState>();
    state_->owner_token = token;
    state_->core = std::move(core);
    state_->events = std::make_shared<app::events::Events>(128);
    state_->shutdown = sender;
    state_->leases = std::make_shared<control::leases::Leases>();
    // Must be filled before the accept loop starts, which spawns each connection through it.
    state_->request_tasks.emplace(runtime);
    // Binding a local socket fails when its path already exists, so a socket file left by an
    // earlier server is removed first.
    std::filesystem::remove(dir / "control/owner.sock");
    listener_.emplace(runtime.executor(),
                      asio::local::stream_protocol::endpoint((dir / "control/owner.sock").string()));
    accept_ = runtime.spawn(accept_loop(*listener_, state_), "accept");
  }
  ~SocketServer() {
    // The accept loop must have ended before the acceptor is touched from
    // this thread: its cancellation runs on a runtime worker.
    accept_.abort();
    // The loop holds a reference to the listener, so it has to be over before that member is
    // closed and destroyed.
    accept_.join_blocking();
    listener_->close();
  }

 private:
  // The state is passed by value, so the coroutine shares its ownership; the listener is only
  // borrowed from the server object.
  static asio::awaitable<void> accept_loop(asio::local::stream_protocol::acceptor& listener,
                                           std::shared_ptr<control::server::ServerState> state) {
    for (;;) {
      // A failed or cancelled accept throws here, which is the way out of the endless loop.
      auto socket = co_await listener.async_accept(asio::use_awaitable);
      state->request_tasks->spawn(serve(std::move(socket), state), "connection");
    }
  }
  // Each connection runs as its own task with its own share of the state. Its result is dropped,
  // so one that ends in an error does not stop the accept loop.
  static asio::awaitable<void> serve(control::Stream socket, std::shared_ptr<control::server::ServerState> state) {
    (void)co_await control::server::connection::run(std::move(socket), state, std::nullopt);
  }

  std::filesystem::path dir_;
  std::shared_ptr<control::server::ServerState> state_;
  std::optional<app::ShutdownReceiver> receiver_;
  // Optional because it is built in the constructor's body, after the old socket file is gone.
  std::optional<asio::local::stream_protocol::acceptor> listener_;
  runtime::TaskHandle accept_;
};

// Writes mails, events and jobs straight into the tables, without intake or a review by the chat
// service, and asks the control server about them as a client would.
class MailVisibilityDelivery : public DeliveryTest {
 protected:
  // Binds each parameter as text, the first to ?1, numbers included. A failure is reported with
  // the statement's text.
  void sql(const std::string& text, std::vector<std::string> params = {}) {
    auto done = core.db().call_blocking([text, params](db::Connection& c) -> Result<void> {
      auto statement = db::Statement::prepare(c, text);
      if (!statement) return fail(std::move(statement.error()));
      for (std::size_t i = 0; i < params.size(); ++i) {
        if (auto bound = statement->bind_text(static_cast<int>(i + 1), params[i]); !bound) return bound;
      }
      return statement->run();
    });
    ASSERT_TRUE(done) << done.error().message << " in " << text;
  }

  // A ledger mail; its kind as `remember` stores it, or `kind` set later.
  void mail(const std::string& key, std::uint32_t uid, const Analysis& a, const MailMessage& m,
            std::optional<std::string> kind = std::nullopt) {
    // The mail is stored as loaded and analysed, with the same message text as message and as
    // header (?3 is used twice).
    sql("INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid,message_json,header_json,body_state,"
        "analysis_state,analysis_json,summary_owner) VALUES(?1,'account','INBOX',1,?2,?3,?3,'loaded','done',?4,"
        "'live')",
        {key, std::to_string(uid), domain::record::to_text(m, domain::mail_policy::mail_message_table()),
         domain::record::to_text(a, domain::mail_policy::analysis_table())});
    // The visibility is derived from the analysis and the message. The pointer is to the lambda's
    // own copy, which lives through the call.
    auto remembered = core.db().call_blocking([key, a, m](db::Connection& c) {
      return db::mail_visibility::remember(c, key, a, &m);
    });
    ASSERT_TRUE(remembered) << remembered.error().message;
    // Replaces what was just remembered while the ledger keeps its analysis. So rev-c is still
    // analysed as important but counts as a promotion.
    if (kind) sql("INSERT OR REPLACE INTO mail_visibility VALUES(?1,?2)", {key, *kind});
  }

  // A queued job of one live mail event.
  void live_job(const std::string& id, const std::string& key, const std::string& text) {
    EventRecord event;
    event.id = "event-" + id;
    // The identity is the ledger key, which links the job, through its event, to the mail and its
    // visibility.
    event.mail_identity = key;
    event.source_kind = "mail";
    event.source_id = "local-ui";
    event.source = "Mail";
    event.title = "Mail " + id;
    event.body = text;
    event.priority = event.sensitivity = "normal";
    event.created_at = 1;
    sql("INSERT INTO events(id,source_id,created_at,data) VALUES(?1,?2,1,?3)",
        {event.id, event.source_id, event.to_text()});
    Job job = job_of(id, "mail_notice", text);
    job.event_ids = job.summary_event_ids = {event.id};
    job.summary_mode = "ai";
    // The language the fixture sets for output; a queued job in another language would not be
    // spoken as it stands.
    job.output_language = "zh";
    job.title = "Mail " + id;
    put(job);
  }

  // Opens a new connection for each request. Directory, method and parameters are passed as
  // coroutine parameters, which live in its frame, instead of being captured by the temporary
  // lambda. A failed connection and a refused request both come back as an error.
  Result<json::Value> call(const std::string& method, json::Value params) {
    return harness.run([](std::filesystem::path dir, std::string method,
                                 json::Value params) -> asio::awaitable<Result<json::Value>> {
      auto client = co_await control::client::connect(dir);
      if (!client) co_return fail(client.error());
      co_return co_await control::client::call(*client, method, std::move(params));
    }(storage::paths::mac_data_dir().value(), method, std::move(params)));
  }
};

// Runs in two stages: first the server is asked while the three live jobs are still queued, then
// the worker is started. The other way round, speaking the plain job would change the counts.
TEST_F(MailVisibilityDelivery, OnlyTheOrdinaryMailIsListedCountedAndSpoken) {
  const MailMessage promo_message{1, "Sale", "Shop", "Mon, 1 Jan 2024 10:00:00 +0000", "Buy now"};
  const MailMessage code_message{2, "Login", "Bank", "Mon, 1 Jan 2024 10:00:00 +0000", "123456 is your code"};
  const MailMessage plain_message{3, "Invoice", "Ann", "Mon, 1 Jan 2024 10:00:00 +0000", "Please pay"};
  // These three get their visibility from their analysis and message alone, with no kind set by
  // hand.
  mail("live-promo", 1, promotion(), promo_message);
  mail("live-code", 2, verification(), code_message);
  mail("live-plain", 3, analysis("important", "Pay the invoice"), plain_message);
  live_job("promo", "live-promo", "促销邮件内容。");
  live_job("code", "live-code", "验证码邮件内容。");
  live_job("plain", "live-plain", "普通邮件的内容。");

  // The spoken review job over three mails; the third is a promotion now.
  mail("rev-a", 11, analysis("important", "Contract signed"), {11, "Contract", "Bob", "Tue, 2 Jan 2024 09:00:00 +0000", "Signed"});
  mail("rev-b", 12, analysis("action", "Reply to the survey"), {12, "Survey", "Cat", "Wed, 3 Jan 2024 09:00:00 +0000", "Reply"});
  mail("rev-c", 13, analysis("important", "Summer offers"), {13, "Offers", "Shop", "Thu, 4 Jan 2024 09:00:00 +0000", "Deals"},
       "promotion");
  domain::mail_review::ReviewRun run;
  run.id = "run-e2e";
  run.source_id = "mail";
  run.source_name = "Mail";
  run.from = "2024-01-01";
  run.through = "2024-01-31";
  run.account = "account";
  run.mailbox = "INBOX";
  run.state = "completed";
  // All three mails count as completed, the later promotion too.
  run.total = run.completed = 3;
  sql("INSERT INTO mail_reviews VALUES('run-e2e','mail',1,?1)",
      {domain::record::to_text(run, domain::mail_review::review_run_table())});
  // The promotion stays a member of the run, so it can only be left out when the review is read.
  for (const char* key : {"rev-a", "rev-b", "rev-c"}) sql("INSERT INTO mail_review_members VALUES('run-e2e',?1)", {key});
  // The stored text names the promotion on purpose: if it were shown as it stands, the check for
  // "Summer offers" below would fail.
  Job review = job_of("review", "mail_review", "回顾了三封邮件，其中包括 Summer offers。");
  review.title = "本次邮件回顾";
  // Already spoken, so it counts towards the total but neither as queued nor as unspoken.
  review.status = "completed";
  review.created_at = 2;
  put(review);
  // Ties the job to its run, whose mails the shown text is made from.
  sql("INSERT INTO mail_review_delivery(run_id,job_id) VALUES('run-e2e','review')");

  // Uses the same data directory as call(), so the client finds this server's token and socket.
  SocketServer server(harness.runtime(), harness.shared(), storage::paths::mac_data_dir().value());
  auto listing = call("messages.list", json::Value::object());
  ASSERT_TRUE(listing) << listing.error().message;
  const json::Value& page = *listing;
  std::vector<std::string> listed;
  std::string review_preview;
  // Without an items member the list stays empty, and the comparison below fails and prints the
  // whole page.
  if (const json::Value* items = page.find("items")) {
    for (const json::Value& item : *items->as_array()) {
      listed.push_back(*item.find("id")->as_string());
      if (listed.back() == "review") review_preview = *item.find("preview")->as_string();
    }
  }
  // The review was created at 2 and the plain job at 1, so the newer comes first.
  EXPECT_EQ(listed, (std::vector<std::string>{"review", "plain"})) << json::write_compact(page);
  // The opening counts every analysed mail, as the detail does, and says
  // how many of them are withheld.
  EXPECT_TRUE(review_preview.starts_with("回顾了2024-01-01至2024-01-31的3封邮件。其中1封为推广或验证码邮件，不播报。"))
      << review_preview;
  EXPECT_NE(review_preview.find("Contract signed"), std::string::npos) << review_preview;
  EXPECT_NE(review_preview.find("Reply to the survey"), std::string::npos) << review_preview;
  // The words occur both in the hidden mail's summary and in the stored text, so their absence
  // rules out both as a source.
  EXPECT_EQ(review_preview.find("Summer offers"), std::string::npos) << review_preview;

  auto snapshot = call("workspace.get", json::Value::object());
  ASSERT_TRUE(snapshot) << snapshot.error().message;
  const json::Value* counts = snapshot->find("counts");
  ASSERT_NE(counts, nullptr) << json::write_compact(*snapshot);
  // Four jobs are stored, three of them queued. Without promo and code, two remain in all, and
  // only plain is queued and unspoken. The text is compared whole, so the order of the members
  // counts too.
  EXPECT_EQ(json::write_compact(*counts), R"({"queued":1,"total":2,"unspoken":1})");

  json::Value which = json::Value::object();
  which["id"] = "promo";
  // A hidden job cannot be fetched by its id either. The value is printed only if the call
  // succeeded, when there is one to print.
  auto hidden = call("messages.get", which);
  EXPECT_FALSE(hidden) << json::write_compact(*hidden);
  which["id"] = "plain";
  auto shown = call("messages.get", which);
  ASSERT_TRUE(shown) << shown.error().message;
  EXPECT_EQ(*shown->find("title")->as_string(), "Mail plain");

  // The delivery speaks the ordinary job into the null output.
  auto backend = std::make_shared<platform::speech::NullBackend>();
  std::atomic<int> first_samples{0};
  backend->on_first_samples([&first_samples] { ++first_samples; });
  auto player = platform::speech::AudioPlayer::create(backend);
  ASSERT_TRUE(player);
  harness.output->use(std::make_shared<core::PlayerOutput>(std::move(*player)));
  // Started only now, so that the answers above were given with no delivery running.
  runtime::TaskHandle worker = harness.runtime().spawn(task(harness.shared()), "delivery-test");
  std::string status;
  // Waits up to about 15 s (300 times 50 ms) for the job to end either way.
  for (int i = 0; i < 300; ++i) {
    status = stored("plain").status;
    if (status == "completed" || status == "failed") break;
    std::this_thread::sleep_for(50ms);
  }
  std::this_thread::sleep_for(300ms);  // a hidden job would be taken next
  worker.abort();
  EXPECT_EQ(status, "completed") << stored("plain").error.value_or("");
  EXPECT_EQ(stored("plain").delivery_mode, std::optional<std::string>("audio"));
  EXPECT_GE(first_samples.load(), 1);
  // The hidden jobs are passed over, not cancelled or failed: their stored status is as it was
  // written.
  EXPECT_EQ(stored("promo").status, "queued");
  EXPECT_EQ(stored("code").status, "queued");
  EXPECT_EQ(stored("review").text, review.text);  // the stored text stays
}

}  // namespace
}  // namespace tovu::app::scheduler::delivery
