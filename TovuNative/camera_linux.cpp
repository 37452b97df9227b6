// The cameras of a Linux machine: V4L2 capture nodes, frames through
// OpenCV at 640x480, and the JPEG of a preview frame.
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <opencv2/core.hpp>
#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <system_error>

#include "TovuNative/camera_controller.h"
#include "TovuNative/camera_testing.h"
#include "base/base64.h"

namespace tovu::native::camera {

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kJpegQuality = 60;

class Node {
 public:
  explicit Node(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) {}
  ~Node() {
    if (fd_ >= 0) ::close(fd_);
  }
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

std::string text_of(const __u8* field, std::size_t size) {
  const auto* begin = reinterpret_cast<const char*>(field);
  return std::string(begin, strnlen(begin, size));
}

// The node's number in /dev/videoN, for the discovery order.
int node_number(const std::string& path) {
  const std::string name = fs::path(path).filename().string();
  try {
    return std::stoi(name.substr(5));
  } catch (...) {
    return 1 << 30;
  }
}

// The /dev/v4l/by-id/ name of each node that has one.
std::vector<std::pair<std::string, std::string>> stable_names() {
  std::vector<std::pair<std::string, std::string>> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/dev/v4l/by-id", error)) {
    std::error_code resolve_error;
    const fs::path target = fs::canonical(entry.path(), resolve_error);
    if (!resolve_error) names.emplace_back(target.string(), entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class OpenCvStream final : public FrameStream {
 public:
  explicit OpenCvStream(cv::VideoCapture capture) : capture_(std::move(capture)) {}

  bool next(Picture& picture) override {
    if (stopped_.load()) return false;
    if (!capture_.read(frame_) || frame_.empty()) return false;
    if (stopped_.load()) return false;
    cv::cvtColor(frame_, bgra_, frame_.channels() == 1 ? cv::COLOR_GRAY2BGRA : cv::COLOR_BGR2BGRA);
    picture.width = bgra_.cols;
    picture.height = bgra_.rows;
    const std::size_t row = static_cast<std::size_t>(bgra_.cols) * 4;
    picture.bgra.resize(row * static_cast<std::size_t>(bgra_.rows));
    for (int y = 0; y < bgra_.rows; ++y) std::memcpy(picture.bgra.data() + row * y, bgra_.ptr(y), row);
    return true;
  }
  void stop() override { stopped_.store(true); }

 private:
  cv::VideoCapture capture_;
  cv::Mat frame_;
  cv::Mat bgra_;
  std::atomic<bool> stopped_{false};
};

// OpenCV's own warnings (a capture back end's chatter) stay out of the
// service's log; failures are answered as statuses.
void quiet_opencv() {
  static const bool quiet = [] {
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_ERROR);
    return true;
  }();
  (void)quiet;
}

std::unique_ptr<FrameStream> start(cv::VideoCapture capture) {
  if (!capture.isOpened()) return nullptr;
  capture.set(cv::CAP_PROP_FRAME_WIDTH, kWidth);
  capture.set(cv::CAP_PROP_FRAME_HEIGHT, kHeight);
  return std::make_unique<OpenCvStream>(std::move(capture));
}

class V4l2Driver final : public Driver {
 public:
  std::vector<Camera> cameras() override {
    std::vector<std::string> nodes;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/dev", error)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("video")) nodes.push_back(entry.path().string());
    }
    std::sort(nodes.begin(), nodes.end(),
              [](const std::string& a, const std::string& b) { return node_number(a) < node_number(b); });
    const auto names = stable_names();
    std::vector<Camera> found;
    for (const std::string& path : nodes) {
      const Node node(path);
      if (node.fd() < 0) continue;
      v4l2_capability caps{};
      if (::ioctl(node.fd(), VIDIOC_QUERYCAP, &caps) != 0) continue;
      const __u32 offered = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? caps.device_caps : caps.capabilities;
      if ((offered & V4L2_CAP_VIDEO_CAPTURE) == 0) continue;
      Camera camera;
      camera.node = path;
      camera.name = text_of(caps.card, sizeof caps.card);
      const auto stable = std::find_if(names.begin(), names.end(), [&](const auto& n) { return n.first == path; });
      camera.id = stable != names.end() ? stable->second : text_of(caps.bus_info, sizeof caps.bus_info);
      if (camera.id.empty()) camera.id = path;
      found.push_back(std::move(camera));
    }
    return found;
  }

  bool in_use(const Camera& camera) override {
    const Node node(camera.node);
    if (node.fd() < 0) return errno == EBUSY;
    v4l2_requestbuffers request{};
    request.count = 0;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    return ::ioctl(node.fd(), VIDIOC_REQBUFS, &request) != 0 && errno == EBUSY;
  }

  std::unique_ptr<FrameStream> open(const Camera& camera) override {
    quiet_opencv();
    return start(cv::VideoCapture(camera.node, cv::CAP_V4L2));
  }
};

class FixedDriver final : public Driver {
 public:
  FixedDriver(std::vector<Camera> cameras, std::function<std::unique_ptr<FrameStream>(const Camera&)> open)
      : cameras_(std::move(cameras)), open_(std::move(open)) {}
  std::vector<Camera> cameras() override { return cameras_; }
  bool in_use(const Camera&) override { return false; }
  std::unique_ptr<FrameStream> open(const Camera& camera) override { return open_(camera); }

 private:
  std::vector<Camera> cameras_;
  std::function<std::unique_ptr<FrameStream>(const Camera&)> open_;
};

}  // namespace

std::shared_ptr<Driver> make_linux_driver() { return std::make_shared<V4l2Driver>(); }

std::shared_ptr<Driver> make_fixed_driver(std::vector<Camera> cameras,
                                          std::function<std::unique_ptr<FrameStream>(const Camera&)> open) {
  return std::make_shared<FixedDriver>(std::move(cameras), std::move(open));
}

namespace testing {

// A fixed pipeline: nothing from outside reaches it.
std::shared_ptr<Driver> make_test_picture_driver() {
  Camera picture{"test-picture", "Test picture", "videotestsrc"};
  return make_fixed_driver({picture}, [](const Camera&) {
    quiet_opencv();
    return start(cv::VideoCapture(
        "videotestsrc is-live=true pattern=smpte ! video/x-raw,width=640,height=480,framerate=30/1 ! "
        "videoconvert ! video/x-raw,format=BGR ! appsink max-buffers=1 drop=true",
        cv::CAP_GSTREAMER));
  });
}

}  // namespace testing

std::optional<std::string> jpeg_data_url(std::span<const std::uint8_t> bgra, int width, int height) {
  try {
    if (width < 1 || height < 1 || bgra.size() < static_cast<std::size_t>(width) * height * 4) return std::nullopt;
    const cv::Mat source(height, width, CV_8UC4, const_cast<std::uint8_t*>(bgra.data()));
    cv::Mat bgr;
    cv::cvtColor(source, bgr, cv::COLOR_BGRA2BGR);
    std::vector<std::uint8_t> jpeg;
    if (!cv::imencode(".jpg", bgr, jpeg, {cv::IMWRITE_JPEG_QUALITY, kJpegQuality})) return std::nullopt;
    return "data:image/jpeg;base64," + base64::encode(std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()));
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace tovu::native::camera
