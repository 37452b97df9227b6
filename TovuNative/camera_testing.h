// For tests only: cameras the test controls, a clock it sets, and the
// GStreamer test picture as the machine's only camera.
//
//   auto& fake = tovu::native::camera::testing::use_fake();
//   fake.driver->add({"cam-1", "Front", "front"});
//   fake.clock = 100.0;
//   fake.driver->stream().push(picture);  // returns once the frame was handled
#ifndef TOVU_NATIVE_CAMERA_TESTING_H_
#define TOVU_NATIVE_CAMERA_TESTING_H_

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "TovuNative/camera_controller.h"

namespace tovu::native::camera::testing {

// Frames handed over one at a time: push returns once the frame thread has
// handled the frame and waits for the next one.
class FakeStream final : public FrameStream {
 public:
  bool next(Picture& picture) override {
    std::unique_lock lock(mutex_);
    waiting_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return stopped_ || !pending_.empty(); });
    waiting_ = false;
    if (stopped_) return false;
    picture = std::move(pending_.front());
    pending_.pop_front();
    return true;
  }
  void stop() override {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }
  void push(Picture picture) {
    std::unique_lock lock(mutex_);
    if (stopped_) return;
    pending_.push_back(std::move(picture));
    changed_.notify_all();
    changed_.wait(lock, [this] { return stopped_ || (pending_.empty() && waiting_); });
  }
  bool stopped() {
    std::lock_guard lock(mutex_);
    return stopped_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Picture> pending_;
  bool waiting_ = false;
  bool stopped_ = false;
};

class FakeDriver final : public Driver {
 public:
  void add(Camera camera) {
    std::lock_guard lock(mutex_);
    cameras_.push_back(std::move(camera));
  }
  // The camera goes away, and with it the stream it delivers.
  void unplug(const std::string& id) {
    std::lock_guard lock(mutex_);
    std::erase_if(cameras_, [&](const Camera& c) { return c.id == id; });
    if (last_ && last_id_ == id) last_->stop();
  }
  void set_in_use(const std::string& id) {
    std::lock_guard lock(mutex_);
    busy_.insert(id);
  }
  void refuse_open(bool refuse) {
    std::lock_guard lock(mutex_);
    refuse_open_ = refuse;
  }
  // The stream of the last camera opened, and what was opened in order.
  std::shared_ptr<FakeStream> stream() {
    std::lock_guard lock(mutex_);
    return last_;
  }
  std::vector<std::string> opened() {
    std::lock_guard lock(mutex_);
    return opened_;
  }

  std::vector<Camera> cameras() override {
    std::lock_guard lock(mutex_);
    return cameras_;
  }
  bool in_use(const Camera& camera) override {
    std::lock_guard lock(mutex_);
    return busy_.contains(camera.id);
  }
  std::unique_ptr<FrameStream> open(const Camera& camera) override {
    std::lock_guard lock(mutex_);
    if (refuse_open_) return nullptr;
    opened_.push_back(camera.id);
    last_ = std::make_shared<FakeStream>();
    last_id_ = camera.id;
    return std::make_unique<Shared>(last_);
  }

 private:
  // The controller owns its stream; the test keeps a handle to the same one.
  struct Shared final : FrameStream {
    explicit Shared(std::shared_ptr<FakeStream> s) : stream(std::move(s)) {}
    bool next(Picture& picture) override { return stream->next(picture); }
    void stop() override { stream->stop(); }
    std::shared_ptr<FakeStream> stream;
  };

  std::mutex mutex_;
  std::vector<Camera> cameras_;
  std::set<std::string> busy_;
  bool refuse_open_ = false;
  std::shared_ptr<FakeStream> last_;
  std::string last_id_;
  std::vector<std::string> opened_;
};

struct FakeCameras {
  std::shared_ptr<FakeDriver> driver = std::make_shared<FakeDriver>();
  std::atomic<double> clock{100.0};
  std::atomic<bool> blocked{false};
  std::atomic<bool> authorized{true};
};

// Installs a fresh fake camera system and answers it (it lives as long as
// the process).
inline FakeCameras& use_fake() {
  static auto* made = new std::vector<std::unique_ptr<FakeCameras>>();  // never destroyed
  FakeCameras* fake = made->emplace_back(std::make_unique<FakeCameras>()).get();
  System system;
  system.driver = fake->driver;
  system.uptime = [fake] { return fake->clock.load(); };
  system.blocked = [fake] { return fake->blocked.load(); };
  system.authorized = [fake] { return fake->authorized.load(); };
  install(std::move(system));
  return *fake;
}

// A driver whose only camera, "test-picture", is GStreamer's test picture
// at 640x480 through OpenCV.
std::shared_ptr<Driver> make_test_picture_driver();

// Installs the bridge's own camera system over the test picture.
inline void use_test_picture() { install(linux_system(make_test_picture_driver())); }

}  // namespace tovu::native::camera::testing

#endif  // TOVU_NATIVE_CAMERA_TESTING_H_
