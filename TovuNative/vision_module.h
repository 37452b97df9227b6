// The vision module (TovuNative/vision.h), loaded the first time the
// camera takes a frame, a preview frame is encoded or a face is embedded.
//
//   if (const vision::Module* loaded = vision::module()) loaded->jpeg(...);
//
// The module is the file tovu-vision.so beside the program (or the shared
// library) holding this code, never one found through a search path; a
// build with its tests also looks for the build's own module, for the test
// and benchmark programs that live elsewhere in the build tree. When it is
// missing or cannot be used the answer is null from then on, and the
// reason is logged once (VISION_MODULE_UNAVAILABLE): the camera then finds
// no frames, no preview is encoded and the face embedding fails.
#ifndef TOVU_NATIVE_VISION_MODULE_H_
#define TOVU_NATIVE_VISION_MODULE_H_

#include <filesystem>

#include "TovuNative/vision.h"

namespace tovu::native::vision {

inline constexpr const char* kModuleName = "tovu-vision.so";

struct Module {
  decltype(&tovu_vision_capture_open) capture_open;
  decltype(&tovu_vision_capture_read) capture_read;
  decltype(&tovu_vision_capture_close) capture_close;
  decltype(&tovu_vision_jpeg) jpeg;
  decltype(&tovu_vision_face_embedding) face_embedding;
};

// The loaded module; null when it cannot be had. Thread-safe; the first
// call loads it.
const Module* module();

// The module file the first call loads: the one beside this code when it
// exists, else (a build with its tests) the build's own.
std::filesystem::path module_path();

namespace testing {
// Loads `path` instead on the first call (before any use).
void use_module_path(const std::filesystem::path& path);
// Whether the module has been loaded into this process.
bool loaded();
}  // namespace testing

}  // namespace tovu::native::vision

#endif  // TOVU_NATIVE_VISION_MODULE_H_
