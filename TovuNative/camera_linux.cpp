// The cameras of a Linux machine: V4L2 capture nodes, frames at 640x480
// and the JPEG of a preview frame through the vision module (OpenCV),
// which the first frame or preview loads.
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "TovuNative/camera_controller.h"
#include "TovuNative/camera_testing.h"
#include "TovuNative/vision_module.h"
#include "base/base64.h"

namespace tovu::native::camera {

namespace {

namespace fs = std::filesystem;

// The size asked of every capture this file opens. The stream takes each picture's size from the
// frame it reads, so the buffer math does not depend on these two values.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kJpegQuality = 60;

// Owns one descriptor for the length of a scope. A failed open leaves it negative, so callers
// check fd() before any ioctl. Copying is deleted because two owners would close the same
// descriptor twice.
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

// The driver's text fields have a fixed size, so the scan stops at the field's end even when no
// terminating zero is found.
std::string text_of(const __u8* field, std::size_t size) {
  const auto* begin = reinterpret_cast<const char*>(field);
  return std::string(begin, strnlen(begin, size));
}

// The node's number in /dev/videoN, for the discovery order.
int node_number(const std::string& path) {
  // Comparing numbers puts video2 before video10, which comparing text would reverse. A name
  // without digits after "video" makes stoi throw and gets 1 << 30, so it sorts behind the
  // numbered nodes.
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
    // Resolving the link gives the device path, such as /dev/video0, which cameras() compares with
    // its own paths. A link that no longer resolves is left out.
    const fs::path target = fs::canonical(entry.path(), resolve_error);
    if (!resolve_error) names.emplace_back(target.string(), entry.path().filename().string());
  }
  // When several links lead to one node, sorting makes the lookup in cameras() take the
  // alphabetically first, whatever order the directory lists them in.
  std::sort(names.begin(), names.end());
  return names;
}

// Owns the capture handle and closes it on destruction, so no next() may still be running then.
// The module is held by reference and has to outlive the stream.
class ModuleStream final : public FrameStream {
 public:
  ModuleStream(const vision::Module& vision, void* capture) : vision_(vision), capture_(capture) {}
  ~ModuleStream() override { vision_.capture_close(capture_); }
  ModuleStream(const ModuleStream&) = delete;
  ModuleStream& operator=(const ModuleStream&) = delete;

  bool next(Picture& picture) override {
    if (stopped_.load()) return false;
    const std::uint8_t* bgra = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    if (vision_.capture_read(capture_, &bgra, &width, &height) == 0) return false;
    // The stop flag is tested again because stop() may come from another thread during the read;
    // that frame is then dropped.
    if (stopped_.load()) return false;
    picture.width = width;
    picture.height = height;
    // Copies the pixels, so the picture does not depend on the capture's buffer. A 640x480 frame
    // takes 640 * 480 * 4 = 1,228,800 bytes.
    picture.bgra.assign(bgra, bgra + static_cast<std::size_t>(width) * height * 4);
    return true;
  }
  void stop() override { stopped_.store(true); }

 private:
  const vision::Module& vision_;
  void* capture_;
  std::atomic<bool> stopped_{false};
};

// A capture of `source` (a node, or a GStreamer pipeline); none without
// the vision module.
std::unique_ptr<FrameStream> start(const std::string& source, bool gstreamer) {
  const vision::Module* vision = vision::module();
  if (vision == nullptr) return nullptr;
  void* capture = vision->capture_open(source.c_str(), gstreamer ? 1 : 0, kWidth, kHeight);
  if (capture == nullptr) return nullptr;
  return std::make_unique<ModuleStream>(*vision, capture);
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
      // With V4L2_CAP_DEVICE_CAPS set, capabilities describes the whole physical device and
      // device_caps just this node. Testing the former would also list a camera's metadata nodes,
      // which deliver no pictures.
      const __u32 offered = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? caps.device_caps : caps.capabilities;
      if ((offered & V4L2_CAP_VIDEO_CAPTURE) == 0) continue;
      Camera camera;
      camera.node = path;
      camera.name = text_of(caps.card, sizeof caps.card);
      const auto stable = std::find_if(names.begin(), names.end(), [&](const auto& n) { return n.first == path; });
      // The id falls back from the by-id link name to the bus position, and then to the node path,
      // so it is never empty.
      camera.id = stable != names.end() ? stable->second : text_of(caps.bus_info, sizeof caps.bus_info);
      if (camera.id.empty()) camera.id = path;
      found.push_back(std::move(camera));
    }
    return found;
  }

  bool in_use(const Camera& camera) override {
    const Node node(camera.node);
    // errno still holds the reason open failed. Only EBUSY counts as in use; a node that has
    // vanished does not.
    if (node.fd() < 0) return errno == EBUSY;
    v4l2_requestbuffers request{};
    // A count of zero allocates no buffers, so asking does not reserve the camera. The request
    // fails with EBUSY while another handle owns the node's buffers.
    request.count = 0;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    return ::ioctl(node.fd(), VIDIOC_REQBUFS, &request) != 0 && errno == EBUSY;
  }

  std::unique_ptr<FrameStream> open(const Camera& camera) override { return start(camera.node, false); }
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
  // The camera argument is ignored, since the pipeline is the same for any camera. The sink keeps
  // one frame and drops older ones, so a slow reader gets a recent picture.
  return make_fixed_driver({picture}, [](const Camera&) {
    return start(
        "videotestsrc is-live=true pattern=smpte ! video/x-raw,width=640,height=480,framerate=30/1 ! "
        "videoconvert ! video/x-raw,format=BGR ! appsink max-buffers=1 drop=true",
        true);
  });
}

}  // namespace testing

std::optional<std::string> jpeg_data_url(std::span<const std::uint8_t> bgra, int width, int height) {
  // The signs are checked first, because a negative side cast to size_t would become huge. A
  // buffer longer than needed is accepted.
  if (width < 1 || height < 1 || bgra.size() < static_cast<std::size_t>(width) * height * 4) return std::nullopt;
  const vision::Module* vision = vision::module();
  if (vision == nullptr) return std::nullopt;
  std::string jpeg;
  // The lambda captures nothing so that it converts to a plain function pointer; the string to
  // fill travels through the context argument.
  const auto keep = [](void* context, const std::uint8_t* bytes, std::size_t size) {
    static_cast<std::string*>(context)->assign(reinterpret_cast<const char*>(bytes), size);
  };
  if (vision->jpeg(bgra.data(), width, height, kJpegQuality, keep, &jpeg) == 0) return std::nullopt;
  return "data:image/jpeg;base64," + base64::encode(jpeg);
}

}  // namespace tovu::native::camera
