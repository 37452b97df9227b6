// A large history after a start that rebuilds the search index, from
// outside: the real tovu-service (workers on, the system voice, no
// captions) on a copy of a history of 100,000 or 1,000,000 jobs in the
// older index layout: webhook items of the last week, each with a word of
// its own, a hundredth of a percent also with "Zeppelin" (a word of a
// hundred jobs), one in ten with a sign-in code, and among them every
// 500th a mail of a mailbox (sign-in code mails and notices); some or all
// of the items waiting for their summary from an AI service that takes
// every request and never answers, or refuses it at once. The waiting
// items are in the timeline briefings of a return, or left for the start
// to gather, or their source has summaries off (as a user leaves a webhook
// source), so that nothing gathers them and they wait for as long as the
// history lasts. Busy processes may run beside, one a core. A client
// searches the history (a word of one job, the word of a hundred jobs, or
// a code that every text masks; first pages of 20), opens the list's first
// page, asks service.status every 200 ms and submits an item to speak
// whenever the last one has been heard (the PulseAudio server's monitor
// tells when its sound starts), during the rebuild (or, with client 0, not
// then) and for a minute after; then, once the service's removal of the
// older layout's tables has ended, it is left alone for 10 s and measured
// alone for TOVU_BENCH_IDLE seconds (60).
// Counters ("_rb" during the rebuild, "_af" the minute after it):
//   - jobs: the history's size; ready_s: the start to the
//     SERVICE_CONTROL_READY line (the schema's steps on the history
//     among it); rebuild_s: the start to the SEARCH_INDEX_REBUILT line;
//     settle_s: the end of the client's minute to the
//     SEARCH_INDEX_RETIRED_REMOVED line (0 when it came before; -1 when
//     it did not come within TOVU_BENCH_SETTLE_LIMIT seconds, 600, as
//     with a build that does not write it, or the rebuild did not end);
//   - speech_ms_*: submit_speech to the item's first sound (median, max),
//     speech_over_500_*: the items heard later than 500 ms;
//   - status_ms_*: service.status answered (median, p99, max);
//   - pages_rb, wrong_rb, empty_next_rb: first pages asked during the
//     rebuild, those that differ from the same search's page on the
//     history once its index is rebuilt (finished_pages), and those with no
//     item and a `next`; search_ms_*: their time (median, max; each
//     search over 500 ms is printed with its term); wrong_af:
//     the pages after the rebuild that differ; codes_found_*: pages of a
//     masked code that hold any item;
//   - held_ms_max: the longest storage call in the service's
//     STORAGE_CALL_SLOW lines once it answers clients (each call over 100 ms
//     is printed with its name), held_over_100: how many such lines;
//     held_ms_max_start: the longest before (the start's own calls); the
//     write-ahead log's copies, which run beside the database thread, are
//     counted apart: log_copy_ms_max, log_copy_over_100 (a build that
//     copies on the database thread holds it that long too);
//   - rss_mib_max_*, anon_mib_max_*: the service's memory, sampled every
//     500 ms; rss_mib_idle, anon_mib_idle: the most of it while it was
//     measured alone; cpu_pct_idle: the share of one core it used then,
//     cpu_pct_idle_database and cpu_pct_idle_workers the parts of it of the
//     database thread and of the runtime's worker threads;
//     slow_lines_idle, held_ms_max_idle: the STORAGE_CALL_SLOW lines it
//     wrote then and the longest call they name (each call is printed);
//   - list_ms_*: the list's first page (median, max);
//   - model_requests: the requests the AI service was sent.
// Targets, at every size and load: speech within 500 ms, status p99
// within 50 ms, held_ms_max under 100, rss under 200 MiB after the
// rebuild and while idle, a search under a second, idle CPU at most 1 %
// and no slow line while idle, no wrong or empty first page and no code
// found; a rebuild within 3 minutes at 100,000 jobs.
//
// The history is made once a day (its jobs dated within the last week,
// which the retention keeps); the million takes some minutes.
// TOVU_BENCH_SERVICE names another build's tovu-service, to compare builds
// on the same histories; TOVU_BENCH_REBUILD_LIMIT the longest wait for the
// rebuild in seconds (1800); TOVU_BENCH_LOG a file to keep the service's
// log in.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/json/value.h"
#include "base/process/process.h"
#include "base/runtime/runtime.h"
#include "control/client.h"
#include "domain/model/clock.h"
#include "domain/query/queries.h"
#include "storage/db/briefing_delivery.h"
#include "storage/db/briefings.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/intake.h"
#include "storage/db/job_rows.h"
#include "storage/db/log_copier.h"
#include "storage/db/queries/list.h"
#include "storage/db/rows.h"
#include "storage/db/search_index.h"
#include "storage/db/summary.h"
#include "storage/db/withheld_codes.h"
#include "audible.h"
#include "process_usage.h"
#include "seeded_database.h"

namespace {

namespace fs = std::filesystem;
namespace db = tovu::storage::db;
namespace json = tovu::json;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using tovu::bench::cpu_seconds;
using tovu::bench::ms;
using tovu::bench::read_text;
using tovu::bench::Recorder;
using tovu::bench::rollup_mib;
using tovu::bench::TempTree;

constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
const std::string kSentence = "您好，新消息。";
// The jobs with a word the rest of the history lacks: every job has a word
// of its own, "zqv" and its number in seven letters (a for 0 … j for 9, so
// that no code, all digits, is found in it at any size); a hundred of them
// also "Zeppelin". The own words searched are fifty, evenly spread.
constexpr int kZeppelins = 100;
constexpr int kWordsSearched = 50;
// The jobs written in one transaction while the history is made.
constexpr int kSeedBatch = 20'000;
// Every 500th job from the 250th is a mail of the source "mail" instead: a
// sign-in code mail (i % 1000 == 250), settled holding its code, or a notice
// (i % 1000 == 750), spoken long ago.
constexpr int kMailEvery = 500;
constexpr int kMailFrom = 250;

std::string own_word(int job) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%07d", job);
  std::string word = "zqv";
  for (const char* digit = digits; *digit; ++digit) word += static_cast<char>('a' + (*digit - '0'));
  return word;
}

// The code of the code mail `job` (six digits of its own).
std::string mail_code(int job) { return std::to_string(300000 + job); }

std::string today() {
  const std::time_t now = std::time(nullptr);
  char day[16];
  std::strftime(day, sizeof day, "%Y%m%d", std::gmtime(&now));
  return day;
}

// A mail as the mail worker takes it in (intake.cpp): the event with its
// ledger row, "发件人：" and the sender heading its body, and its job: a code
// mail settled holding its code (the codes kept for its mail, as a live
// decision keeps them), or a notice the decision wrote, spoken.
tovu::Result<void> put_mail(db::Connection& connection, int i, std::int64_t at, const std::string& subject,
                            const std::string& text, const std::string& more) {
  namespace jobs = tovu::domain::model::jobs;
  const bool code_mail = i % 1000 == kMailFrom;
  const std::string key = "bench-account\nINBOX\n1\n" + std::to_string(i);
  if (auto ledger = db::execute_bound(connection,
                                      "INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid,synced_at) "
                                      "VALUES(?1,'bench-account','INBOX',1,?2,?3)",
                                      {key, std::int64_t{i}, at});
      !ledger) {
    return ledger;
  }
  jobs::EventRecord event;
  event.id = "mail-" + std::to_string(i);
  event.source_id = "mail";
  event.source = "Mail";
  event.source_kind = "mail";
  event.mail_identity = key;
  event.mail_date = "Mon, 1 Sep 2025 09:00:00 +0000";
  event.title = code_mail ? "Your sign-in code" : subject;
  event.body = "发件人：Example Accounts <accounts@example.com>\n";
  if (code_mail) {
    event.body += "Your sign-in code is " + mail_code(i) + ". It expires in 10 minutes. " + text;
  } else {
    event.body += text + "\n\n" + more;
  }
  event.conversation_id = "mail:bench:" + std::to_string(i);
  event.priority = event.sensitivity = "normal";
  event.created_at = at;
  if (auto put = tovu::bench::insert_event(connection, event); !put) return put;
  if (code_mail) {
    if (auto kept = db::withheld_codes::add_for_mail(connection, key, {mail_code(i)}); !kept) return kept;
  }
  jobs::Job job;
  job.id = "job-" + std::to_string(i);
  job.source_id = "mail";
  job.source_name = "Mail";
  job.priority = job.sensitivity = "normal";
  job.created_at = job.updated_at = job.ready_at = job.merge_until = at;
  job.title = event.title;
  job.original_text = event.body;
  job.event_ids = {event.id};
  if (code_mail) {
    job.kind = "event";
    job.status = "skipped";
    job.wait_reason = std::string(db::summary::wait_reason::holds_code);
  } else {
    job.kind = "mail_notice";
    job.status = "completed";
    job.summary_mode = "notice";
    job.output_language = "zh";
    job.text = "你收到一封来自 Example Accounts 的邮件：" + subject + "。";
  }
  return db::write_job(connection, job);
}

// A webhook flood of today, as one source's items come in: `jobs` jobs
// of the source "flood" (summaries on, or off with `summaries` false), one
// item each, dated over the last six and a half days in their order, a
// sentence or three of made-up words (history_words), one in ten with a
// sign-in code (kept for its item), each with a word of its own and a
// hundred with "Zeppelin"; the `pending` ones (evenly spread, or all)
// waiting for their summary after an attempt that found no AI service (or,
// summaries off, held as the intake holds them), the others completed with
// their summary; every 500th a mail (put_mail) in
// place of an item. Written kSeedBatch jobs a storage call and
// transaction, so that the log is copied back between them.
tovu::Result<void> seed_flood(const db::Database& database, int jobs, int pending, bool summaries,
                              std::int64_t now) {
  namespace model = tovu::domain::model::jobs;
  std::mt19937 random(11);
  const std::vector<std::string> vocabulary = tovu::bench::history_words(random);
  std::uniform_int_distribution<int> sentences(1, 3), words(6, 14), paragraph(8, 24);
  std::uniform_int_distribution<std::size_t> pick(0, vocabulary.size() - 1);
  const auto sentence = [&] {
    std::string text;
    for (int n = words(random); n > 0; --n) text += (text.empty() ? "" : " ") + vocabulary[pick(random)];
    return text + ".";
  };
  const std::int64_t first = now - 13 * kDayMs / 2;
  const std::int64_t step = 6 * kDayMs / jobs;
  const int every = jobs / pending;
  const int zeppelin_every = jobs / kZeppelins;
  const std::string summarizes = summaries ? "true" : "false";
  auto sources = database.call_blocking([&](db::Connection& connection) {
    return db::transaction(connection, [&]() -> tovu::Result<void> {
    for (const std::string& row :
         {std::string("{\"revision\":1,\"id\":\"flood\",\"name\":\"Flood\",\"kind\":\"webhook\",\"enabled\":true,"
                      "\"sensitivity\":\"normal\",\"summary_enabled\":") +
              summarizes + ",\"token_hint\":null,\"config\":{},\"created_at\":" + std::to_string(first) + "}",
          // The mailbox is not watched in the benchmark.
          std::string("{\"revision\":1,\"id\":\"mail\",\"name\":\"Mail\",\"kind\":\"mail\",\"enabled\":false,"
                      "\"sensitivity\":\"normal\",\"summary_enabled\":true,\"token_hint\":null,\"config\":{"
                      "\"host\":\"127.0.0.1\",\"port\":993,\"username\":\"bench\",\"mailbox\":\"INBOX\"},"
                      "\"created_at\":") +
              std::to_string(first) + "}"}) {
      if (auto source = db::execute(connection,
                                    "INSERT OR REPLACE INTO sources(id,token_hash,data) "
                                    "VALUES(json_extract(?1,'$.id'),NULL,?1)",
                                    {row});
          !source) {
        return source;
      }
    }
    return {};
    });
  });
  if (!sources) return sources;
  const auto seed_one = [&](db::Connection& connection, int i) -> tovu::Result<void> {
    const std::int64_t at = first + i * step;
    std::string title = sentence();
    title.pop_back();
    std::string body;
    for (int n = sentences(random); n > 0; --n) body += (body.empty() ? "" : " ") + sentence();
    body += " " + own_word(i) + ".";
    if (i % zeppelin_every == 0) body += " Zeppelin.";
    if (i % kMailEvery == kMailFrom) {
      std::string more;
      for (int n = paragraph(random); n > 0; --n) more += (more.empty() ? "" : " ") + sentence();
      return put_mail(connection, i, at, title, body, more);
    }
    model::EventRecord event;
    event.id = "item-" + std::to_string(i);
    event.source_id = "flood";
    event.source = "Flood";
    event.source_kind = "webhook";
    event.title = std::move(title);
    event.body = std::move(body);
    const bool coded = i % 10 == 3;
    const std::string code = std::to_string(551000 + i % 1000);
    if (coded) event.body += " Your sign-in code is " + code + ".";
    event.priority = event.sensitivity = "normal";
    event.created_at = at;
    if (auto put = tovu::bench::insert_event(connection, event); !put) return put;
    if (coded) {
      if (auto kept = db::withheld_codes::add_for_event(connection, event.id, {code}); !kept) return kept;
    }
    model::Job job;
    job.id = "job-" + std::to_string(i);
    job.source_id = "flood";
    job.source_name = "Flood";
    job.kind = "event";
    job.priority = job.sensitivity = "normal";
    job.created_at = job.updated_at = job.ready_at = at;
    job.title = event.title;
    job.original_text = event.body;
    job.event_ids = {event.id};
    if (i % every == 0 && !summaries) {
      // As the intake keeps an item of a source with summaries off.
      job.status = "pending_summary";
      job.wait_reason = std::string(db::jobs_store::kNoSummary);
    } else if (i % every == 0) {
      // Its attempt found no AI service; the retry is due.
      job.status = "pending_summary";
      job.ready_at = at + 30'000;
      job.summary_retry.attempts = 1;
      job.summary_retry.failure_kind = "connection";
      job.wait_reason = "summary_retry_scheduled";
    } else {
      job.status = "completed";
      job.text = sentence();
      job.summary_mode = "ai";
      job.output_language = "zh";
      job.summary_event_ids = job.event_ids;
    }
    return db::write_job(connection, job);
  };
  for (int from = 0; from < jobs; from += kSeedBatch) {
    auto batch = database.call_blocking([&](db::Connection& connection) {
      return db::transaction(connection, [&]() -> tovu::Result<void> {
        for (int i = from; i < std::min(jobs, from + kSeedBatch); ++i) {
          if (auto seeded = seed_one(connection, i); !seeded) return seeded;
        }
        return {};
      });
    });
    if (!batch) return batch;
  }
  return {};
}

// What a run is made of: the history (its size, its waiting jobs, where
// they wait) and what runs beside the service.
struct Condition {
  int jobs = 100'000;
  int pending = 100'000;
  bool gathered = true;   // the waiting jobs in the return briefing already, else the start gathers them
  bool summaries = true;  // the flood's source summarises; off, nothing gathers its waiting jobs
  int load = 0;           // busy processes beside
};

// The history, made once a day.
fs::path large_history_file(const Condition& condition) {
  const fs::path file =
      fs::temp_directory_path() /
      ("tovu-bench-large-6-" + std::string(db::search::kIndexVersion) + "-" + std::to_string(condition.jobs) + "-" +
       std::to_string(condition.pending) + (condition.gathered ? "" : "-ungathered") +
       (condition.summaries ? "" : "-unsummarised") + "-" + today() + ".sqlite");
  if (fs::exists(file)) return file;
  const fs::path made = file.native() + ".part";
  fs::remove(made);
  {
    // Its index in one table, as the older layout keeps it (the seeding
    // writes the current layout's rows, which the older layout takes).
    const std::int64_t shard_rows = db::search::shard_rows();
    db::search::set_shard_rows(std::numeric_limits<std::int64_t>::max());
    auto opened = db::Database::open(made);
    if (!opened) throw std::runtime_error(opened.error().message);
    std::optional<db::Database> database(std::move(*opened));
    const std::int64_t now = tovu::domain::model::now_ms();
    auto seeded = seed_flood(*database, condition.jobs, condition.pending, condition.summaries, now);
    if (!seeded) throw std::runtime_error(seeded.error().message);
    // The return briefing a start after the flood built, as the service
    // builds it, a window at a time: the waiting jobs in timeline
    // briefings of their own.
    if (condition.gathered) {
      auto marked = database->call_blocking([](db::Connection& c) { return db::briefings::set_pending(c); });
      if (!marked) throw std::runtime_error(marked.error().message);
      db::briefings::ReturnBriefingBuild build(std::chrono::seconds(2));
      while (!build.ended()) {
        auto built = database->call_blocking([&build](db::Connection& c) {
          return db::transaction(c, [&]() -> tovu::Result<void> {
            auto briefings = build.step(c);
            if (!briefings) return tovu::fail(std::move(briefings.error()));
            return {};
          });
        });
        if (!built) throw std::runtime_error(built.error().message);
      }
    }
    auto exit = database->worker_exit();
    database.reset();
    (void)db::await_worker_exit(*exit, std::chrono::seconds(120));
    db::search::set_shard_rows(shard_rows);
  }
  {
    // As the builds before the counts by state and the split index of the
    // waiting jobs left a store, so that a start makes them and is
    // measured doing so, and the build before finds what it knew.
    auto connection = db::Connection::open(made, db::OpenMode::read_write_create);
    if (!connection) throw std::runtime_error(connection.error().message);
    if (auto older = connection->execute_batch(
            "DROP TABLE IF EXISTS job_count_states; DROP INDEX IF EXISTS job_count_expiring; DROP INDEX IF EXISTS "
            "job_count_untyped; DROP INDEX IF EXISTS jobs_summary_ready; DROP INDEX IF EXISTS jobs_summary_held;"
            "DROP TRIGGER IF EXISTS job_count_states_insert; DROP TRIGGER IF EXISTS job_count_states_update;"
            "DROP TRIGGER IF EXISTS job_count_states_delete; DROP TRIGGER IF EXISTS job_count_states_member_insert;"
            "DROP TRIGGER IF EXISTS job_count_states_member_update; DROP TRIGGER IF EXISTS job_count_states_member_delete;"
            "CREATE INDEX IF NOT EXISTS jobs_summary_waiting ON jobs(created_at,id) WHERE status='pending_summary';");
        !older) {
      throw std::runtime_error(older.error().message);
    }
  }
  tovu::bench::keep_in_older_layout(made, file);
  return file;
}

// An AI service on loopback that takes every connection and either never
// answers, as one out of reach past its address does (a summary attempt
// waits for its limit), or refuses each request at once with a 503.
enum class ModelMode { silent, refusing };

class Model {
 public:
  explicit Model(ModelMode mode) : mode_(mode) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 64) != 0) {
      throw std::runtime_error("model: listen");
    }
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    accepting_ = std::thread([this] {
      for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        if (mode_ == ModelMode::refusing) {
          refuse(fd);
          continue;
        }
        std::lock_guard lock(mutex_);
        held_.push_back(fd);
      }
    });
  }
  ~Model() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    accepting_.join();
    for (int fd : held_) ::close(fd);
  }
  int port() const { return port_; }
  long requests() const { return requests_; }

 private:
  // Reads the request (its head and the body its length names), answers
  // 503 and closes.
  void refuse(int fd) {
    timeval limit{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string request;
    char buffer[16384];
    std::size_t wanted = std::string::npos;
    while (request.size() < wanted) {
      const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      request.append(buffer, static_cast<std::size_t>(got));
      if (wanted != std::string::npos) continue;
      const auto head = request.find("\r\n\r\n");
      if (head == std::string::npos) continue;
      std::size_t length = 0;
      std::string lowered = request.substr(0, head);
      std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
      if (const auto at = lowered.find("content-length:"); at != std::string::npos) {
        length = std::strtoul(lowered.c_str() + at + 15, nullptr, 10);
      }
      wanted = head + 4 + length;
    }
    ++requests_;
    static constexpr std::string_view kAnswer =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\nContent-Length: 49\r\n"
        "Connection: close\r\n\r\n{\"error\":{\"message\":\"overloaded\",\"type\":\"busy\"}}";
    (void)::send(fd, kAnswer.data(), kAnswer.size(), MSG_NOSIGNAL);
    ::close(fd);
  }

  ModelMode mode_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<long> requests_{0};
  std::thread accepting_;
  std::mutex mutex_;
  std::vector<int> held_;
};

// Busy processes, one a core, for the benchmark to run beside; killed
// when this goes, and with the bench when it is killed itself.
class Load {
 public:
  explicit Load(int processes) {
    for (int i = 0; i < processes; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        // Gone with the bench, however it ends.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() == 1) ::_exit(0);
        for (unsigned long spins = 0;; ++spins) benchmark::DoNotOptimize(spins);
      }
      if (pid > 0) pids_.push_back(pid);
    }
  }
  ~Load() {
    for (pid_t pid : pids_) ::kill(pid, SIGKILL);
    for (pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
  }

 private:
  std::vector<pid_t> pids_;
};

double percentile(std::vector<double> values, double part) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(part * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

// One control connection on a runtime of its own (one per thread).
class Control {
 public:
  explicit Control(const fs::path& data) : runtime_(std::move(*tovu::runtime::Runtime::create())) {
    auto connected = tovu::runtime::block_on(*runtime_, tovu::control::client::connect(data, "cli"));
    if (!connected) throw std::runtime_error("control: " + connected.error().message);
    client_.emplace(std::move(*connected));
  }
  ~Control() {
    client_.reset();
    runtime_.reset();
  }
  tovu::Result<json::Value> call(std::string method, json::Value params, std::optional<std::string> key = {},
                                 std::optional<std::uint64_t> revision = {}) {
    return tovu::runtime::block_on(
        *runtime_, tovu::control::client::call(*client_, std::move(method), std::move(params), std::move(key), revision));
  }

 private:
  std::unique_ptr<tovu::runtime::Runtime> runtime_;
  std::optional<tovu::control::client::Client> client_;
};

// The ids of a page's items and whether it has a `next`.
struct Page {
  std::string ids;
  bool next = false;
  bool empty = true;
};

Page page_of(const json::Value& answer) {
  const json::Value* value = answer.find("value") ? answer.find("value") : &answer;
  Page page;
  if (const json::Value* items = value->find("items"); items && items->as_array()) {
    for (const json::Value& item : *items->as_array()) {
      page.ids += *item.find("id")->as_string() + " ";
      page.empty = false;
    }
  }
  const json::Value* next = value->find("next");
  page.next = next && !next->is_null();
  return page;
}

json::Value search_params(const std::string& term) {
  json::Value params = json::Value::object();
  params["search"] = term;
  params["view"] = "all";
  params["limit"] = 20;
  return params;
}

// The service on a copy of the history, its AI service silent; stopped
// when this goes.
class Service {
 public:
  Service(const fs::path& history, int model_port) : dir_("/tmp/tv-large-XXXXXX") {
    fs::create_directories(data());
    fs::create_directories(dir_.root / "r");
    fs::permissions(data(), fs::perms::owner_all);
    fs::copy_file(history, data() / db::kDatabaseFileName);
    {
      std::ofstream env(data() / ".env");
      const std::string origin = "http://127.0.0.1:" + std::to_string(model_port);
      env << "TOVU_API_ENABLED=false\nTOVU_SUMMARY_BASE_URL=" << origin << "/v1\nTOVU_SUMMARY_MODEL=m\n"
          << "TOVU_SUMMARY_API_KEY=sk-bench-large-0123456789\nTOVU_SUMMARY_API_KEY_ORIGIN=" << origin << "\n";
    }
    fs::permissions(data() / ".env", fs::perms::owner_read | fs::perms::owner_write);
    ::sync();
    tovu::process::Command command;
    const char* other = std::getenv("TOVU_BENCH_SERVICE");
    command.program = other && *other ? std::string(other) : std::string(TOVU_LIBEXEC_DIR) + "/tovu-service";
    command.arguments = {"--data-dir", data().string(), "--resources", (dir_.root / "r").string(), "--background"};
    command.environment = tovu::process::copy_environment({"PATH", "HOME", "LANG", "PULSE_SERVER"});
    started_ = Clock::now();
    auto child = tovu::process::spawn(command);
    if (!child) throw std::runtime_error("spawn tovu-service");
    child_.emplace(std::move(*child));
    while (log().find("SERVICE_CONTROL_READY") == std::string::npos) {
      if (Clock::now() - started_ > 600s) throw std::runtime_error("tovu-service not ready");
      std::this_thread::sleep_for(10ms);
    }
    ready_s_ = std::chrono::duration<double>(Clock::now() - started_).count();
  }
  ~Service() { stop(); }
  // Stops the service; its data stays until this goes.
  void stop() {
    if (stopped_) return;
    stopped_ = true;
    ::kill(child_->pid(), SIGTERM);
    (void)child_->wait(tovu::process::Clock::now() + 60s);
  }
  fs::path data() const { return dir_.root / "d"; }
  std::string log() const { return read_text(data() / "logs/tovu-service.log"); }
  pid_t pid() const { return child_->pid(); }
  Clock::time_point started() const { return started_; }
  double ready_s() const { return ready_s_; }

 private:
  TempTree dir_;
  Clock::time_point started_;
  double ready_s_ = 0;
  std::optional<tovu::process::Child> child_;
  bool stopped_ = false;
};

// Each search's first page as the history answers it once its index is
// rebuilt (the ids of its items), found by this build's storage and kept
// beside the history (<history>.pages, a line of the term and its ids
// each): the first time, on the copy of the run that just ended, whose
// service rebuilt the index (`rebuilt`), else on a copy of its own (a
// million jobs' copy and rebuild take as long as the run). Not kept
// (`keep` false) when the run's start gathers a backlog into briefings
// of its own: each run is then compared with its own copy, and a page
// asked while the start gathered may differ by the briefings made since.
std::map<std::string, std::string> finished_pages(const fs::path& history, const std::vector<std::string>& terms,
                                                  const std::optional<fs::path>& rebuilt, bool keep) {
  const fs::path kept = history.native() + ".pages";
  std::map<std::string, std::string> pages;
  if (keep && fs::exists(kept)) {
    std::ifstream in(kept);
    for (std::string line; std::getline(in, line);) {
      const auto tab = line.find('\t');
      if (tab != std::string::npos) pages[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return pages;
  }
  std::optional<tovu::bench::SeededDatabase> own;
  std::optional<db::Database> opened;
  const db::Database* database = nullptr;
  if (rebuilt) {
    auto open = db::Database::open(*rebuilt);
    if (!open) throw std::runtime_error(open.error().message);
    opened.emplace(std::move(*open));
    database = &*opened;
  } else {
    own.emplace(history);
    database = own->database.get();
  }
  while (database->search_index_rebuilding()) std::this_thread::sleep_for(100ms);
  auto runtime = tovu::runtime::Runtime::create();
  if (!runtime) throw std::runtime_error("runtime");
  for (const std::string& term : terms) {
    tovu::domain::query::MessageQuery query;
    query.search = term;
    query.view = "all";
    query.limit = 20;
    auto page = tovu::runtime::block_on(**runtime, database->list_messages(query));
    if (!page) throw std::runtime_error("list: " + page.error().message);
    std::string ids;
    for (const auto& item : page->items) ids += item.id + " ";
    pages[term] = ids;
  }
  if (keep) {
    std::ofstream out(kept.native() + ".part");
    for (const auto& [term, ids] : pages) out << term << '\t' << ids << '\n';
    out.close();
    fs::rename(kept.native() + ".part", kept);
  }
  if (opened) {
    auto exit = opened->worker_exit();
    opened.reset();
    (void)db::await_worker_exit(*exit, std::chrono::seconds(120));
  }
  return pages;
}

// What was measured, during the rebuild and after it.
struct Phase {
  std::vector<double> speech, status, search, list;
  int pages = 0, wrong = 0, empty_next = 0, codes_found = 0;
  double rss = 0, anon = 0;
};

struct Searched {
  std::string term;
  Page page;
  double ms = 0;
  bool rebuilding = true;
};

// The service's memory, the most seen since the last reset.
struct Memory {
  std::mutex mutex;
  double rss = 0, anon = 0;
  void sample(pid_t pid) {
    const double now_rss = rollup_mib(pid, "Rss:");
    const double now_anon = rollup_mib(pid, "Anonymous:");
    std::lock_guard lock(mutex);
    rss = std::max(rss, now_rss);
    anon = std::max(anon, now_anon);
  }
  std::pair<double, double> take() {
    std::lock_guard lock(mutex);
    auto seen = std::pair(rss, anon);
    rss = anon = 0;
    return seen;
  }
};

// The CPU time of the process's threads by name (/proc/<pid>/task), in
// seconds.
std::map<std::string, double> thread_cpu_seconds(pid_t pid) {
  std::map<std::string, double> by_name;
  std::error_code error;
  const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : fs::directory_iterator(tasks, error)) {
    std::string name = read_text(task.path() / "comm");
    while (!name.empty() && name.back() == '\n') name.pop_back();
    by_name[name] += cpu_seconds(pid, std::stoi(task.path().filename().string()));
  }
  return by_name;
}

void large_history(benchmark::State& state) {
  Condition condition;
  condition.jobs = static_cast<int>(state.range(0));
  condition.pending = static_cast<int>(state.range(1));
  const auto mode = state.range(2) == 0 ? ModelMode::silent : ModelMode::refusing;
  const bool client_during_rebuild = state.range(3) != 0;
  condition.gathered = state.range(4) != 0;
  condition.summaries = state.range(5) != 0;
  condition.load = static_cast<int>(state.range(6));
  const char* limit_text = std::getenv("TOVU_BENCH_REBUILD_LIMIT");
  const auto rebuild_limit = std::chrono::seconds(limit_text ? std::atoi(limit_text) : 1800);
  const char* idle_text = std::getenv("TOVU_BENCH_IDLE");
  const auto idle_window = std::chrono::seconds(idle_text ? std::atoi(idle_text) : 60);
  const char* settle_text = std::getenv("TOVU_BENCH_SETTLE_LIMIT");
  const auto settle_limit = std::chrono::seconds(settle_text ? std::atoi(settle_text) : 600);
  const fs::path history = large_history_file(condition);
  const int word_every = condition.jobs / kWordsSearched;
  const int word_from = word_every / 2;
  std::vector<std::string> terms = {"zeppelin"};
  std::set<std::string> codes;
  for (int job = word_from; job < condition.jobs; job += word_every) {
    terms.push_back(own_word(job));
    // A code mail's code and an item's code, each masked wherever shown.
    if ((job - word_from) % (5 * word_every) == 0) {
      codes.insert(mail_code(job - word_from + kMailFrom));
      codes.insert(std::to_string(551000 + (job / 10 + 3) % 1000));
    }
  }
  terms.insert(terms.end(), codes.begin(), codes.end());
  for (auto _ : state) {
    tovu::bench::Listening sound;
    if (!sound.unready.empty()) {
      state.SkipWithError(sound.unready.c_str());
      return;
    }
    Recorder& recorder = *sound.recorder;
    Model model(mode);
    Load busy(condition.load);
    Service service(history, model.port());
    Control control(service.data());
    {
      json::Value patch = json::Value::object();
      patch["caption_mode"] = "off";
      patch["output_language"] = "zh";
      patch["quiet_schedule_enabled"] = false;
      json::Value speech = json::Value::object();
      speech["provider"] = "system";
      patch["speech"] = std::move(speech);
      json::Value params = json::Value::object();
      params["patch"] = std::move(patch);
      auto read = control.call("settings.get", json::Value::object());
      if (!read || !read->find("revision")) throw std::runtime_error("settings.get refused");
      auto saved = control.call("update_settings", std::move(params), "bench-settings-1",
                                *read->find("revision")->as_u64());
      if (!saved) throw std::runtime_error("settings: " + saved.error().message);
    }

    // The client (status, searches, items to speak) runs during the rebuild
    // unless told not to, and for a minute after it; then the service is
    // left alone for the idle figures.
    std::atomic<bool> rebuilt{false}, asking{client_during_rebuild}, stop{false};
    Phase during, after;
    std::mutex mutex;
    std::vector<Searched> searched;
    Memory memory;
    const auto phase = [&]() -> Phase& { return rebuilt ? after : during; };
    std::thread status_thread([&] {
      Control mine(service.data());
      while (!stop) {
        if (!asking) {
          std::this_thread::sleep_for(50ms);
          continue;
        }
        const auto sent = Clock::now();
        auto answer = mine.call("service.status", json::Value::object());
        const double took = ms(Clock::now() - sent);
        if (answer) {
          std::lock_guard lock(mutex);
          phase().status.push_back(took);
        }
        std::this_thread::sleep_for(200ms);
      }
    });
    // Searches, and every third time the list's first page as the window
    // opens it.
    std::thread search_thread([&] {
      Control mine(service.data());
      for (std::size_t n = 0, asked = 0; !stop;) {
        if (!asking) {
          std::this_thread::sleep_for(50ms);
          continue;
        }
        const bool listing = ++asked % 3 == 0;
        const std::string& term = terms[listing ? 0 : n++ % terms.size()];
        json::Value params = listing ? json::Value::object() : search_params(term);
        if (listing) params["view"] = "all";
        const bool rebuilding = !rebuilt;
        const auto sent = Clock::now();
        auto answer = mine.call("messages.list", std::move(params));
        const double took = ms(Clock::now() - sent);
        if (answer) {
          std::lock_guard lock(mutex);
          if (listing) {
            (rebuilding && !rebuilt ? during : after).list.push_back(took);
          } else {
            searched.push_back(Searched{term, page_of(*answer), took, rebuilding && !rebuilt});
          }
        }
        std::this_thread::sleep_for(300ms);
      }
    });
    std::thread memory_thread([&] {
      while (!stop) {
        memory.sample(service.pid());
        std::this_thread::sleep_for(500ms);
      }
    });

    // Items to speak, one after the other, until a minute after the rebuild.
    std::optional<Clock::time_point> rebuilt_at;
    int items = 0;
    for (;;) {
      if (!rebuilt_at && service.log().find("SEARCH_INDEX_REBUILT") != std::string::npos) {
        rebuilt_at = Clock::now();
        const auto [rss, anon] = memory.take();
        std::lock_guard lock(mutex);
        during.rss = rss;
        during.anon = anon;
        rebuilt = true;
        asking = true;
      }
      if (rebuilt_at && Clock::now() - *rebuilt_at > 60s) break;
      if (!rebuilt_at && Clock::now() - service.started() > rebuild_limit) break;
      if (!asking) {
        std::this_thread::sleep_for(200ms);
        continue;
      }
      recorder.await_silence(400ms, 60s);
      recorder.arm();
      const bool rebuilding = !rebuilt;
      const auto sent = Clock::now();
      json::Value params = json::Value::object();
      params["text"] = kSentence;
      auto made = control.call("submit_speech", std::move(params), "bench-item-" + std::to_string(++items));
      if (!made) {
        std::fprintf(stderr, "submit_speech: %s\n", made.error().message.c_str());
        std::this_thread::sleep_for(1s);
        continue;
      }
      auto heard = recorder.first(120'000ms);
      if (!heard) {
        std::fprintf(stderr, "an item was not heard in 120 s\n");
        continue;
      }
      std::lock_guard lock(mutex);
      (rebuilding && !rebuilt ? during : after).speech.push_back(ms(*heard - sent));
    }
    const double rebuild_s =
        rebuilt_at ? std::chrono::duration<double>(*rebuilt_at - service.started()).count() : -1;
    asking = false;
    {
      const auto [rss, anon] = memory.take();
      std::lock_guard lock(mutex);
      Phase& last = rebuilt_at ? after : during;
      last.rss = std::max(last.rss, rss);
      last.anon = std::max(last.anon, anon);
    }
    // Idle: once the rebuild's last background writes have ended (the
    // retired tables' removal, told by its line; at most settle_limit),
    // no client for 10 s, then the window alone gives the CPU, the memory
    // and the slow calls.
    const auto settle_from = Clock::now();
    double settle_s = -1;
    while (rebuilt_at && Clock::now() - settle_from < settle_limit) {
      if (service.log().find("SEARCH_INDEX_RETIRED_REMOVED") != std::string::npos) {
        settle_s = std::chrono::duration<double>(Clock::now() - settle_from).count();
        break;
      }
      std::this_thread::sleep_for(200ms);
    }
    std::this_thread::sleep_for(10s);
    (void)memory.take();
    const std::size_t idle_log_from = service.log().size();
    const double cpu_from = cpu_seconds(service.pid());
    const auto threads_from = thread_cpu_seconds(service.pid());
    const auto idle_from = Clock::now();
    std::this_thread::sleep_for(idle_window);
    const double idle_s = std::chrono::duration<double>(Clock::now() - idle_from).count();
    const double cpu_idle = (cpu_seconds(service.pid()) - cpu_from) / idle_s * 100;
    double cpu_database = 0, cpu_workers = 0;
    for (const auto& [name, seconds] : thread_cpu_seconds(service.pid())) {
      const auto before = threads_from.find(name);
      const double used = (seconds - (before == threads_from.end() ? 0 : before->second)) / idle_s * 100;
      if (name == "tovu-database") cpu_database += used;
      if (name.starts_with("tovu-worker")) cpu_workers += used;
    }
    const std::string idle_log = [&] {
      std::string whole = service.log();
      // A log that rotated meanwhile is read whole.
      return whole.size() >= idle_log_from ? whole.substr(idle_log_from) : whole;
    }();
    const auto [rss_idle, anon_idle] = memory.take();
    stop = true;
    status_thread.join();
    search_thread.join();
    memory_thread.join();

    // The service's log as it ran, before its stop writes more.
    const std::string log = service.log();
    service.stop();
    const std::map<std::string, std::string> finished =
        finished_pages(history, terms, rebuilt_at ? std::optional(service.data() / db::kDatabaseFileName) : std::nullopt,
                       condition.gathered || !condition.summaries);
    std::vector<double> search_after;
    for (const Searched& one : searched) {
      Phase& into = one.rebuilding ? during : after;
      ++into.pages;
      into.search.push_back(one.ms);
      if (one.page.empty && one.page.next) ++into.empty_next;
      if (codes.contains(one.term) && !one.page.empty) ++into.codes_found;
      auto right = finished.find(one.term);
      if (right == finished.end() || right->second != one.page.ids) ++into.wrong;
      if (one.ms > 500) {
        std::fprintf(stderr, "search over 500 ms: \"%s\" %.1f ms%s\n", one.term.c_str(), one.ms,
                     one.rebuilding ? " (during the rebuild)" : "");
      }
    }

    // The longest storage calls.
    if (const char* keep = std::getenv("TOVU_BENCH_LOG")) std::ofstream(keep) << log;
    const std::regex slow(R"(STORAGE_CALL_SLOW held_ms=([0-9.]+) calls=[0-9]+ call=([^\n]*))");
    double held_max = 0, held_start = 0, copy_max = 0;
    int held_over = 0, copy_over = 0;
    std::map<std::string, std::pair<double, int>> by_call;
    const auto ready = log.find("SERVICE_CONTROL_READY");
    for (auto line = std::sregex_iterator(log.begin(), log.end(), slow); line != std::sregex_iterator(); ++line) {
      const double held = std::stod((*line)[1]);
      if (static_cast<std::size_t>(line->position()) < ready) {
        held_start = std::max(held_start, held);
        continue;
      }
      if ((*line)[2] == db::kLogCopy) {
        copy_max = std::max(copy_max, held);
        if (held > 100) ++copy_over;
        continue;
      }
      held_max = std::max(held_max, held);
      if (held <= 100) continue;
      ++held_over;
      auto& [longest, count] = by_call[(*line)[2]];
      longest = std::max(longest, held);
      ++count;
    }
    for (const auto& [call, figures] : by_call) {
      std::fprintf(stderr, "held over 100 ms: %s (longest %.1f ms, %d lines)\n", call.c_str(), figures.first,
                   figures.second);
    }
    double held_idle = 0;
    int slow_idle = 0;
    std::map<std::string, std::pair<double, int>> idle_by_call;
    for (auto line = std::sregex_iterator(idle_log.begin(), idle_log.end(), slow); line != std::sregex_iterator();
         ++line) {
      const double held = std::stod((*line)[1]);
      held_idle = std::max(held_idle, held);
      ++slow_idle;
      auto& [longest, count] = idle_by_call[(*line)[2]];
      longest = std::max(longest, held);
      ++count;
    }
    for (const auto& [call, figures] : idle_by_call) {
      std::fprintf(stderr, "slow while idle: %s (longest %.1f ms, %d lines)\n", call.c_str(), figures.first,
                   figures.second);
    }

    state.counters["jobs"] = condition.jobs;
    state.counters["ready_s"] = service.ready_s();
    state.counters["rebuild_s"] = rebuild_s;
    state.counters["settle_s"] = settle_s;
    for (const auto& [name, one] : {std::pair<std::string, Phase*>{"rb", &during}, {"af", &after}}) {
      state.counters["speech_ms_" + name + "_median"] = percentile(one->speech, 0.5);
      state.counters["speech_ms_" + name + "_max"] = percentile(one->speech, 1);
      state.counters["speech_n_" + name] = static_cast<double>(one->speech.size());
      state.counters["speech_over_500_" + name] = static_cast<double>(
          std::count_if(one->speech.begin(), one->speech.end(), [](double t) { return t > 500; }));
      state.counters["status_ms_" + name + "_median"] = percentile(one->status, 0.5);
      state.counters["status_ms_" + name + "_p99"] = percentile(one->status, 0.99);
      state.counters["status_ms_" + name + "_max"] = percentile(one->status, 1);
      state.counters["rss_mib_max_" + name] = one->rss;
      state.counters["anon_mib_max_" + name] = one->anon;
      state.counters["search_ms_" + name + "_median"] = percentile(one->search, 0.5);
      state.counters["search_ms_" + name + "_max"] = percentile(one->search, 1);
      state.counters["codes_found_" + name] = one->codes_found;
      state.counters["list_ms_" + name + "_median"] = percentile(one->list, 0.5);
      state.counters["list_ms_" + name + "_max"] = percentile(one->list, 1);
    }
    state.counters["pages_rb"] = during.pages;
    state.counters["wrong_rb"] = during.wrong;
    state.counters["empty_next_rb"] = during.empty_next;
    state.counters["wrong_af"] = after.wrong;
    state.counters["held_ms_max"] = held_max;
    state.counters["held_over_100"] = held_over;
    state.counters["held_ms_max_start"] = held_start;
    state.counters["log_copy_ms_max"] = copy_max;
    state.counters["log_copy_over_100"] = copy_over;
    state.counters["rss_mib_idle"] = rss_idle;
    state.counters["anon_mib_idle"] = anon_idle;
    state.counters["cpu_pct_idle"] = cpu_idle;
    state.counters["cpu_pct_idle_database"] = cpu_database;
    state.counters["cpu_pct_idle_workers"] = cpu_workers;
    state.counters["slow_lines_idle"] = slow_idle;
    state.counters["held_ms_max_idle"] = held_idle;
    state.counters["model_requests"] = static_cast<double>(model.requests());
    state.counters["load_procs"] = condition.load;
  }
}

// jobs: the history's size; pending: jobs waiting for their summary;
// model: 0 never answers, 1 refuses at once; client: 1 asks during the
// rebuild, 0 only after it; gathered: 1 the waiting jobs are in the return
// briefing already, 0 the start gathers them; summaries: 0 their source
// has summaries off, so that nothing gathers them; load: busy processes
// beside.
BENCHMARK(large_history)
    ->ArgNames({"jobs", "pending", "model", "client", "gathered", "summaries", "load"})
    ->Args({100'000, 10'000, 0, 1, 1, 1, 0})
    ->Args({100'000, 100'000, 0, 1, 1, 1, 0})
    ->Args({100'000, 100'000, 1, 1, 1, 1, 0})
    ->Args({100'000, 100'000, 0, 0, 1, 1, 0})
    ->Args({100'000, 100'000, 0, 0, 0, 1, 0})
    ->Args({100'000, 100'000, 0, 1, 0, 1, 0})
    ->Args({100'000, 100'000, 0, 1, 0, 1, 16})
    ->Args({100'000, 100'000, 0, 1, 0, 0, 0})
    ->Args({100'000, 100'000, 0, 1, 0, 0, 16})
    ->Args({1'000'000, 1'000'000, 0, 1, 0, 1, 0})
    ->Args({1'000'000, 1'000'000, 0, 1, 0, 1, 16})
    ->Args({1'000'000, 1'000'000, 0, 1, 0, 0, 0})
    ->Args({1'000'000, 1'000'000, 0, 1, 0, 0, 16})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
