// Item to first audible sample, from outside, for the real tovu-service
// (workers on, system voice) and for speech-dispatcher with its espeak-ng
// module, in one run on one PulseAudio server started here (a private
// socket and runtime directory, a null sink "speaker" as the default). The
// sound is read on the server's side: `parec` records the sink's monitor,
// and an item's first audible sample is the first frame louder than the
// silence floor after the item was sent, the same for both.
//   - TOVU: "submit_speech" over one authenticated control connection;
//   - speech-dispatcher: SPEAK over one SSIP connection to its Unix socket,
//     the same sentence, language "zh" (espeak-ng's "cmn" voice, TOVU's).
// The items alternate between the two, quiet and then with every core
// loaded (`stress-ng --cpu N`, bounded by its own timeout). Counters, in
// ms: {tovu,peer}_{quiet,load}_{median,min,max} and the ratios of the
// medians (target: at most 0.8); tovu_rss_mib / tovu_anon_mib /
// tovu_file_mib are the service's idle memory before the first item
// (/proc/<pid>/smaps_rollup), peer_rss_mib speech-dispatcher's with its
// module. TOVU_BENCH_SERVICE names another tovu-service program (an older
// build, for a comparison); TOVU_BENCH_ROUNDS the items per peer and case;
// TOVU_BENCH_TRACE prints each item's send and first-sample wall-clock times
// (to line up with a trace of the service).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/json/value.h"
#include "base/process/process.h"
#include "base/runtime/runtime.h"
#include "control/client.h"
#include "audible.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using tovu::bench::environment_with;
using tovu::bench::ms;
using tovu::bench::Piped;
using tovu::bench::read_text;
using tovu::bench::Recorder;
using tovu::bench::rollup_mib;
using tovu::bench::TempTree;

const std::string kSentence = "您好先生，您有一封来自项目组的新邮件，明天上午的评审会议改到下午三点。";

// The real service with its workers on an empty data directory, the
// system voice and no captions; items over one control connection.
class Tovu {
 public:
  Tovu() : dir_("/tmp/tv-spoken-XXXXXX") {
    fs::create_directories(dir_.root / "d");
    fs::create_directories(dir_.root / "r");
    tovu::process::Command command;
    const char* other = std::getenv("TOVU_BENCH_SERVICE");
    command.program = other ? std::string(other) : std::string(TOVU_LIBEXEC_DIR) + "/tovu-service";
    command.arguments = {"--data-dir", (dir_.root / "d").string(), "--resources", (dir_.root / "r").string(),
                         "--background"};
    command.environment = tovu::process::copy_environment({"PATH", "HOME", "LANG", "PULSE_SERVER"});
    auto child = tovu::process::spawn(command);
    if (!child) throw std::runtime_error("spawn tovu-service");
    child_.emplace(std::move(*child));
    const fs::path log = dir_.root / "d/logs/tovu-service.log";
    const auto limit = Clock::now() + 30s;
    while (read_text(log).find("SERVICE_CONTROL_READY") == std::string::npos) {
      if (Clock::now() > limit) throw std::runtime_error("tovu-service not ready");
      std::this_thread::sleep_for(5ms);
    }
    runtime_ = std::move(*tovu::runtime::Runtime::create());
    auto connected = tovu::runtime::block_on(*runtime_, tovu::control::client::connect(dir_.root / "d", "cli"));
    if (!connected) throw std::runtime_error("control: " + connected.error().message);
    client_.emplace(std::move(*connected));
    tovu::json::Value patch = tovu::json::Value::object();
    patch["caption_mode"] = "off";
    // The peer's language: a new data directory under a non-Chinese locale
    // starts in English, whose voice opens with 49 ms of silence.
    patch["output_language"] = "zh";
    patch["quiet_schedule_enabled"] = false;
    tovu::json::Value speech = tovu::json::Value::object();
    speech["provider"] = "system";
    patch["speech"] = std::move(speech);
    tovu::json::Value params = tovu::json::Value::object();
    params["patch"] = std::move(patch);
    auto read = call("settings.get", tovu::json::Value::object());
    if (!read || !read->find("revision")) throw std::runtime_error("settings.get refused");
    const auto revision = read->find("revision")->as_u64();
    if (!revision) throw std::runtime_error("settings.get: no revision");
    auto saved = tovu::runtime::block_on(
        *runtime_, tovu::control::client::call(*client_, "update_settings", std::move(params), std::string("bench-settings-1"), *revision));
    if (!saved) {
      throw std::runtime_error("settings: " + saved.error().message);
    }
  }
  ~Tovu() {
    client_.reset();
    runtime_.reset();
    ::kill(child_->pid(), SIGTERM);
    (void)child_->wait(tovu::process::Clock::now() + 30s);
  }
  tovu::Result<tovu::json::Value> call(std::string method, tovu::json::Value params) {
    return tovu::runtime::block_on(*runtime_, tovu::control::client::call(*client_, std::move(method), std::move(params)));
  }
  bool say(const std::string& text) {
    tovu::json::Value params = tovu::json::Value::object();
    params["text"] = text;
    auto made = tovu::runtime::block_on(
        *runtime_, tovu::control::client::call(*client_, "submit_speech", std::move(params),
                                               "bench-item-" + std::to_string(++items_)));
    if (!made) std::fprintf(stderr, "submit_speech: %s\n", made.error().message.c_str());
    return made.has_value();
  }
  // The end of the service's log (when an item was not heard).
  std::string log_tail() const {
    const std::string text = read_text(dir_.root / "d/logs/tovu-service.log");
    return text.size() > 3000 ? text.substr(text.size() - 3000) : text;
  }
  pid_t pid() const { return child_->pid(); }

 private:
  TempTree dir_;
  std::optional<tovu::process::Child> child_;
  std::unique_ptr<tovu::runtime::Runtime> runtime_;
  int items_ = 0;
  std::optional<tovu::control::client::Client> client_;
};

// speech-dispatcher on a private socket and configuration: its espeak-ng
// module only, audio to the PulseAudio server.
class Peer {
 public:
  Peer() : dir_("/tmp/tv-speechd-XXXXXX") {
    const fs::path conf = dir_.root / "conf";
    fs::create_directories(conf / "modules");
    fs::create_directories(dir_.root / "log");
    fs::create_directories(dir_.root / "run");
    fs::copy_file("/etc/speech-dispatcher/modules/espeak-ng.conf", conf / "modules/espeak-ng.conf");
    std::ofstream(conf / "speechd.conf") << "LogLevel 1\nLogDir \"" << (dir_.root / "log").string()
                                         << "\"\nDefaultVolume 100\n"
                                            "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
                                            "DefaultModule espeak-ng\nDefaultLanguage \"zh\"\n"
                                            "AudioOutputMethod \"pulse\"\n";
    socket_ = (dir_.root / "run/speechd.sock").string();
    std::vector<std::string> argv = {"/usr/bin/speech-dispatcher", "-s", "-t", "0", "-C", conf.string(),
                                     "-c", "unix_socket", "-S", socket_, "-P", (dir_.root / "run/pid").string()};
    std::vector<std::string> env = environment_with(
        {"HOME=" + dir_.root.string(), "XDG_RUNTIME_DIR=" + (dir_.root / "run").string()});
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (::posix_spawn(&pid_, args[0], nullptr, nullptr, args.data(), envp.data()) != 0) {
      throw std::runtime_error("spawn speech-dispatcher");
    }
    const auto limit = Clock::now() + 20s;
    for (;;) {
      fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_.c_str());
      if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
      ::close(fd_);
      fd_ = -1;
      if (Clock::now() > limit) throw std::runtime_error("speech-dispatcher not ready");
      std::this_thread::sleep_for(20ms);
    }
    if (!command("SET SELF CLIENT_NAME bench:spoken:main\r\n").starts_with("208")) {
      throw std::runtime_error("speech-dispatcher refused the client name");
    }
    (void)command("SET SELF LANGUAGE zh\r\n");
  }
  ~Peer() {
    if (fd_ >= 0) ::close(fd_);
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  bool say(const std::string& text) {
    if (!command("SPEAK\r\n").starts_with("230")) return false;
    return command(text + "\r\n.\r\n").find("225 OK") != std::string::npos;
  }
  // The server and its module processes.
  double rss_mib() const {
    double total = rollup_mib(pid_, "Rss:");
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
      const std::string name = entry.path().filename().string();
      if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
      const std::string stat = read_text(entry.path() / "stat");
      const auto close = stat.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream fields(stat.substr(close + 2));
      std::string state;
      pid_t parent = 0;
      fields >> state >> parent;
      if (parent == pid_) total += rollup_mib(std::stoi(name), "Rss:");
    }
    return total;
  }

 private:
  // Sends a line and reads the reply up to its last line ("NNN " form).
  std::string command(const std::string& text) {
    if (::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size())) return {};
    std::string reply;
    char buffer[512];
    while (true) {
      const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
      if (got <= 0) return reply;
      reply.append(buffer, static_cast<std::size_t>(got));
      if (!reply.ends_with("\r\n")) continue;
      const std::size_t from = reply.rfind("\r\n", reply.size() - 3);
      const std::size_t last = from == std::string::npos ? 0 : from + 2;
      if (reply.size() - last >= 4 && reply[last + 3] == ' ') return reply;
    }
  }

  TempTree dir_;
  std::string socket_;
  pid_t pid_ = -1;
  int fd_ = -1;
};

struct Figures {
  std::vector<double> tovu;
  std::vector<double> peer;
};

template <class Say>
std::optional<double> one_item(Recorder& recorder, Say&& say) {
  recorder.await_silence(400ms, 20s);
  std::this_thread::sleep_for(100ms);
  recorder.arm();
  const Clock::time_point sent = Clock::now();
  const auto wall = std::chrono::system_clock::now();
  if (!say()) return std::nullopt;
  auto heard = recorder.first(10000ms);
  if (!heard) return std::nullopt;
  if (std::getenv("TOVU_BENCH_TRACE")) {
    const double at = std::chrono::duration<double>(wall.time_since_epoch()).count();
    std::fprintf(stderr, "item sent=%.6f heard=%.6f ms=%.1f\n", at, at + ms(*heard - sent) / 1000, ms(*heard - sent));
  }
  recorder.await_silence(400ms, 20s);
  return ms(*heard - sent);
}

void rounds(Recorder& recorder, Tovu& tovu, Peer& peer, int count, Figures& figures) {
  for (int i = 0; i < count; ++i) {
    if (auto t = one_item(recorder, [&] { return tovu.say(kSentence); })) {
      figures.tovu.push_back(*t);
    } else {
      std::fprintf(stderr, "tovu-service was not heard; its log ends:\n%s\n", tovu.log_tail().c_str());
    }
    if (auto p = one_item(recorder, [&] { return peer.say(kSentence); })) figures.peer.push_back(*p);
  }
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void report(benchmark::State& state, const std::string& name, const std::vector<double>& values) {
  state.counters[name + "_median"] = median(values);
  state.counters[name + "_min"] = values.empty() ? 0 : *std::min_element(values.begin(), values.end());
  state.counters[name + "_max"] = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
  state.counters[name + "_n"] = static_cast<double>(values.size());
}

void spoken_path(benchmark::State& state) {
  const char* rounds_text = std::getenv("TOVU_BENCH_ROUNDS");
  const int count = rounds_text ? std::atoi(rounds_text) : 15;
  if (!fs::exists("/usr/bin/speech-dispatcher")) {
    state.SkipWithError("the comparison needs speech-dispatcher: apt-get install speech-dispatcher");
    return;
  }
  for (auto _ : state) {
    tovu::bench::Listening sound;
    if (!sound.unready.empty()) {
      state.SkipWithError(sound.unready.c_str());
      return;
    }
    Recorder& recorder = *sound.recorder;
    Tovu tovu;
    Peer peer;
    // Idle memory of the service on its empty history, workers started.
    std::this_thread::sleep_for(3s);
    state.counters["tovu_rss_mib"] = rollup_mib(tovu.pid(), "Rss:");
    state.counters["tovu_anon_mib"] = rollup_mib(tovu.pid(), "Anonymous:");
    state.counters["tovu_file_mib"] = rollup_mib(tovu.pid(), "Rss:") - rollup_mib(tovu.pid(), "Anonymous:");
    // Warm both: the first item loads voices and modules.
    Figures warm;
    rounds(recorder, tovu, peer, 2, warm);
    state.counters["peer_rss_mib"] = peer.rss_mib();

    Figures quiet;
    rounds(recorder, tovu, peer, count, quiet);
    Figures loaded;
    {
      const unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
      // Bounded by its own timeout, which outlasts the loaded items (about
      // 25 s a pair, each sound being some 12 s long).
      const std::string bound = std::to_string(60 + 30 * count) + "s";
      Piped stress({"/usr/bin/stress-ng", "--cpu", std::to_string(cpus), "--timeout", bound, "--quiet"},
                   environment_with({}));
      std::this_thread::sleep_for(1s);
      rounds(recorder, tovu, peer, count, loaded);
    }
    report(state, "tovu_quiet", quiet.tovu);
    report(state, "peer_quiet", quiet.peer);
    report(state, "tovu_load", loaded.tovu);
    report(state, "peer_load", loaded.peer);
    const double pq = median(quiet.peer);
    const double pl = median(loaded.peer);
    state.counters["ratio_quiet"] = pq > 0 ? median(quiet.tovu) / pq : 0;
    state.counters["ratio_load"] = pl > 0 ? median(loaded.tovu) / pl : 0;
  }
}

BENCHMARK(spoken_path)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
