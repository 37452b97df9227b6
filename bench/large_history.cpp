// A large history after a start that rebuilds the search index, from
// outside: the real tovu-service (workers on, the system voice, no
// captions, an AI service that takes every request and never answers) on
// a copy of a history of 100,000 webhook items in the older index layout,
// 10,000 or all 100,000 of them waiting for their summary, while a client
// searches it (a word of one job, or one of a hundred jobs, first pages of
// 20), asks service.status every 200 ms and submits an item to speak
// whenever the last one has been heard (the PulseAudio server's monitor
// tells when its sound starts), during the rebuild and for a minute after.
// Counters ("_rb" during the rebuild, "_af" after it):
//   - rebuild_s: the start to the SEARCH_INDEX_REBUILT line;
//   - speech_ms_*: submit_speech to the item's first sound (median, max);
//   - status_ms_*: service.status answered (median, p99);
//   - pages_rb, wrong_rb, empty_next_rb: first pages asked during the
//     rebuild, those that differ from the same search's page on the
//     history once its index is rebuilt (finished_pages), and those with no
//     item and a `next`; search_ms_rb: their median time; wrong_af: the
//     pages after the rebuild that differ;
//   - held_ms_max: the longest storage call in the service's
//     STORAGE_CALL_SLOW lines (each call over 100 ms is printed with its
//     name), held_over_100: how many such lines;
//   - rss_mib_max, anon_mib_max: the service's memory, sampled every 500 ms.
// Targets: speech within 500 ms, status within 50 ms, held_ms_max under
// 100, rss under 200 MiB, a rebuild within 3 minutes, no wrong or empty
// first page.
//
// The history is made once a day (its jobs dated within the last week,
// which the retention keeps). TOVU_BENCH_SERVICE names another build's
// tovu-service, to compare builds on the same histories;
// TOVU_BENCH_REBUILD_LIMIT the longest wait for the rebuild in seconds
// (900); TOVU_BENCH_LOG a file to keep the service's log in.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <regex>
#include <stdexcept>
#include <string>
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
#include "storage/db/queries/list.h"
#include "storage/db/rows.h"
#include "storage/db/withheld_codes.h"
#include "audible.h"
#include "seeded_database.h"

namespace {

namespace fs = std::filesystem;
namespace db = tovu::storage::db;
namespace json = tovu::json;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using tovu::bench::ms;
using tovu::bench::read_text;
using tovu::bench::Recorder;
using tovu::bench::rollup_mib;
using tovu::bench::TempTree;

constexpr int kJobs = 100'000;
constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
const std::string kSentence = "您好，新消息。";
// The jobs that carry a word of their own: "zqv" and the job's number.
constexpr int kWordEvery = 2000;
constexpr int kWordFrom = 1000;

std::string own_word(int job) {
  char word[16];
  std::snprintf(word, sizeof word, "zqv%05d", job);
  return word;
}

std::string today() {
  const std::time_t now = std::time(nullptr);
  char day[16];
  std::strftime(day, sizeof day, "%Y%m%d", std::gmtime(&now));
  return day;
}

// A webhook flood of today, as one source's items come in: 100,000 jobs
// of the source "flood" (summaries on), one item each, dated over the last
// six and a half days in their order, a sentence or three of made-up words
// (history_words), one in ten with a sign-in code (kept for its item); the
// `pending` ones (every tenth, or all) waiting for their summary after an
// attempt that found no AI service, in the timeline briefings of the
// return that followed, the others completed with their summary; every
// 2000th item from the 1000th with a word of its own, every 1000th with
// "Zeppelin"; then its index tables in the older layout.
tovu::Result<void> seed_flood(db::Connection& connection, int pending, std::int64_t now) {
  namespace jobs = tovu::domain::model::jobs;
  std::mt19937 random(11);
  const std::vector<std::string> vocabulary = tovu::bench::history_words(random);
  std::uniform_int_distribution<int> sentences(1, 3), words(6, 14);
  std::uniform_int_distribution<std::size_t> pick(0, vocabulary.size() - 1);
  const auto sentence = [&] {
    std::string text;
    for (int n = words(random); n > 0; --n) text += (text.empty() ? "" : " ") + vocabulary[pick(random)];
    return text + ".";
  };
  const std::int64_t first = now - 13 * kDayMs / 2;
  const std::int64_t step = 6 * kDayMs / kJobs;
  const int every = kJobs / pending;
  return db::transaction(connection, [&]() -> tovu::Result<void> {
    if (auto source = db::execute(
            connection, "INSERT OR REPLACE INTO sources(id,token_hash,data) VALUES('flood',NULL,?1)",
            {"{\"revision\":1,\"id\":\"flood\",\"name\":\"Flood\",\"kind\":\"webhook\",\"enabled\":true,"
             "\"sensitivity\":\"normal\",\"summary_enabled\":true,\"token_hint\":null,\"config\":{},"
             "\"created_at\":" + std::to_string(first) + "}"});
        !source) {
      return source;
    }
    for (int i = 0; i < kJobs; ++i) {
      const std::int64_t at = first + i * step;
      jobs::EventRecord event;
      event.id = "item-" + std::to_string(i);
      event.source_id = "flood";
      event.source = "Flood";
      event.source_kind = "webhook";
      event.title = sentence();
      event.title.pop_back();
      for (int n = sentences(random); n > 0; --n) event.body += (event.body.empty() ? "" : " ") + sentence();
      const bool coded = i % 10 == 3;
      const std::string code = std::to_string(551000 + i % 1000);
      if (coded) event.body += " Your sign-in code is " + code + ".";
      if (i % kWordEvery == kWordFrom) event.body += " " + own_word(i) + ".";
      if (i % 1000 == 0) event.body += " Zeppelin.";
      event.priority = event.sensitivity = "normal";
      event.created_at = at;
      if (auto put = tovu::bench::insert_event(connection, event); !put) return put;
      if (coded) {
        if (auto kept = db::withheld_codes::add_for_event(connection, event.id, {code}); !kept) return kept;
      }
      jobs::Job job;
      job.id = "job-" + std::to_string(i);
      job.source_id = "flood";
      job.source_name = "Flood";
      job.kind = "event";
      job.priority = job.sensitivity = "normal";
      job.created_at = job.updated_at = job.ready_at = at;
      job.title = event.title;
      job.original_text = event.body;
      job.event_ids = {event.id};
      if (i % every == 0) {
        // Its attempt found no AI service; the retry is due.
        job.status = "pending_summary";
        job.ready_at = at + 30'000;
        job.summary_retry.attempts = 1;
        job.summary_retry.failure_kind = "connection";
        job.wait_reason = "summary_retry_scheduled";
      } else {
        job.status = "completed";
        job.text = sentence();
      }
      if (auto written = db::write_job(connection, job); !written) return written;
    }
    return {};
  });
}

fs::path large_history_file(int pending) {
  const fs::path file = fs::temp_directory_path() / ("tovu-bench-large-" + std::string(db::search::kIndexVersion) +
                                                     "-" + std::to_string(pending) + "-" + today() + ".sqlite");
  if (fs::exists(file)) return file;
  const fs::path made = file.native() + ".part";
  fs::remove(made);
  // The flood, then the return briefing a start after it built, as the
  // service builds it: the waiting jobs in timeline briefings of their own.
  {
    auto opened = db::Database::open(made);
    if (!opened) throw std::runtime_error(opened.error().message);
    std::optional<db::Database> database(std::move(*opened));
    const std::int64_t now = tovu::domain::model::now_ms();
    auto seeded = database->call_blocking([pending, now](db::Connection& c) { return seed_flood(c, pending, now); });
    if (!seeded) throw std::runtime_error(seeded.error().message);
    auto built = database->call_blocking([](db::Connection& c) {
      return db::transaction(c, [&]() -> tovu::Result<void> {
        if (auto marked = db::briefings::set_pending(c); !marked) return marked;
        auto briefings = db::briefings::build_return_briefing(c);
        if (!briefings) return tovu::fail(std::move(briefings.error()));
        return {};
      });
    });
    if (!built) throw std::runtime_error(built.error().message);
    auto exit = database->worker_exit();
    database.reset();
    (void)db::await_worker_exit(*exit, std::chrono::seconds(60));
  }
  tovu::bench::keep_in_older_layout(made, file);
  return file;
}

// An AI service that takes every connection and never answers, as one out
// of reach past its address does: a summary attempt waits for its limit.
class SilentModel {
 public:
  SilentModel() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 64) != 0) {
      throw std::runtime_error("silent model: listen");
    }
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    accepting_ = std::thread([this] {
      for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        std::lock_guard lock(mutex_);
        held_.push_back(fd);
      }
    });
  }
  ~SilentModel() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    accepting_.join();
    for (int fd : held_) ::close(fd);
  }
  int port() const { return port_; }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::thread accepting_;
  std::mutex mutex_;
  std::vector<int> held_;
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
      if (Clock::now() - started_ > 120s) throw std::runtime_error("tovu-service not ready");
      std::this_thread::sleep_for(10ms);
    }
  }
  ~Service() {
    ::kill(child_->pid(), SIGTERM);
    (void)child_->wait(tovu::process::Clock::now() + 60s);
  }
  fs::path data() const { return dir_.root / "d"; }
  std::string log() const { return read_text(data() / "logs/tovu-service.log"); }
  pid_t pid() const { return child_->pid(); }
  Clock::time_point started() const { return started_; }

 private:
  TempTree dir_;
  Clock::time_point started_;
  std::optional<tovu::process::Child> child_;
};

// Each search's first page as the history answers it once its index is
// rebuilt (the ids of its items), found on a copy by this build's storage
// and kept beside the history (<history>.pages, a line of the term and its
// ids each).
std::map<std::string, std::string> finished_pages(const fs::path& history, const std::vector<std::string>& terms) {
  const fs::path kept = history.native() + ".pages";
  std::map<std::string, std::string> pages;
  if (fs::exists(kept)) {
    std::ifstream in(kept);
    for (std::string line; std::getline(in, line);) {
      const auto tab = line.find('\t');
      if (tab != std::string::npos) pages[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return pages;
  }
  tovu::bench::SeededDatabase copy(history);
  while (copy.database->search_index_rebuilding()) std::this_thread::sleep_for(100ms);
  auto runtime = tovu::runtime::Runtime::create();
  if (!runtime) throw std::runtime_error("runtime");
  for (const std::string& term : terms) {
    tovu::domain::query::MessageQuery query;
    query.search = term;
    query.view = "all";
    query.limit = 20;
    auto page = tovu::runtime::block_on(**runtime, copy.database->list_messages(query));
    if (!page) throw std::runtime_error("list: " + page.error().message);
    std::string ids;
    for (const auto& item : page->items) ids += item.id + " ";
    pages[term] = ids;
  }
  std::ofstream out(kept.native() + ".part");
  for (const auto& [term, ids] : pages) out << term << '\t' << ids << '\n';
  out.close();
  fs::rename(kept.native() + ".part", kept);
  return pages;
}

// What was measured, during the rebuild and after it.
struct Phase {
  std::vector<double> speech, status, search;
  int pages = 0, wrong = 0, empty_next = 0;
  double rss = 0, anon = 0;
};

struct Searched {
  std::string term;
  Page page;
  double ms = 0;
  bool rebuilding = true;
};

void large_history(benchmark::State& state) {
  const int pending = static_cast<int>(state.range(0));
  const char* limit_text = std::getenv("TOVU_BENCH_REBUILD_LIMIT");
  const auto rebuild_limit = std::chrono::seconds(limit_text ? std::atoi(limit_text) : 900);
  const fs::path history = large_history_file(pending);
  std::vector<std::string> terms = {"zeppelin"};
  for (int job = kWordFrom; job < kJobs; job += kWordEvery) terms.push_back(own_word(job));
  for (auto _ : state) {
    tovu::bench::Listening sound;
    if (!sound.unready.empty()) {
      state.SkipWithError(sound.unready.c_str());
      return;
    }
    Recorder& recorder = *sound.recorder;
    SilentModel model;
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

    std::atomic<bool> rebuilt{false}, stop{false};
    Phase during, after;
    std::mutex mutex;
    std::vector<Searched> searched;
    const auto phase = [&]() -> Phase& { return rebuilt ? after : during; };
    std::thread status_thread([&] {
      Control mine(service.data());
      while (!stop) {
        const auto sent = Clock::now();
        auto answer = mine.call("service.status", json::Value::object());
        const double took = ms(Clock::now() - sent);
        if (answer) {
          const json::Value* index = answer->find("search_index");
          std::lock_guard lock(mutex);
          phase().status.push_back(took);
          if (index && index->as_string() && *index->as_string() == "ready") rebuilt = true;
        }
        std::this_thread::sleep_for(200ms);
      }
    });
    std::thread search_thread([&] {
      Control mine(service.data());
      for (std::size_t n = 0; !stop; ++n) {
        const std::string& term = terms[n % terms.size()];
        const bool rebuilding = !rebuilt;
        const auto sent = Clock::now();
        auto answer = mine.call("messages.list", search_params(term));
        const double took = ms(Clock::now() - sent);
        if (answer) {
          std::lock_guard lock(mutex);
          searched.push_back(Searched{term, page_of(*answer), took, rebuilding && !rebuilt});
        }
        std::this_thread::sleep_for(300ms);
      }
    });
    std::thread memory_thread([&] {
      while (!stop) {
        const double rss = rollup_mib(service.pid(), "Rss:");
        const double anon = rollup_mib(service.pid(), "Anonymous:");
        {
          std::lock_guard lock(mutex);
          Phase& now = phase();
          now.rss = std::max(now.rss, rss);
          now.anon = std::max(now.anon, anon);
        }
        std::this_thread::sleep_for(500ms);
      }
    });

    // Items to speak, one after the other, until a minute after the rebuild.
    std::optional<Clock::time_point> rebuilt_at;
    int items = 0;
    for (;;) {
      if (!rebuilt_at && service.log().find("SEARCH_INDEX_REBUILT") != std::string::npos) {
        rebuilt_at = Clock::now();
        rebuilt = true;
      }
      if (rebuilt_at && Clock::now() - *rebuilt_at > 60s) break;
      if (!rebuilt_at && Clock::now() - service.started() > rebuild_limit) break;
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
    stop = true;
    status_thread.join();
    search_thread.join();
    memory_thread.join();

    const std::map<std::string, std::string> finished = finished_pages(history, terms);
    for (const Searched& one : searched) {
      Phase& into = one.rebuilding ? during : after;
      ++into.pages;
      into.search.push_back(one.ms);
      if (one.page.empty && one.page.next) ++into.empty_next;
      auto right = finished.find(one.term);
      if (right == finished.end() || right->second != one.page.ids) ++into.wrong;
    }

    // The longest storage calls.
    const std::string log = service.log();
    if (const char* keep = std::getenv("TOVU_BENCH_LOG")) std::ofstream(keep) << log;
    const std::regex slow(R"(STORAGE_CALL_SLOW held_ms=([0-9.]+) calls=[0-9]+ call=([^\n]*))");
    double held_max = 0;
    int held_over = 0;
    std::map<std::string, std::pair<double, int>> by_call;
    for (auto line = std::sregex_iterator(log.begin(), log.end(), slow); line != std::sregex_iterator(); ++line) {
      const double held = std::stod((*line)[1]);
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

    state.counters["rebuild_s"] = rebuild_s;
    for (const auto& [name, one] : {std::pair<std::string, Phase*>{"rb", &during}, {"af", &after}}) {
      state.counters["speech_ms_" + name + "_median"] = percentile(one->speech, 0.5);
      state.counters["speech_ms_" + name + "_max"] = percentile(one->speech, 1);
      state.counters["speech_n_" + name] = static_cast<double>(one->speech.size());
      state.counters["status_ms_" + name + "_median"] = percentile(one->status, 0.5);
      state.counters["status_ms_" + name + "_p99"] = percentile(one->status, 0.99);
      state.counters["rss_mib_max_" + name] = one->rss;
      state.counters["anon_mib_max_" + name] = one->anon;
    }
    state.counters["pages_rb"] = during.pages;
    state.counters["wrong_rb"] = during.wrong;
    state.counters["empty_next_rb"] = during.empty_next;
    state.counters["search_ms_rb_median"] = percentile(during.search, 0.5);
    state.counters["wrong_af"] = after.wrong;
    state.counters["held_ms_max"] = held_max;
    state.counters["held_over_100"] = held_over;
  }
}

BENCHMARK(large_history)->ArgNames({"pending"})->Arg(10'000)->Arg(100'000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
