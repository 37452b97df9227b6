#include "TovuNative/session.h"

#include <glib-unix.h>
#include <glib.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <utility>

#include "TovuNative/desktop.h"
#include "TovuNative/main_queue.h"
#include "TovuNative/testing.h"
#include "base/signal_pipe.h"

namespace tovu::native {

namespace {

// One job of the main queue; an empty one is the stop.
struct Job {
  std::function<void()> run;
  bool stop = false;
};

// The main queue: a GLib source on the default main context, so that any
// loop the first thread runs there (ours, or a toolkit's) serves it.
struct MainQueue {
  std::mutex mutex;
  std::deque<Job> jobs;  // guarded by mutex
  GSource* source = nullptr;
};

MainQueue& queue() {
  static MainQueue* instance = new MainQueue();  // lives as long as the process
  return *instance;
}

// The loop tovu_session_run runs; touched only on the main thread.
GMainLoop* running_loop = nullptr;

// The session-loop state; main thread only, except the pending flag, which
// tests read.
tovu_session_action_fn action_callback = nullptr;
bool signals_installed = false;
std::atomic<bool> termination_pending{false};

bool has_jobs() {
  std::lock_guard lock(queue().mutex);
  return !queue().jobs.empty();
}

gboolean queue_prepare(GSource*, gint* timeout) {
  *timeout = -1;
  return has_jobs();
}

gboolean queue_check(GSource*) { return has_jobs(); }

void stop_loop() {
  if (termination_pending.load()) desktop().release_shutdown_delay();
  if (running_loop != nullptr) g_main_loop_quit(running_loop);
}

// Runs the jobs queued now, one at a time, up to and including a stop;
// jobs after the stop wait for the next run.
gboolean queue_dispatch(GSource*, GSourceFunc, gpointer) {
  for (;;) {
    Job job;
    {
      std::lock_guard lock(queue().mutex);
      if (queue().jobs.empty()) break;
      job = std::move(queue().jobs.front());
      queue().jobs.pop_front();
    }
    if (job.stop) {
      stop_loop();
      break;
    }
    try {
      job.run();
    } catch (...) {
    }
  }
  return G_SOURCE_CONTINUE;
}

GSourceFuncs queue_funcs = {queue_prepare, queue_check, queue_dispatch, nullptr, nullptr, nullptr};

void attach_queue() {
  static std::once_flag once;
  std::call_once(once, [] {
    GSource* source = g_source_new(&queue_funcs, sizeof(GSource));
    g_source_attach(source, nullptr);
    queue().source = source;  // kept for the life of the process
  });
}

void push(Job job) {
  attach_queue();
  {
    std::lock_guard lock(queue().mutex);
    queue().jobs.push_back(std::move(job));
  }
  g_main_context_wakeup(nullptr);
}

void deliver(std::int32_t code) {
  if (action_callback != nullptr) action_callback(code);
}

// A watched signal arrived: the callback hears it as a job of the queue, in
// order with the work submitted before it.
gboolean on_signal(gint fd, GIOCondition, gpointer) {
  signal_pipe::drain(fd);
  push(Job{[] { deliver(4); }});
  return G_SOURCE_CONTINUE;
}

void install_signals() {
  if (signals_installed) return;
  signals_installed = true;
  const int fd = signal_pipe::watch({SIGTERM, SIGINT});
  if (fd >= 0) g_unix_fd_add(fd, G_IO_IN, on_signal, nullptr);
}

void register_actions(tovu_session_action_fn callback) {
  action_callback = callback;
  install_signals();
}

}  // namespace

void post_main(std::function<void()> job) { push(Job{std::move(job)}); }

bool on_main_thread() { return static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid(); }

void assert_main_thread() {
#ifndef NDEBUG
  if (!g_main_context_is_owner(g_main_context_default()))
    g_error("a toolkit, WebKit or JavaScriptCore call outside the main loop's thread");
#endif
}

void request_termination() {
  termination_pending.store(true);
  deliver(4);
}

namespace testing {
bool termination_pending() { return ::tovu::native::termination_pending.load(); }
}  // namespace testing

}  // namespace tovu::native

using tovu::native::Job;

extern "C" {

void tovu_session_run(void) {
  try {
    tovu::native::attach_queue();
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    GMainLoop* outer = std::exchange(tovu::native::running_loop, loop);
    g_main_loop_run(loop);
    tovu::native::running_loop = outer;
    g_main_loop_unref(loop);
  } catch (...) {
  }
}

void tovu_session_stop(void) {
  try {
    tovu::native::push(Job{{}, true});
  } catch (...) {
  }
}

void tovu_session_dispatch(tovu_dispatch_fn fn, void* context) {
  if (fn == nullptr) return;
  try {
    tovu::native::post_main([fn, context] { fn(context); });
  } catch (...) {
  }
}

void tovu_session_set_actions(tovu_session_action_fn callback) {
  try {
    if (tovu::native::on_main_thread()) {
      tovu::native::register_actions(callback);
      return;
    }
    tovu::native::post_main([callback] { tovu::native::register_actions(callback); });
  } catch (...) {
  }
}

}  // extern "C"
