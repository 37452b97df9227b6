// The camera controller behind the camera exports (TovuNative/camera.h):
// one capture session at a time, its kept frames, the polled preview, the
// bursts and the watchdog that closes an unpolled preview.
//
// Sessions open and close on one serial thread of ours ("lifecycle"), which
// also runs preview starts and stops, bursts and the 1-s watchdog; each open
// session delivers its frames on a thread of its own ("frame queue"). The
// controller reads cameras through a Driver, so tests run it on a fake
// driver and a fake clock (TovuNative/camera_testing.h).
//
//   camera::Controller& camera = camera::controller();
//   json::Value started = camera.start_preview("default");
#ifndef TOVU_NATIVE_CAMERA_CONTROLLER_H_
#define TOVU_NATIVE_CAMERA_CONTROLLER_H_

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"

namespace tovu::native::camera {

// Pixels in BGRA order, rows top to bottom, packed.
struct Picture {
  std::vector<std::uint8_t> bgra;
  int width = 0;
  int height = 0;
};

struct Camera {
  std::string id;    // stays the same across restarts
  std::string name;
  std::string node;  // what the driver opens
};

// The frames of one open camera.
class FrameStream {
 public:
  virtual ~FrameStream() = default;
  // Blocks until the next frame; false once the stream ended or was stopped.
  virtual bool next(Picture& picture) = 0;
  // Ends the stream and wakes next(); any thread.
  virtual void stop() = 0;
};

class Driver {
 public:
  virtual ~Driver() = default;
  // In discovery order; the first is the system's default.
  virtual std::vector<Camera> cameras() = 0;
  // Another application holds the camera.
  virtual bool in_use(const Camera& camera) = 0;
  // Null when the camera cannot be started at 640x480.
  virtual std::unique_ptr<FrameStream> open(const Camera& camera) = 0;
};

// What the controller asks of the rest of the bridge.
struct System {
  std::shared_ptr<Driver> driver;
  std::function<double()> uptime;     // seconds
  std::function<bool()> blocked;      // the user session is blocked
  std::function<bool()> authorized;   // camera access is authorized
};

struct Burst {
  struct Free {
    void operator()(std::uint8_t* pixels) const { std::free(pixels); }
  };
  std::unique_ptr<std::uint8_t[], Free> pixels;  // malloc'd: count frames, oldest first
  std::size_t size = 0;
  int width = 0;
  int height = 0;
  int count = 0;
};

inline constexpr double kWarmUp = 0.7;
inline constexpr double kKeepEvery = 0.18;
inline constexpr std::size_t kKeptFrames = 8;
inline constexpr int kMaxSide = 1920;
inline constexpr double kStaleAfter = 3.0;
inline constexpr double kUnpolledAfter = 3.0;
inline constexpr double kBurstWindow = 6.0;

class Controller {
 public:
  explicit Controller(System system);
  ~Controller();
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;

  // The answers of the exports, as JSON values.
  json::Value start_preview(std::string_view device_id);
  json::Value preview_frame(std::string_view token);
  void stop_preview(std::string_view token);
  // Stops every preview and burst at once and closes the session on the
  // lifecycle thread later; never waits for it. Any thread.
  void stop_all();
  std::int32_t burst(std::string_view device_id, Burst& out);

  bool preview_active();
  // A burst counts the frames kept from now on.
  bool burst_waiting();
  // The id of the camera the open session holds.
  std::optional<std::string> held_camera();
  // One watchdog tick, run on the lifecycle thread (the timer's own ticks
  // run the same step every second).
  void watchdog_tick();
  // Waits until the lifecycle thread finished what was queued before.
  void settle();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// The camera list as the devices export answers it.
json::Value device_list(Driver& driver);

// A JPEG (quality 60) of the picture as a "data:image/jpeg;base64," URL;
// none when it cannot be encoded.
std::optional<std::string> jpeg_data_url(std::span<const std::uint8_t> bgra, int width, int height);

// The process's controller and driver: the Linux ones unless a test
// installed others. Made on first use.
std::shared_ptr<Controller> controller();
std::shared_ptr<Controller> controller_if_made();
std::shared_ptr<Driver> driver();
std::shared_ptr<Driver> make_linux_driver();

// The snapshot's camera fields: the default camera is held by another
// application (not by our own session), and a preview is open.
bool default_camera_busy();
bool preview_active();

// Replaces the process's camera system (tests); the earlier controller
// stops everything and stays alive until the process ends.
void install(System system);
// The bridge's own blocked rule, authorization and uptime clock.
System linux_system(std::shared_ptr<Driver> driver);
// A driver over the given cameras and a way to open them (the test picture
// source of TovuNative/camera_testing.h).
std::shared_ptr<Driver> make_fixed_driver(std::vector<Camera> cameras,
                                          std::function<std::unique_ptr<FrameStream>(const Camera&)> open);

}  // namespace tovu::native::camera

#endif  // TOVU_NATIVE_CAMERA_CONTROLLER_H_
