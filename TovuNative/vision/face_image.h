// The image steps of the face embedding (TovuNative/face.h), for the
// embedding itself (in the vision module) and its benchmark. OpenCV's
// headers are needed to use it.
#ifndef TOVU_NATIVE_VISION_FACE_IMAGE_H_
#define TOVU_NATIVE_VISION_FACE_IMAGE_H_

#include <opencv2/core.hpp>

namespace tovu::native::face {

// The image scaled (area interpolation) so that its longer side is at most
// `limit`, never enlarged; answers the factor.
double scale_to_limit(const cv::Mat& image, int limit, cv::Mat& scaled);
// Lightness CLAHE (clip 2.0, 8x8 tiles) in Lab, then gamma 0.7 on every
// channel when the result's mean gray level is below 75.
cv::Mat enhance(const cv::Mat& bgr);
// Turned `degrees` about the centre into the same size, bilinear, black
// border.
cv::Mat rotated(const cv::Mat& bgr, double degrees);
// The mean gray level and its standard deviation.
std::pair<double, double> gray_level(const cv::Mat& bgr);

}  // namespace tovu::native::face

#endif  // TOVU_NATIVE_VISION_FACE_IMAGE_H_
