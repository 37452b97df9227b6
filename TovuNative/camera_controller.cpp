#include "TovuNative/camera_controller.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include <time.h>

#include "TovuNative/desktop.h"
#include "TovuNative/session.h"
#include "TovuNative/snapshot_rules.h"
#include "base/uuid.h"

namespace tovu::native::camera {

namespace {

constexpr std::string_view kLockedOrRevoked = "摄像头预览已因锁屏或权限变化停止";
constexpr std::string_view kPreviewStopped = "摄像头预览已停止";
constexpr std::string_view kFrameStale = "摄像头画面已停止更新，请检查连接后重试";
constexpr std::string_view kNoPicture = "无法生成摄像头预览画面";

struct Image {
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
  int width = 0;
  int height = 0;
  std::uint64_t sequence = 0;
  double captured_at = 0;
};

// The kept frames of one session.
struct Frames {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Image> images;   // oldest first, at most kKeptFrames
  std::uint64_t sequence = 0;
  bool cancelled = false;
  // Frame thread only.
  std::optional<double> first_frame_at;
  double last_frame = 0;

  void cancel() {
    {
      std::lock_guard lock(mutex);
      cancelled = true;
      images.clear();
    }
    changed.notify_all();
  }
};

// A serial queue on a thread of its own, with a repeating tick.
class SerialQueue {
 public:
  SerialQueue(std::chrono::milliseconds period, std::function<void()> tick)
      : period_(period), tick_(std::move(tick)), thread_([this] { run(); }) {}
  ~SerialQueue() {
    {
      std::lock_guard lock(mutex_);
      ending_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  void async(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
  }

  // Runs `job` on the queue and waits for it; on the queue's own thread it
  // runs at once.
  template <class F>
  auto sync(F job) -> decltype(job()) {
    using R = decltype(job());
    if (std::this_thread::get_id() == thread_.get_id()) return job();
    std::mutex done_mutex;
    std::condition_variable done_cv;
    bool done = false;
    std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> result;
    async([&] {
      if constexpr (std::is_void_v<R>) {
        job();
      } else {
        result.emplace(job());
      }
      std::lock_guard lock(done_mutex);
      done = true;
      done_cv.notify_all();
    });
    std::unique_lock lock(done_mutex);
    done_cv.wait(lock, [&] { return done; });
    if constexpr (!std::is_void_v<R>) return std::move(*result);
  }

 private:
  void run() {
    auto next_tick = std::chrono::steady_clock::now() + period_;
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait_until(lock, next_tick, [this] { return ending_ || !jobs_.empty(); });
      if (ending_ && jobs_.empty()) return;
      if (!jobs_.empty()) {
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
        continue;
      }
      if (std::chrono::steady_clock::now() >= next_tick) {
        next_tick += period_;
        lock.unlock();
        tick_();
        lock.lock();
      }
    }
  }

  std::chrono::milliseconds period_;
  std::function<void()> tick_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool ending_ = false;
  std::thread thread_;  // last: starts once the rest is ready
};

json::Value frame_answer(bool active, json::Value image, std::uint64_t sequence, json::Value error) {
  json::Object answer;
  answer["active"] = active;
  answer["image"] = std::move(image);
  answer["sequence"] = sequence;
  answer["error"] = std::move(error);
  return json::Value(std::move(answer));
}

json::Value stopped(std::string_view why) { return frame_answer(false, nullptr, 0, std::string(why)); }

json::Value status_answer(std::int32_t code) {
  json::Object answer;
  answer["status"] = code;
  return json::Value(std::move(answer));
}

}  // namespace

struct Controller::State : std::enable_shared_from_this<Controller::State> {
  explicit State(System given) : system(std::move(given)) {}

  System system;

  // Guards the preview, the burst's frames, the heartbeat and the held
  // camera's id (the readers' copy of `current`).
  std::mutex state;
  std::optional<std::string> preview_token;
  std::shared_ptr<Frames> preview_frames;
  std::shared_ptr<Frames> burst_frames;
  double heartbeat = 0;
  std::optional<std::string> held_id;
  bool burst_waiting = false;  // a burst took its baseline and waits

  // Lifecycle thread only.
  std::unique_ptr<FrameStream> stream;
  std::shared_ptr<Frames> frames;
  std::optional<Camera> current;
  std::thread frame_thread;
  std::shared_ptr<std::atomic<bool>> running;

  std::unique_ptr<SerialQueue> lifecycle;

  double now() { return system.uptime(); }
  bool blocked() { return system.blocked(); }

  void clear_preview() {
    std::lock_guard lock(state);
    preview_token.reset();
    preview_frames.reset();
  }

  // The frame thread's step for every delivered picture.
  void keep(Frames& store, Picture& picture) {
    if (blocked()) {
      store.cancel();
      return;
    }
    const double at = now();
    if (!store.first_frame_at) store.first_frame_at = at;
    if (at - *store.first_frame_at < kWarmUp || at - store.last_frame < kKeepEvery) return;
    store.last_frame = at;
    if (picture.width < 1 || picture.width > kMaxSide || picture.height < 1 || picture.height > kMaxSide) return;
    const std::size_t row = static_cast<std::size_t>(picture.width) * 4;
    if (picture.bgra.size() < row * static_cast<std::size_t>(picture.height)) return;
    picture.bgra.resize(row * static_cast<std::size_t>(picture.height));
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(picture.bgra));
    {
      std::lock_guard lock(store.mutex);
      if (store.cancelled) return;
      ++store.sequence;
      store.images.push_back(Image{std::move(bytes), picture.width, picture.height, store.sequence, at});
      while (store.images.size() > kKeptFrames) store.images.pop_front();
    }
    store.changed.notify_all();
  }

  void stop_capture() {
    clear_preview();
    if (frames) frames->cancel();
    if (stream) stream->stop();
    if (frame_thread.joinable()) frame_thread.join();
    stream.reset();
    frames.reset();
    current.reset();
    running.reset();
    std::lock_guard lock(state);
    held_id.reset();
  }

  std::int32_t ensure_running(std::string_view device_id) {
    if (blocked()) return -8;
    if (!system.authorized()) return -1;
    const bool is_default = device_id == "default";
    std::vector<Camera> cameras = system.driver->cameras();
    // A running session is reused while its camera is still connected (an
    // unplugged camera's stream may not have ended yet).
    const bool connected = current && std::any_of(cameras.begin(), cameras.end(),
                                                  [&](const Camera& c) { return c.id == current->id; });
    if (stream && running && running->load() && connected) {
      if (is_default && !cameras.empty() && cameras.front().id == current->id) return 0;
      if (current->id == device_id) return 0;
    }
    stop_capture();
    std::optional<Camera> chosen;
    if (is_default) {
      if (cameras.empty()) return -3;
      chosen = cameras.front();
    } else {
      auto found = std::find_if(cameras.begin(), cameras.end(), [&](const Camera& c) { return c.id == device_id; });
      if (found == cameras.end()) return -9;
      chosen = *found;
    }
    if (system.driver->in_use(*chosen)) return -2;
    std::unique_ptr<FrameStream> opened = system.driver->open(*chosen);
    if (!opened) return -4;
    stream = std::move(opened);
    frames = std::make_shared<Frames>();
    current = std::move(chosen);
    running = std::make_shared<std::atomic<bool>>(true);
    {
      std::lock_guard lock(state);
      held_id = current->id;
    }
    frame_thread = std::thread([self = shared_from_this(), source = stream.get(), store = frames, alive = running] {
      Picture picture;
      while (source->next(picture)) self->keep(*store, picture);
      alive->store(false);
    });
    if (blocked()) {
      stop_capture();
      return -8;
    }
    return 0;
  }

  json::Value start_preview(std::string_view device_id) {
    clear_preview();
    const std::int32_t code = ensure_running(device_id);
    if (code != 0) return status_answer(code);
    auto token = uuid::generate_v4_upper();
    if (!token) return status_answer(-4);
    const std::string& text = *token;
    {
      std::lock_guard lock(state);
      preview_token = text;
      preview_frames = frames;
      heartbeat = now();
    }
    json::Object answer;
    answer["status"] = 0;
    answer["session_id"] = text;
    answer["device_id"] = current->id;
    answer["device_name"] = current->name;
    return json::Value(std::move(answer));
  }

  void stop_all() {
    std::shared_ptr<Frames> burst;
    std::shared_ptr<Frames> preview;
    {
      std::lock_guard lock(state);
      burst = burst_frames;
      preview = std::move(preview_frames);
      preview_frames.reset();
      preview_token.reset();
    }
    if (burst) burst->cancel();
    if (preview) preview->cancel();
    lifecycle->async([self = shared_from_this()] { self->stop_capture(); });
  }

  json::Value preview_frame(std::string_view token) {
    if (blocked() || !system.authorized()) {
      stop_all();
      return stopped(kLockedOrRevoked);
    }
    std::shared_ptr<Frames> store;
    {
      std::lock_guard lock(state);
      if (!preview_token || *preview_token != token) return stopped(kPreviewStopped);
      heartbeat = now();
      store = preview_frames;
    }
    Image newest;
    {
      std::lock_guard lock(store->mutex);
      if (store->cancelled || store->images.empty()) return frame_answer(true, nullptr, 0, nullptr);
      newest = store->images.back();
    }
    if (now() - newest.captured_at >= kStaleAfter) {
      stop_all();
      return stopped(kFrameStale);
    }
    std::optional<std::string> url = jpeg_data_url(*newest.bytes, newest.width, newest.height);
    if (!url) return frame_answer(true, nullptr, newest.sequence, std::string(kNoPicture));
    // The blocked rule takes the bridge state lock, which the snapshot holds
    // while it takes `state`: read it before `state`, never under it.
    const bool now_blocked = blocked();
    std::lock_guard lock(state);
    if (!preview_token || *preview_token != token || now_blocked) return stopped(kPreviewStopped);
    return frame_answer(true, std::move(*url), newest.sequence, nullptr);
  }

  void stop_preview(std::string_view token) {
    {
      std::lock_guard lock(state);
      if (!preview_token || *preview_token != token) return;
    }
    clear_preview();
    stop_capture();
  }

  void watchdog_tick() {
    {
      std::lock_guard lock(state);
      if (!preview_token || now() - heartbeat <= kUnpolledAfter) return;
    }
    clear_preview();
    stop_capture();
  }

  // The new images of the store since the burst began, oldest first.
  static std::vector<Image> newer(const Frames& store, std::uint64_t baseline) {
    std::vector<Image> taken;
    for (const Image& image : store.images) {
      if (image.sequence > baseline) taken.push_back(image);
    }
    return taken;
  }

  std::optional<std::vector<Image>> wait_for_burst(Frames& store) {
    std::unique_lock lock(store.mutex);
    const std::uint64_t baseline = store.sequence;
    const double start = now();
    lock.unlock();
    {
      std::lock_guard held(state);
      burst_waiting = true;
    }
    lock.lock();
    while (!store.cancelled) {
      if (blocked() || now() >= start + kBurstWindow) break;
      std::vector<Image> taken = newer(store, baseline);
      if (taken.size() == kKeptFrames) return taken;
      const double wait = std::min(std::max(start + kBurstWindow - now(), 0.0), 0.1);
      store.changed.wait_for(lock, std::chrono::duration<double>(wait));
    }
    std::vector<Image> taken = newer(store, baseline);
    if (store.cancelled || blocked() || taken.size() <= 2) return std::nullopt;
    return taken;
  }

  std::int32_t capture_burst(std::string_view device_id, Burst& out) {
    const std::int32_t code = ensure_running(device_id);
    if (code != 0) return code;
    std::shared_ptr<Frames> store = frames;
    {
      std::lock_guard lock(state);
      burst_frames = store;
    }
    const std::int32_t result = collect(*store, out);
    bool previewing = false;
    {
      std::lock_guard lock(state);
      burst_frames.reset();
      burst_waiting = false;
      previewing = preview_token.has_value();
      if (previewing) heartbeat = now();
    }
    if (!previewing) stop_capture();
    return result;
  }

  std::int32_t collect(Frames& store, Burst& out) {
    std::optional<std::vector<Image>> images = wait_for_burst(store);
    if (!images || images->size() < 3 || images->size() > kKeptFrames) return blocked() ? -8 : -5;
    const int width = images->front().width;
    const int height = images->front().height;
    for (const Image& image : *images) {
      if (image.width != width || image.height != height) return -4;
    }
    const std::size_t frame_bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    out.size = frame_bytes * images->size();
    out.pixels.reset(static_cast<std::uint8_t*>(std::malloc(out.size)));
    if (!out.pixels) return -6;
    std::uint8_t* write = out.pixels.get();
    for (const Image& image : *images) {
      std::copy_n(image.bytes->data(), frame_bytes, write);
      write += frame_bytes;
    }
    out.width = width;
    out.height = height;
    out.count = static_cast<int>(images->size());
    return 0;
  }
};

Controller::Controller(System system) : state_(std::make_shared<State>(std::move(system))) {
  std::weak_ptr<State> weak = state_;
  state_->lifecycle = std::make_unique<SerialQueue>(std::chrono::seconds(1), [weak] {
    if (auto state = weak.lock()) state->watchdog_tick();
  });
}

Controller::~Controller() {
  state_->lifecycle->sync([this] { state_->stop_capture(); });
  state_->lifecycle.reset();
}

json::Value Controller::start_preview(std::string_view device_id) {
  return state_->lifecycle->sync([&] { return state_->start_preview(device_id); });
}

json::Value Controller::preview_frame(std::string_view token) { return state_->preview_frame(token); }

void Controller::stop_preview(std::string_view token) {
  state_->lifecycle->sync([&] { state_->stop_preview(token); });
}

void Controller::stop_all() { state_->stop_all(); }

std::int32_t Controller::burst(std::string_view device_id, Burst& out) {
  return state_->lifecycle->sync([&] { return state_->capture_burst(device_id, out); });
}

bool Controller::preview_active() {
  std::lock_guard lock(state_->state);
  return state_->preview_token.has_value();
}

bool Controller::burst_waiting() {
  std::lock_guard lock(state_->state);
  return state_->burst_waiting;
}

std::optional<std::string> Controller::held_camera() {
  std::lock_guard lock(state_->state);
  return state_->held_id;
}

void Controller::watchdog_tick() {
  state_->lifecycle->sync([this] { state_->watchdog_tick(); });
}

void Controller::settle() {
  state_->lifecycle->sync([] {});
}

json::Value device_list(Driver& driver) {
  json::Array list;
  const std::vector<Camera> cameras = driver.cameras();
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    json::Object entry;
    entry["id"] = cameras[i].id;
    entry["name"] = cameras[i].name;
    entry["is_default"] = i == 0;
    list.emplace_back(std::move(entry));
  }
  return json::Value(std::move(list));
}

namespace {

struct Installed {
  std::mutex mutex;
  std::optional<System> system;
  std::shared_ptr<Controller> controller;
  std::vector<std::shared_ptr<Controller>> retired;
};

Installed& installed() {
  static Installed* instance = new Installed();  // lives as long as the process
  return *instance;
}

double uptime_seconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

System linux_system(std::shared_ptr<Driver> driver) {
  System system;
  system.driver = std::move(driver);
  system.uptime = uptime_seconds;
  system.blocked = [] { return tovu_user_session_blocked() != 0; };
  system.authorized = [] {
    try {
      // Nothing refuses the capture without a node (a test source may stand in).
      const std::vector<int> nodes = desktop().camera_nodes();
      return nodes.empty() || camera_status(nodes) == "authorized";
    } catch (...) {
      return false;
    }
  };
  return system;
}

std::shared_ptr<Controller> controller() {
  Installed& cell = installed();
  std::lock_guard lock(cell.mutex);
  if (!cell.system) cell.system = linux_system(make_linux_driver());
  if (!cell.controller) cell.controller = std::make_shared<Controller>(*cell.system);
  return cell.controller;
}

std::shared_ptr<Controller> controller_if_made() {
  Installed& cell = installed();
  std::lock_guard lock(cell.mutex);
  return cell.controller;
}

std::shared_ptr<Driver> driver() {
  Installed& cell = installed();
  std::lock_guard lock(cell.mutex);
  if (!cell.system) cell.system = linux_system(make_linux_driver());
  return cell.system->driver;
}

void install(System system) {
  std::shared_ptr<Controller> earlier;
  {
    Installed& cell = installed();
    std::lock_guard lock(cell.mutex);
    cell.system = std::move(system);
    earlier = std::exchange(cell.controller, nullptr);
    if (earlier) cell.retired.push_back(earlier);
  }
  if (earlier) earlier->stop_all();
}

}  // namespace tovu::native::camera
