// What the bridge reads from the desktop, behind one interface: the login
// session (logind), input and idle time (X), the sound server's state and
// ducking (PulseAudio), the camera nodes and the permissions. The Linux
// implementation talks to the real services; the tests' fake answers what
// they set (TovuNative/testing.h).
//
//   tovu::native::Desktop& desktop = tovu::native::desktop();  // chosen once
//   tovu::native::AudioReading audio = desktop.audio();        // cached, no round trip
//
// The readings are plain values so that the snapshot's rules run on them
// alone (TovuNative/snapshot_rules.h).
#ifndef TOVU_NATIVE_DESKTOP_H_
#define TOVU_NATIVE_DESKTOP_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovu::native {

// One output device (a sink) as the sound server describes it.
struct SinkReading {
  std::string name;
  bool muted = false;
  std::optional<float> volume;  // 1.0 is full volume; none when unreadable
  std::string form_factor;      // device.form_factor, "internal" for the machine's own
  bool headphones = false;      // the active port is headphones or a headset
};

// The input side, shaped as the microphone rule reads it: a device list
// (its size in bytes is checked), per device its stream list and whether it
// runs, per stream its direction and whether it is active. Statuses are the
// sound server's error numbers, 0 for a successful read.
struct InputStreamReading {
  std::int32_t direction_status = 0;
  bool input = true;
  std::int32_t active_status = 0;
  bool active = false;
};

struct InputDeviceReading {
  std::uint32_t id = 1;  // 0 is skipped
  std::int32_t streams_status = 0;
  std::vector<InputStreamReading> streams;
  std::int32_t running_status = 0;
  std::size_t running_size = 4;
  bool running = false;
};

struct InputDeviceList {
  std::int32_t status = 0;
  std::size_t byte_size = 0;  // four bytes a device
  std::vector<InputDeviceReading> devices;
};

struct AudioReading {
  std::optional<SinkReading> default_sink;  // none: no server or no sink
  std::vector<SinkReading> sinks;           // in the server's order
  InputDeviceList inputs;
};

class Desktop {
 public:
  virtual ~Desktop() = default;

  // The login session's own view: locked or not the active one. False
  // without a system bus, logind or a session. Any thread.
  virtual bool session_blocked_by_system() = 0;
  // Subscribes to the session's, the computer's and the displays' changes
  // and takes the shutdown delay. Main thread, once.
  virtual void start_observers() = 0;
  // Lets a pending shutdown go on (the delay taken by start_observers).
  virtual void release_shutdown_delay() = 0;
  // Installs or removes the input watch as the permissions allow and reads
  // them again for the snapshot. Main thread.
  virtual void refresh_input() = 0;
  // The idle-time answers in seconds, best source first; empty: none.
  virtual std::vector<double> idle_answers() = 0;

  virtual AudioReading audio() = 0;
  // Lowers the other processes' audio on the default sink: the sink index
  // plus one, 0 when nothing was ducked.
  virtual std::uint32_t duck() = 0;
  virtual void unduck(std::uint32_t ducked) = 0;

  // The open result of each video capture node: 0 or the errno.
  virtual std::vector<int> camera_nodes() = 0;
  virtual bool accessibility() = 0;     // asks again
  virtual bool input_monitoring() = 0;  // asks again
  // The account's home directory.
  virtual std::string home() = 0;
};

// The process's desktop: the Linux one unless a test installed another.
// Chosen at the first call of any export, thread-safely.
Desktop& desktop();

std::unique_ptr<Desktop> make_linux_desktop();

}  // namespace tovu::native

#endif  // TOVU_NATIVE_DESKTOP_H_
