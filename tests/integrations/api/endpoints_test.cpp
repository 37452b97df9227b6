// Submitting events and speech, bodies and idempotency keys, following and
// cancelling jobs, and the health answer.
#include <gtest/gtest.h>

#include "api_fixture.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/job.h"
#include "support/failing_store.h"

namespace tovu::testing {
namespace {

// An event body padded to exactly `size` bytes with a member the reader skips.
std::string body_of_size(std::size_t size) {
  const std::string open = R"({"text":"x","pad":")";
  const std::string close = R"("})";
  return open + std::string(size - open.size() - close.size(), 'a') + close;
}

TEST_F(ApiTest, SubmitsAnswerTheStoredJob) {
  serve();
  // An empty object is read with every default; the intake refuses its
  // empty text.
  const Reply empty = post("/v1/events", "{}");
  EXPECT_EQ(empty.status, 400);
  EXPECT_TRUE(empty.error().starts_with("VALIDATION: ")) << empty.body;
  const Reply event = post("/v1/events", R"({"text":"hello"})");
  ASSERT_EQ(event.status, 202) << event.body;
  const json::Value answer = event.json();
  EXPECT_EQ(answer.find("receipt_only")->as_bool(), false);
  auto job = harness.run(core.db().job(event.text("job_id")));
  ASSERT_TRUE(job) << job.error().message;
  EXPECT_EQ(job->source_id, "hook-a");
  EXPECT_EQ(job->status, event.text("status"));
  const Reply speak = post("/v1/speak", R"({"text":"说这句话。","ttl_seconds":null})");
  ASSERT_EQ(speak.status, 202) << speak.body;
  auto spoken = harness.run(core.db().job(speak.text("job_id")));
  ASSERT_TRUE(spoken);
  EXPECT_EQ(spoken->kind, "speak");
  // The accepted submission is marked on its source.
  auto mark = harness.run(core.db().meta_value("source_last_received:hook-a"));
  ASSERT_TRUE(mark && *mark);
  EXPECT_GT(std::stoll(**mark), 0);
}

// A store that fails for its own sake (full, read-only) is the service's
// fault: 503 with a Retry-After, so that a sender tries again, while a
// refusal of the request itself stays the caller's 400; the store taking
// writes again takes the same item.
TEST_F(ApiTest, AFailingStoreAnswersUnavailableWithARetry) {
  serve();
  const std::string body = R"({"text":")" + text_needing_pages(9000) + R"("})";
  for (StoreFault fault : {StoreFault::no_space, StoreFault::read_only}) {
    SCOPED_TRACE(static_cast<int>(fault));
    {
      FailingStore failing(core.db(), fault);
      for (const std::string path : {"/v1/events", "/v1/speak"}) {
        const Reply reply = post(path, body);
        EXPECT_EQ(reply.status, 503) << path << ": " << reply.body;
        EXPECT_EQ(reply.error(), "TOVU could not store the item; try again later") << path;
        EXPECT_NE(reply.headers.find("Retry-After: 30\r\n"), std::string::npos) << reply.headers;
      }
      const Reply empty = post("/v1/events", "{}");
      EXPECT_EQ(empty.status, 400) << empty.body;
      EXPECT_TRUE(empty.error().starts_with("VALIDATION: ")) << empty.body;
      EXPECT_EQ(post("/v1/speak", body, std::string(kTokenA), {"Idempotency-Key: clé"}).status, 400);
    }
    const Reply stored = post("/v1/events", body);
    EXPECT_EQ(stored.status, 202) << stored.body;
    EXPECT_EQ(stored.headers.find("Retry-After"), std::string::npos);
  }
}

TEST_F(ApiTest, BodiesAndKeysAreCheckedInOrder) {
  serve();
  struct Case {
    std::string name;
    std::string body;
    std::vector<std::string> headers;
    long status;
    std::string message;  // empty: not compared
  };
  const std::vector<Case> cases = {
      {"largest body", body_of_size(262'144), {}, 202, ""},
      {"one byte more", body_of_size(262'145), {}, 413, "Request body too large"},
      {"not declared as JSON, bad key", "{}", {"Content-Type: text/plain", "Idempotency-Key: "}, 415, ""},
      {"no content type", "{}", {"Content-Type:"}, 415, ""},
      {"JSON type with parameters", R"({"text":"x"})", {"Content-Type: Application/JSON; charset=utf-8"}, 202, ""},
      {"not JSON", "{", {}, 400, ""},
      {"wrong type", R"({"ttl_seconds":"soon"})", {}, 422, ""},
      {"negative ttl", R"({"ttl_seconds":-1})", {}, 422, ""},
      {"key of 200 bytes", R"({"text":"x"})", {"Idempotency-Key: " + std::string(200, 'k')}, 202, ""},
      {"key of 201 bytes", "{}", {"Idempotency-Key: " + std::string(201, 'k')}, 400,
       "Idempotency-Key must contain 1 to 200 bytes"},
      {"empty key", "{}", {"Idempotency-Key;"}, 400, "Idempotency-Key must contain 1 to 200 bytes"},
      {"key outside ASCII", "{}", {"Idempotency-Key: clé"}, 400, "Invalid Idempotency-Key"},
  };
  for (const auto& c : cases) {
    const Reply reply = post("/v1/events", c.body, std::string(kTokenA), c.headers);
    EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body.substr(0, 200);
    if (!c.message.empty()) {
      EXPECT_EQ(reply.error(), c.message) << c.name;
    }
  }
  // The JSON reader's refusals name the failing value.
  EXPECT_TRUE(post("/v1/events", "{").error().starts_with(".: ")) << post("/v1/events", "{").body;
  const Reply typed = post("/v1/events", R"({"ttl_seconds":"soon"})");
  EXPECT_TRUE(typed.error().starts_with("ttl_seconds: ")) << typed.body;
}

TEST_F(ApiTest, AKeyGivesOneJobPerSourceAndContent) {
  serve();
  const std::vector<std::string> key = {"Idempotency-Key: same-key-1"};
  const Reply first = post("/v1/events", R"({"text":"one"})", std::string(kTokenA), key);
  const Reply again = post("/v1/events", R"({"text":"one"})", std::string(kTokenA), key);
  ASSERT_EQ(first.status, 202) << first.body;
  ASSERT_EQ(again.status, 202) << again.body;
  EXPECT_EQ(first.text("job_id"), again.text("job_id"));
  const Reply changed = post("/v1/events", R"({"text":"two"})", std::string(kTokenA), key);
  EXPECT_EQ(changed.status, 409);
  EXPECT_TRUE(changed.error().starts_with("IDEMPOTENCY_CONFLICT:")) << changed.body;
  // The same key from another source is its own submission.
  const Reply other = post("/v1/speak", R"({"text":"two"})", std::string(kTokenB), key);
  ASSERT_EQ(other.status, 202) << other.body;
  EXPECT_NE(other.text("job_id"), first.text("job_id"));
}

TEST_F(ApiTest, TheJobStatusFollowsTheDeliveryRules) {
  serve();
  struct Case {
    std::string status;
    std::optional<std::string> mode;
    bool delivered;
    bool shows_delivery;
    bool played;
  };
  const std::vector<Case> cases = {
      {"completed", "audio", true, true, true},
      {"completed", "text", true, true, false},
      {"completed", "audio", false, false, false},
      {"queued", "audio", true, false, false},
      {"failed", std::nullopt, true, false, false},
  };
  for (const auto& c : cases) {
    const Reply made = post("/v1/events", R"({"text":"rules"})");
    ASSERT_EQ(made.status, 202);
    const std::string id = made.text("job_id");
    const std::int64_t at = 1'700'000'000'000;
    storage::db::jobs_store::JobEdit edit = [&](domain::model::jobs::Job& job) -> Result<void> {
      job.status = c.status;
      job.delivery_mode = c.mode;
      job.delivered_at = c.delivered ? std::optional<std::int64_t>(at) : std::nullopt;
      return {};
    };
    ASSERT_TRUE(harness.run(core.db().update_job(id, edit)));
    const Reply reply = get("/v1/jobs/" + id);
    ASSERT_EQ(reply.status, 200) << reply.body;
    const json::Value status = reply.json();
    const std::string label = c.status + "/" + c.mode.value_or("none");
    EXPECT_EQ(status.find("status")->as_string() ? *status.find("status")->as_string() : "", c.status);
    EXPECT_EQ(status.find("delivered_at")->is_null(), !c.shows_delivery) << label;
    EXPECT_EQ(status.find("playback_completed")->as_bool(), c.played) << label;
    EXPECT_EQ(status.find("completed_at")->is_null(), !c.played) << label;
    if (c.played) {
      EXPECT_EQ(status.find("completed_at")->as_i64(), at);
    }
    EXPECT_TRUE(status.find("playback_history")->is_object());
  }
}

TEST_F(ApiTest, AnotherSourcesJobIsNotFound) {
  serve();
  const Reply theirs = post("/v1/events", R"({"text":"b's"})", std::string(kTokenB));
  ASSERT_EQ(theirs.status, 202);
  for (const std::string& path : {"/v1/jobs/" + theirs.text("job_id"), std::string("/v1/jobs/no-such-job")}) {
    const Reply seen = get(path);
    EXPECT_EQ(seen.status, 404) << path;
    EXPECT_EQ(seen.error(), "Job not found");
    const Reply cancelled = post(path + "/cancel", "");
    EXPECT_EQ(cancelled.status, 404) << path;
    EXPECT_EQ(cancelled.error(), "Job not found");
  }
}

// Job actions that do not act: one accepts and changes nothing, the other refuses.
boost::asio::awaitable<Result<void>> accept_only(std::string, std::string) { co_return Result<void>{}; }
boost::asio::awaitable<Result<void>> refuse(std::string, std::string) { co_return fail("此消息当前不能取消"); }

TEST_F(ApiTest, CancellingAnswersTheJobAfterTheAction) {
  std::atomic<int> mode{0};  // 0 the real action, 1 accept only, 2 refuse
  serve(fast(), [&](integrations::api::Host& host) {
    auto inner = host.job_action;
    host.job_action = [&, inner](std::string id, std::string action) {
      if (mode == 1) return accept_only(std::move(id), std::move(action));
      if (mode == 2) return refuse(std::move(id), std::move(action));
      return inner(std::move(id), std::move(action));
    };
  });
  const Reply made = post("/v1/events", R"({"text":"cancel me"})");
  ASSERT_EQ(made.status, 202);
  const std::string id = made.text("job_id");
  const Reply cancelled = post("/v1/jobs/" + id + "/cancel", "");
  ASSERT_EQ(cancelled.status, 200) << cancelled.body;
  EXPECT_EQ(cancelled.json().find("cancelled")->as_bool(), true);
  EXPECT_EQ(cancelled.text("status"), "cancelled");
  EXPECT_EQ(cancelled.text("job_id"), id);

  const Reply kept = post("/v1/events", R"({"text":"keep me"})");
  mode = 1;
  const Reply unchanged = post("/v1/jobs/" + kept.text("job_id") + "/cancel", "");
  ASSERT_EQ(unchanged.status, 200) << unchanged.body;
  EXPECT_EQ(unchanged.json().find("cancelled")->as_bool(), false);
  mode = 2;
  const Reply refused = post("/v1/jobs/" + kept.text("job_id") + "/cancel", "");
  EXPECT_EQ(refused.status, 409) << refused.body;
  EXPECT_EQ(refused.error(), "此消息当前不能取消");
}

TEST_F(ApiTest, HealthReportsMuteAndPause) {
  serve();
  const std::int64_t now = domain::model::now_ms();
  struct Case {
    std::string name;
    std::optional<std::int64_t> muted_until;
    bool runtime_muted;
    bool paused;
    bool muted;
    bool temporarily;
  };
  const std::vector<Case> cases = {
      {"nothing", std::nullopt, false, false, false, false},
      {"ten minutes ahead", now + 600'000, false, false, true, true},
      {"passed", now - 1'000, false, false, false, false},
      {"runtime mute, timed mute passed", now - 1'000, true, true, true, false},
  };
  for (const auto& c : cases) {
    core.settings().lock_anyway()->muted_until = c.muted_until;
    {
      auto runtime = core.runtime().lock_anyway();
      runtime->muted = c.runtime_muted;
      runtime->paused = c.paused;
    }
    const Reply reply = get("/v1/health");
    ASSERT_EQ(reply.status, 200) << reply.body;
    const json::Value health = reply.json();
    EXPECT_EQ(reply.text("status"), "ok");
    EXPECT_EQ(reply.text("service"), "tovu-desktop");
    EXPECT_EQ(reply.text("version"), "0.1.0-beta.4");
    EXPECT_EQ(health.find("muted")->as_bool(), c.muted) << c.name;
    EXPECT_EQ(health.find("temporarily_muted")->as_bool(), c.temporarily) << c.name;
    EXPECT_EQ(health.find("paused")->as_bool(), c.paused) << c.name;
  }
  core.settings().lock_anyway()->muted_until.reset();
  auto runtime = core.runtime().lock_anyway();
  runtime->muted = false;
  runtime->paused = false;
}

// The body stays on the socket until a handler reads it.
TEST_F(ApiTest, TheBodyIsReadOnlyByItsHandlerAfterTheGuard) {
  serve();
  const std::string token = "Authorization: Bearer " + std::string(kTokenA) + "\r\n";
  // Refused by the guard: no "100 Continue", and the connection closes
  // although the client asked to keep it.
  const std::string keep = "POST /v1/events HTTP/1.1\r\nHost: h\r\nContent-Type: application/json\r\n"
                           "Expect: 100-continue\r\nContent-Length: 2\r\n\r\n";
  const std::string refused = raw(port, keep);
  EXPECT_TRUE(refused.starts_with("HTTP/1.1 401")) << refused;
  EXPECT_NE(refused.find("Connection: close"), std::string::npos) << refused;
  // Admitted: "100 Continue" first, then the answer to the body.
  const int fd = connect_from(port);
  ASSERT_GE(fd, 0);
  send_all(fd, "POST /v1/events HTTP/1.1\r\nHost: h\r\n" + token +
                   "Content-Type: application/json\r\nExpect: 100-continue\r\nContent-Length: 7\r\n"
                   "Connection: close\r\n\r\n");
  char buffer[256];
  const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
  ASSERT_GT(n, 0);
  EXPECT_TRUE(std::string(buffer, static_cast<std::size_t>(n)).starts_with("HTTP/1.1 100 Continue"));
  send_all(fd, R"({"t":1})");
  const std::string answer = read_to_end(fd);
  ::close(fd);
  // The body was read (the intake refuses its missing text).
  EXPECT_NE(answer.find("HTTP/1.1 400"), std::string::npos) << answer;
  EXPECT_NE(answer.find("VALIDATION: "), std::string::npos) << answer;
  // A handler that takes no body leaves it unread: the answer closes.
  const std::string unread = raw(port, "GET /v1/health HTTP/1.1\r\nHost: h\r\n" + token +
                                           "Content-Length: 5\r\n\r\nhello");
  EXPECT_TRUE(unread.starts_with("HTTP/1.1 200")) << unread;
  EXPECT_NE(unread.find("Connection: close"), std::string::npos) << unread;
}

}  // namespace
}  // namespace tovu::testing
