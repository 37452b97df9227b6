// The pieces of the Linux desktop: logind and the screen saver over D-Bus,
// input and idle time on the X display, the PulseAudio state and ducking.
// Each one degrades to the "nothing there" answer when its service is
// missing.
#ifndef TOVU_NATIVE_LINUX_PARTS_H_
#define TOVU_NATIVE_LINUX_PARTS_H_

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "TovuNative/desktop.h"
#include "TovuNative/logind.h"

typedef struct _GDBusConnection GDBusConnection;
struct _XDisplay;

namespace tovu::native::linux_desktop {

// The login session through logind on the system bus; the displays'
// screen saver on the session bus.
class Session {
 public:
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  // Answered from the watched state once start() ran, else asked.
  bool blocked();
  // Main thread, once: the watches and the shutdown delay.
  void start();
  void release_delay();
  // Seconds since logind's idle hint was set; none when unknown.
  std::optional<double> idle_seconds();
  // The session bus lets this process become a monitor (read again at most
  // every 30 seconds).
  bool monitor_allowed();

  using View = logind::SessionView;

  // Main-thread handlers of the watched signals (public for the C
  // callbacks that carry them).
  void on_session_properties(const View& view, bool lock_changed);
  void on_closed();

  std::mutex mutex;  // guards what follows
  View view;
  bool watching = false;
  std::string session_path;

 private:
  View ask();

  GDBusConnection* system_ = nullptr;   // main thread, after start()
  GDBusConnection* session_ = nullptr;  // main thread, after start()
  int delay_fd_ = -1;                   // main thread
  std::mutex ask_mutex_;                // guards what follows
  GDBusConnection* asking_ = nullptr;
  std::string asked_path_;
  std::chrono::steady_clock::time_point failed_at_{};
  bool failed_ = false;
  std::optional<bool> monitor_;
  std::chrono::steady_clock::time_point monitor_at_{};
};

// The X display: XInput 2 raw input on the root window, watched from the
// main loop; the screen saver's idle time on a connection of its own.
class Input {
 public:
  Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  ~Input();

  bool permitted();                     // any thread
  void refresh();                       // main thread
  std::optional<double> idle_seconds();  // any thread

  struct Watch;

 private:
  ::_XDisplay* query_display();  // under query_mutex_

  std::mutex query_mutex_;
  void* query_ = nullptr;  // Display*, guarded by query_mutex_
  bool query_tried_ = false;
  std::unique_ptr<Watch> watch_;  // main thread
};

// One PulseAudio context kept open, whose state follows the server's
// events; readings come from that state without a round trip.
class Audio {
 public:
  Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;
  ~Audio();

  AudioReading reading();
  std::uint32_t duck();
  void unduck(std::uint32_t ducked);

  struct Connection;

 private:
  void ensure_connected();

  std::mutex connect_mutex_;
  std::shared_ptr<Connection> connection_;  // guarded by connect_mutex_
  std::chrono::steady_clock::time_point attempted_at_{};
  bool attempted_ = false;
};

}  // namespace tovu::native::linux_desktop

#endif  // TOVU_NATIVE_LINUX_PARTS_H_
