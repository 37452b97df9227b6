// The GUI drives no camera: the service captures every frame (presence,
// the preview the page shows), while the native bridge the GUI shares
// with it links the camera controller for its session state. Here the
// controller's system driver finds no camera, so the GUI never loads the
// vision module (OpenCV and the two hundred libraries behind its codecs
// and video back ends).
#include "TovuNative/camera_controller.h"

namespace tovu::native::camera {

namespace {

class NoCamera final : public Driver {
 public:
  std::vector<Camera> cameras() override { return {}; }
  bool in_use(const Camera&) override { return false; }
  std::unique_ptr<FrameStream> open(const Camera&) override { return nullptr; }
};

}  // namespace

std::shared_ptr<Driver> make_linux_driver() { return std::make_shared<NoCamera>(); }

// No frame is ever taken here, so none is encoded.
std::optional<std::string> jpeg_data_url(std::span<const std::uint8_t>, int, int) { return std::nullopt; }

}  // namespace tovu::native::camera
