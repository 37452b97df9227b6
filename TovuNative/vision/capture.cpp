// The vision module's frames through OpenCV, and the JPEG of a preview
// frame.
#include <opencv2/core.hpp>
#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <memory>
#include <vector>

#include "TovuNative/vision.h"

namespace {

struct Capture {
  cv::VideoCapture capture;
  cv::Mat frame;
  cv::Mat bgra;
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

}  // namespace

extern "C" int32_t tovu_vision_version(void) { return TOVU_VISION_VERSION; }

extern "C" void* tovu_vision_capture_open(const char* source, int32_t gstreamer, int32_t width, int32_t height) {
  try {
    quiet_opencv();
    auto capture = std::make_unique<Capture>();
    if (!capture->capture.open(source, gstreamer != 0 ? cv::CAP_GSTREAMER : cv::CAP_V4L2)) return nullptr;
    if (!capture->capture.isOpened()) return nullptr;
    capture->capture.set(cv::CAP_PROP_FRAME_WIDTH, width);
    capture->capture.set(cv::CAP_PROP_FRAME_HEIGHT, height);
    return capture.release();
  } catch (...) {
    return nullptr;
  }
}

extern "C" int32_t tovu_vision_capture_read(void* opened, const uint8_t** bgra, int32_t* width, int32_t* height) {
  try {
    auto& capture = *static_cast<Capture*>(opened);
    if (!capture.capture.read(capture.frame) || capture.frame.empty()) return 0;
    cv::cvtColor(capture.frame, capture.bgra, capture.frame.channels() == 1 ? cv::COLOR_GRAY2BGRA : cv::COLOR_BGR2BGRA);
    if (!capture.bgra.isContinuous()) capture.bgra = capture.bgra.clone();
    *bgra = capture.bgra.ptr();
    *width = capture.bgra.cols;
    *height = capture.bgra.rows;
    return 1;
  } catch (...) {
    return 0;
  }
}

extern "C" void tovu_vision_capture_close(void* capture) { delete static_cast<Capture*>(capture); }

extern "C" int32_t tovu_vision_jpeg(const uint8_t* bgra, int32_t width, int32_t height, int32_t quality,
                                    tovu_vision_sink sink, void* context) {
  try {
    const cv::Mat source(height, width, CV_8UC4, const_cast<uint8_t*>(bgra));
    cv::Mat bgr;
    cv::cvtColor(source, bgr, cv::COLOR_BGRA2BGR);
    std::vector<uint8_t> jpeg;
    if (!cv::imencode(".jpg", bgr, jpeg, {cv::IMWRITE_JPEG_QUALITY, quality})) return 0;
    sink(context, jpeg.data(), jpeg.size());
    return 1;
  } catch (...) {
    return 0;
  }
}
