#include "platform/supervisor/supervisor.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "base/signal_pipe.h"
#include "platform/plist.h"
#include "platform/supervisor/protocol.h"

extern char** environ;

namespace tovu::platform::supervisor {

Result<JobDefinition> job_from_plist(const json::Value& plist) {
  if (!plist.is_object()) return fail("Agent definition is not a dictionary");
  JobDefinition job;
  const json::Value* label = plist.find("Label");
  if (label == nullptr || !label->is_string() || label->as_string()->empty())
    return fail("Agent definition has no Label");
  job.label = *label->as_string();
  const json::Value* args = plist.find("ProgramArguments");
  if (args == nullptr || !args->is_array() || args->as_array()->empty())
    return fail("Agent definition has no ProgramArguments");
  for (const auto& arg : *args->as_array()) {
    if (!arg.is_string()) return fail("Agent definition has no ProgramArguments");
    job.program_arguments.push_back(*arg.as_string());
  }
  if (const json::Value* v = plist.find("RunAtLoad"); v && v->as_bool()) job.run_at_load = *v->as_bool();
  if (const json::Value* v = plist.find("KeepAlive")) {
    if (v->as_bool()) {
      job.keep_alive_always = *v->as_bool();
    } else if (v->is_object()) {
      if (const json::Value* s = v->find("SuccessfulExit"); s && s->as_bool()) job.keep_alive_successful_exit = *s->as_bool();
    }
  }
  if (const json::Value* v = plist.find("ThrottleInterval"); v && v->as_i64() && *v->as_i64() >= 0)
    job.throttle_interval = std::chrono::seconds(*v->as_i64());
  if (const json::Value* v = plist.find("ExitTimeOut"); v && v->as_i64() && *v->as_i64() >= 0)
    job.exit_timeout = std::chrono::seconds(*v->as_i64());
  if (const json::Value* v = plist.find("StandardOutPath"); v && v->is_string()) job.standard_out = *v->as_string();
  if (const json::Value* v = plist.find("StandardErrorPath"); v && v->is_string()) job.standard_error = *v->as_string();
  return job;
}

namespace {

using Clock = std::chrono::steady_clock;

int signal_fd = -1;

struct Job {
  JobDefinition definition;
  pid_t pid = -1;
  int runs = 0;
  std::optional<int> last_exit;
  std::optional<Clock::time_point> last_start;
  std::optional<Clock::time_point> restart_at;  // a throttled restart
  bool stopping = false;                        // booted out: no restart
  std::optional<Clock::time_point> kill_at;     // SIGKILL after ExitTimeOut
  std::vector<int> waiting_clients;             // bootout answers once it ended
};

struct Client {
  int fd;
  std::string buffer;
};

void send_reply(int fd, const Reply& reply) {
  const std::string text = encode_reply(reply);
  std::string_view rest = text;
  while (!rest.empty()) {
    const ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
}

int open_output(const std::optional<std::filesystem::path>& path) {
  if (!path) return ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  return ::open(path->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

Result<JobDefinition> read_definition(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("Cannot read agent definition");
  std::ostringstream out;
  out << in.rdbuf();
  if (out.str().size() > 65536) return fail("Agent definition exceeds its limit");
  auto plist = plist::parse(out.str());
  if (!plist) return fail(plist.error());
  return job_from_plist(*plist);
}

// Owned by this user and writable by nobody else.
bool own_and_private(const struct stat& info) { return info.st_uid == ::geteuid() && (info.st_mode & 022) == 0; }

// The files login_definitions reads, in name order.
std::vector<std::filesystem::path> login_agent_files(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  struct stat info {};
  if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || !own_and_private(info)) return files;
  std::error_code error;
  std::filesystem::directory_iterator it(dir, error);
  for (const std::filesystem::directory_iterator end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with('.') || !name.ends_with(".plist")) continue;
    if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !own_and_private(info)) continue;
    files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class Supervisor {
 public:
  Supervisor(int listener, std::string socket) : listener_(listener), socket_(std::move(socket)) {}

  // Loads and starts the definitions of `dir` whose RunAtLoad is true, as
  // the system's manager does at login.
  void load_login_agents(const std::filesystem::path& dir) {
    for (auto& [file, definition] : login_definitions(dir)) {
      if (jobs_.contains(definition.label)) continue;
      Job& job = jobs_[definition.label];
      job.definition = std::move(definition);
      start(job);
    }
  }

  int run() {
    idle_since_ = Clock::now();
    for (;;) {
      if (done_) return 0;
      std::vector<pollfd> fds = {{listener_, POLLIN, 0}, {signal_fd, POLLIN, 0}};
      for (const auto& client : clients_) fds.push_back({client.fd, POLLIN, 0});
      const int timeout = next_timeout_ms();
      const int ready = ::poll(fds.data(), fds.size(), timeout);
      if (ready < 0 && errno != EINTR) return 1;
      if (ready > 0) {
        if (fds[1].revents & POLLIN) {
          signal_pipe::drain(signal_fd);
          reap();
        }
        for (std::size_t i = 2; i < fds.size(); ++i)
          if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) read_client(fds[i].fd);
        clients_.erase(std::remove_if(clients_.begin(), clients_.end(), [](const Client& c) { return c.fd < 0; }),
                       clients_.end());
        if (fds[0].revents & POLLIN) accept_client();
      }
      timers();
      if (jobs_.empty() && clients_.empty() && Clock::now() - idle_since_ > std::chrono::minutes(1)) return 0;
      // Its state directory was removed: nobody can reach it any more.
      struct stat info {};
      if (::lstat(socket_.c_str(), &info) != 0) return 0;
    }
  }

 private:
  int next_timeout_ms() const {
    std::optional<Clock::time_point> next;
    for (const auto& [label, job] : jobs_) {
      for (const auto& at : {job.restart_at, job.kill_at})
        if (at && (!next || *at < *next)) next = at;
    }
    const auto idle_check = Clock::now() + std::chrono::seconds(5);
    if (!next || *next > idle_check) next = idle_check;
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(*next - Clock::now()).count();
    return wait < 0 ? 0 : static_cast<int>(wait) + 1;
  }

  void accept_client() {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || credentials.uid != ::geteuid()) {
      ::close(fd);
      return;
    }
    clients_.push_back(Client{fd, {}});
  }

  void read_client(int fd) {
    auto client = std::find_if(clients_.begin(), clients_.end(), [fd](const Client& c) { return c.fd == fd; });
    if (client == clients_.end()) return;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) {
      ::close(fd);
      client->fd = -1;
      return;
    }
    client->buffer.append(buffer, static_cast<std::size_t>(n));
    const std::size_t end = client->buffer.find('\n');
    if (end == std::string::npos) {
      if (client->buffer.size() > 256 * 1024) {
        ::close(fd);
        client->fd = -1;
      }
      return;
    }
    const std::string line = client->buffer.substr(0, end);
    client->fd = -1;  // handed to the request
    auto argv = decode_request(line);
    if (!argv) {
      send_reply(fd, Reply{kStatusUsage, "Invalid request\n"});
      return;
    }
    handle(fd, *argv);
  }

  // "gui/<uid>" of this user.
  bool own_domain(std::string_view domain) const {
    return domain == "gui/" + std::to_string(::geteuid()) || domain == "user/" + std::to_string(::geteuid());
  }

  // The label of "gui/<uid>/<label>", or none.
  std::optional<std::string> target_label(std::string_view target) const {
    const std::size_t slash = target.rfind('/');
    if (slash == std::string_view::npos || !own_domain(target.substr(0, slash))) return std::nullopt;
    return std::string(target.substr(slash + 1));
  }

  void handle(int fd, const std::vector<std::string>& argv) {
    const std::string verb = argv.empty() ? "" : argv[0];
    if (verb == "bootstrap" && argv.size() == 3 && own_domain(argv[1])) {
      auto definition = read_definition(argv[2]);
      if (!definition) return send_reply(fd, Reply{kStatusIoError, "Bootstrap failed: " + definition.error().message + "\n"});
      if (jobs_.contains(definition->label))
        return send_reply(fd, Reply{kStatusIoError, "Bootstrap failed: 5: Input/output error\n"});
      Job& job = jobs_[definition->label];
      job.definition = std::move(*definition);
      if (job.definition.run_at_load) start(job);
      return send_reply(fd, Reply{});
    }
    if (verb == "bootout" && (argv.size() == 2 || argv.size() == 3)) {
      std::optional<std::string> label;
      if (argv.size() == 2) {
        label = target_label(argv[1]);
      } else if (own_domain(argv[1])) {
        auto definition = read_definition(argv[2]);
        if (definition) label = definition->label;
      }
      auto job = label ? jobs_.find(*label) : jobs_.end();
      if (job == jobs_.end()) return send_reply(fd, Reply{kStatusNoService, "Boot-out failed: 113: Could not find service\n"});
      job->second.stopping = true;
      job->second.restart_at.reset();
      if (job->second.pid < 0) {
        jobs_.erase(job);
        after_bootout();
        return send_reply(fd, Reply{});
      }
      job->second.waiting_clients.push_back(fd);
      if (!job->second.kill_at) {
        ::kill(job->second.pid, SIGTERM);
        job->second.kill_at = Clock::now() + job->second.definition.exit_timeout;
      }
      return;
    }
    if (verb == "kickstart" && argv.size() >= 2) {
      const bool restart = argv.size() == 3 && argv[1] == "-k";
      auto label = target_label(argv.back());
      auto job = label ? jobs_.find(*label) : jobs_.end();
      if (job == jobs_.end() || job->second.stopping)
        return send_reply(fd, Reply{kStatusNoService, "Could not find service\n"});
      if (job->second.pid > 0 && restart) ::kill(job->second.pid, SIGKILL);
      if (job->second.pid < 0) start(job->second);
      return send_reply(fd, Reply{});
    }
    if (verb == "print" && argv.size() == 2) {
      auto label = target_label(argv[1]);
      auto job = label ? jobs_.find(*label) : jobs_.end();
      if (job == jobs_.end()) return send_reply(fd, Reply{kStatusNoService, "Could not find service\n"});
      const Job& j = job->second;
      std::string text = j.definition.label + " = {\n";
      text += "\tstate = " + std::string(j.pid > 0 ? "running" : (j.restart_at ? "waiting" : "not running")) + "\n";
      if (j.pid > 0) text += "\tpid = " + std::to_string(j.pid) + "\n";
      text += "\truns = " + std::to_string(j.runs) + "\n";
      if (j.last_exit) text += "\tlast exit code = " + std::to_string(*j.last_exit) + "\n";
      text += "}\n";
      return send_reply(fd, Reply{kStatusOk, text});
    }
    send_reply(fd, Reply{kStatusUsage, "Usage: bootstrap|bootout|kickstart|print\n"});
  }

  void start(Job& job) {
    job.restart_at.reset();
    const auto& args = job.definition.program_arguments;
    std::vector<std::string> owned(args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : owned) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int out = open_output(job.definition.standard_out);
    const int err = open_output(job.definition.standard_error);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setsid();
      const int in = ::open("/dev/null", O_RDONLY);
      if (in >= 0) ::dup2(in, 0);
      if (out >= 0) ::dup2(out, 1);
      if (err >= 0) ::dup2(err, 2);
      struct sigaction action {};
      action.sa_handler = SIG_DFL;
      ::sigaction(SIGTERM, &action, nullptr);
      ::sigaction(SIGINT, &action, nullptr);
      ::sigaction(SIGCHLD, &action, nullptr);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::execve(argv[0], argv.data(), environ);
      ::_exit(127);
    }
    if (out >= 0) ::close(out);
    if (err >= 0) ::close(err);
    job.last_start = Clock::now();
    if (pid < 0) {
      schedule_restart(job);
      return;
    }
    job.pid = pid;
    ++job.runs;
  }

  void schedule_restart(Job& job) {
    const auto earliest = *job.last_start + job.definition.throttle_interval;
    job.restart_at = std::max(earliest, Clock::now());
  }

  void reap() {
    for (;;) {
      int status = 0;
      const pid_t pid = ::waitpid(-1, &status, WNOHANG);
      if (pid <= 0) return;
      for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
        Job& job = it->second;
        if (job.pid != pid) continue;
        job.pid = -1;
        job.kill_at.reset();
        job.last_exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (job.stopping) {
          for (int fd : job.waiting_clients) send_reply(fd, Reply{});
          jobs_.erase(it);
          after_bootout();
          break;
        }
        const bool success = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        const bool restart = job.definition.keep_alive_always ||
                             (job.definition.keep_alive_successful_exit &&
                              success == *job.definition.keep_alive_successful_exit);
        if (restart) schedule_restart(job);
        break;
      }
    }
  }

  void after_bootout() {
    if (jobs_.empty()) done_ = true;
    idle_since_ = Clock::now();
  }

  void timers() {
    const auto now = Clock::now();
    for (auto& [label, job] : jobs_) {
      if (job.restart_at && *job.restart_at <= now && job.pid < 0 && !job.stopping) start(job);
      if (job.kill_at && *job.kill_at <= now && job.pid > 0) {
        ::kill(job.pid, SIGKILL);
        job.kill_at.reset();
      }
    }
  }

  int listener_;
  std::string socket_;
  std::map<std::string, Job> jobs_;
  std::vector<Client> clients_;
  Clock::time_point idle_since_;
  bool done_ = false;
};

}  // namespace

std::vector<std::pair<std::filesystem::path, JobDefinition>> login_definitions(const std::filesystem::path& dir) {
  std::vector<std::pair<std::filesystem::path, JobDefinition>> definitions;
  for (const auto& file : login_agent_files(dir)) {
    auto definition = read_definition(file.string());
    if (definition && definition->run_at_load) definitions.emplace_back(file, std::move(*definition));
  }
  return definitions;
}

int serve(const std::filesystem::path& dir, const std::optional<std::filesystem::path>& login_agents) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  ::chmod(dir.c_str(), 0700);
  const int lock = ::open(lock_path(dir).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) return 2;  // another supervisor serves
  const std::string socket = socket_path(dir).string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socket.size() >= sizeof address.sun_path) return 3;
  std::memcpy(address.sun_path, socket.c_str(), socket.size() + 1);
  ::unlink(socket.c_str());
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 16) != 0)
    return 3;
  signal_fd = signal_pipe::watch({SIGCHLD}, SA_NOCLDSTOP);
  if (signal_fd < 0) return 4;
  ::signal(SIGPIPE, SIG_IGN);
  Supervisor supervisor(listener, socket);
  if (login_agents) supervisor.load_login_agents(*login_agents);
  const int status = supervisor.run();
  ::unlink(socket.c_str());
  return status;
}

}  // namespace tovu::platform::supervisor
