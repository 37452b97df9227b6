/*
 * Finds the vision library on disk, opens it with dlopen and hands out its functions as a table,
 * so that the program itself can run without it. The first call of module() picks the path, checks
 * the version and then looks up the functions; the outcome, table or null, is kept and not tried
 * again. A test path must therefore be set before that call. The C entry point at the end forwards
 * to the table, or answers -1 with a message when there is none.
 */
#include "TovuNative/vision_module.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "TovuNative/face.h"
#include "base/log.h"

namespace tovu::native::vision {
namespace {

namespace fs = std::filesystem;

std::mutex path_mutex;
std::optional<fs::path> chosen_path;  // guarded by path_mutex
std::atomic<bool> module_loaded{false};

// The folder of the object holding this code: the program itself (the
// static build) or the shared library the program uses.
std::optional<fs::path> own_folder() {
  static const char anchor = 0;
  Dl_info info{};
  link_map* map = nullptr;
  // The link map gives the main program an empty name, so a static build falls through to
  // /proc/self/exe below; an absolute name means this code sits in a shared library.
  if (::dladdr1(&anchor, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) != 0 && map != nullptr &&
      map->l_name != nullptr && map->l_name[0] == '/') {
    return fs::path(map->l_name).parent_path();
  }
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error || !program.is_absolute()) return std::nullopt;
  return program.parent_path();
}

template <typename Function>
bool find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

void unavailable(const char* reason) {
  log::warn(std::string("VISION_MODULE_UNAVAILABLE; reason=") + reason);
}

const Module* load() {
  const fs::path path = module_path();
  std::error_code error;
  if (path.empty() || !fs::is_regular_file(path, error)) {
    unavailable("missing");
    return nullptr;
  }
  // RTLD_NOW resolves the undefined symbols here, so a missing one fails the load and not a later
  // call. RTLD_LOCAL keeps the module's symbols from being used by libraries loaded afterwards.
  void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    unavailable("not_loadable");
    return nullptr;
  }
  // Checked before the other lookups: dlsym knows names but not signatures, so the version is what
  // ties the functions to the declarations used here.
  decltype(&tovu_vision_version) version = nullptr;
  if (!find(library, "tovu_vision_version", version) || version() != TOVU_VISION_VERSION) {
    ::dlclose(library);
    unavailable("other_version");
    return nullptr;
  }
  // Static because callers keep the pointer. A failed lookup may leave it partly filled, but null
  // is returned then.
  static Module loaded{};
  if (!find(library, "tovu_vision_capture_open", loaded.capture_open) ||
      !find(library, "tovu_vision_capture_read", loaded.capture_read) ||
      !find(library, "tovu_vision_capture_close", loaded.capture_close) ||
      !find(library, "tovu_vision_jpeg", loaded.jpeg) ||
      !find(library, "tovu_vision_face_embedding", loaded.face_embedding)) {
    ::dlclose(library);
    unavailable("incomplete");
    return nullptr;
  }
  // The module stays loaded until the process ends.
  module_loaded.store(true);
  return &loaded;
}

}  // namespace

fs::path module_path() {
  {
    std::lock_guard lock(path_mutex);
    if (chosen_path) return *chosen_path;
  }
  const std::optional<fs::path> folder = own_folder();
  std::error_code error;
  if (folder && fs::exists(*folder / kModuleName, error)) return *folder / kModuleName;
#ifdef TOVU_VISION_BUILD_MODULE
  return TOVU_VISION_BUILD_MODULE;
#else
  // This file may not exist; load then logs "missing". An empty path means the folder is unknown.
  return folder ? *folder / kModuleName : fs::path();
#endif
}

const Module* module() {
  static const Module* const loaded = load();
  return loaded;
}

namespace testing {

void use_module_path(const fs::path& path) {
  std::lock_guard lock(path_mutex);
  chosen_path = path;
}

bool loaded() { return module_loaded.load(); }

}  // namespace testing
}  // namespace tovu::native::vision

extern "C" int32_t tovu_face_embedding(const uint8_t* pixels, int32_t width, int32_t height,
                                       const char* detector_model, const char* recognizer_model, float* embedding,
                                       float* quality, char* reason, int32_t reason_capacity) {
  const tovu::native::vision::Module* vision = tovu::native::vision::module();
  if (vision != nullptr) {
    return vision->face_embedding(pixels, width, height, detector_model, recognizer_model, embedding, quality, reason,
                                  reason_capacity);
  }
  // Zeroes the quality values and cuts and ends the message to fit, so callers can read both as
  // after a failure inside the module.
  if (quality != nullptr) std::fill_n(quality, 4, 0.0f);
  if (reason != nullptr && reason_capacity > 0) {
    constexpr std::string_view kUnavailable = "Face embedding is unavailable";
    const std::size_t length = std::min(kUnavailable.size(), static_cast<std::size_t>(reason_capacity) - 1);
    std::memcpy(reason, kUnavailable.data(), length);
    reason[length] = '\0';
  }
  return -1;
}
