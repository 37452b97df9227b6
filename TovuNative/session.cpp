#include "TovuNative/session.h"

#include "base/signal_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <utility>

namespace {

struct Job {
  tovu_dispatch_fn fn = nullptr;  // null: the stop
  void* context = nullptr;
};

// The main queue: jobs in submission order, and a pipe that wakes the loop.
struct MainQueue {
  std::mutex mutex;
  std::deque<Job> jobs;  // guarded by mutex
  int wake[2] = {-1, -1};

  MainQueue() {
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) wake[0] = wake[1] = -1;
  }
  void push(Job job) {
    {
      std::lock_guard lock(mutex);
      jobs.push_back(job);
    }
    const char byte = 'j';
    (void)!::write(wake[1], &byte, 1);
  }
};

MainQueue& main_queue() {
  static MainQueue* queue = new MainQueue();  // lives as long as the process
  return *queue;
}

// Touched only on the main thread.
tovu_session_action_fn action_callback = nullptr;
bool signals_installed = false;

// The reading end of the signal pipe once the signals are watched.
int signal_fd = -1;

void install_signals() {
  if (signals_installed) return;
  signals_installed = true;
  signal_fd = tovu::signal_pipe::watch({SIGTERM, SIGINT});
}

void register_actions(void* context) {
  action_callback = reinterpret_cast<tovu_session_action_fn>(context);
  install_signals();
}

std::atomic<pthread_t> main_thread{};
std::atomic<bool> loop_running{false};

bool on_main_thread() {
  return loop_running.load() && pthread_equal(pthread_self(), main_thread.load()) != 0;
}

}  // namespace

extern "C" {

void tovu_session_run(void) {
  MainQueue& queue = main_queue();
  main_thread.store(pthread_self());
  loop_running.store(true);
  for (;;) {
    std::deque<Job> ready;
    {
      std::lock_guard lock(queue.mutex);
      ready.swap(queue.jobs);
    }
    while (!ready.empty()) {
      const Job job = ready.front();
      ready.pop_front();
      if (job.fn == nullptr) {
        // The stop: jobs submitted after it wait for the next run.
        std::lock_guard lock(queue.mutex);
        queue.jobs.insert(queue.jobs.begin(), ready.begin(), ready.end());
        loop_running.store(false);
        return;
      }
      job.fn(job.context);
    }
    struct pollfd fds[2] = {{queue.wake[0], POLLIN, 0}, {signal_fd, POLLIN, 0}};
    const int ready_count = ::poll(fds, signal_fd >= 0 ? 2 : 1, -1);
    if (ready_count < 0) continue;  // interrupted by a signal
    if (fds[0].revents & POLLIN) tovu::signal_pipe::drain(queue.wake[0]);
    if (signal_fd >= 0 && (fds[1].revents & POLLIN)) {
      tovu::signal_pipe::drain(signal_fd);
      if (action_callback != nullptr) action_callback(4);
    }
  }
}

void tovu_session_stop(void) { main_queue().push(Job{}); }

void tovu_session_dispatch(tovu_dispatch_fn fn, void* context) {
  if (fn == nullptr) return;
  main_queue().push(Job{fn, context});
}

void tovu_session_set_actions(tovu_session_action_fn callback) {
  void* context = reinterpret_cast<void*>(callback);
  if (on_main_thread()) {
    register_actions(context);
    return;
  }
  main_queue().push(Job{register_actions, context});
}

void tovu_native_initialize(void) {}

int32_t tovu_user_session_blocked(void) {
  // logind keeps a state file per session; the audit session id of the
  // process is the logind session id of sessions that pam_systemd made.
  std::ifstream id_file("/proc/self/sessionid");
  std::string id;
  if (!(id_file >> id) || id.empty() || id == "4294967295") return 0;
  std::ifstream state("/run/systemd/sessions/" + id);
  if (!state) return 0;
  std::string line;
  while (std::getline(state, line)) {
    if (line == "ACTIVE=0" || line == "LOCKED_HINT=1") return 1;
  }
  return 0;
}

}  // extern "C"
