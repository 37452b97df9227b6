/*
 * Sits between the control layer and the native camera functions. A start goes through
 * resolve_device, which turns "default" into a saved or freshly chosen camera, then through the
 * identifier check and into the native start, whose status becomes a result or a message. Frame,
 * stop and session queries first take a snapshot of the installed bridge and fall back to the
 * native call where its member is empty. Two process-wide mutexes guard separate state: one the
 * bridge pointer, the other the saved selection file.
 */
#include "platform/camera/preview.h"

#include <sys/stat.h>

#include <exception>
#include <memory>
#include <mutex>

#include "TovuNative/camera.h"
#include "TovuNative/session.h"
#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/text/utf8.h"
#include "platform/native/bridge_json.h"
#include "storage/paths.h"
#include "storage/private_files.h"

namespace tovu::platform::camera {

namespace {

constexpr std::size_t kMaxIdentifier = 512;
// Larger than any valid selection needs: an identifier of 512 quote characters, each escaped with
// a backslash, takes 1026 bytes as a JSON string with its own quotes.
constexpr std::size_t kBindingLimit = 4097;
constexpr std::string_view kInvalidSelection = "Saved camera selection is invalid; select a camera again";
constexpr std::string_view kSettingsUnavailable = "Camera settings are unavailable";

std::mutex bridge_mutex;
std::shared_ptr<const Bridge> installed = std::make_shared<const Bridge>();

// Hands out a shared reference, so a caller runs the bridge's functions outside the mutex and a
// concurrent install_bridge cannot destroy them in mid-call.
std::shared_ptr<const Bridge> current() {
  std::lock_guard lock(bridge_mutex);
  return installed;
}

// The binding lock: broken for good once an exception left its holder.
struct BindingLock {
  std::mutex mutex;
  bool broken = false;
};

BindingLock& binding_lock() {
  static BindingLock lock;
  return lock;
}

// Runs `work` under the binding lock; a broken lock answers
// kSettingsUnavailable, and an exception out of `work` breaks it.
template <class F>
auto with_binding_lock(F work) -> decltype(work()) {
  BindingLock& lock = binding_lock();
  // The mutex is not recursive: `work` must not call resolve_device("default") or
  // reset_default_binding, which would lock it again on the same thread.
  std::lock_guard held(lock.mutex);
  if (lock.broken) return fail(std::string(kSettingsUnavailable));
  try {
    return work();
  } catch (...) {
    // Only an exception gets here. A failed Result returned by `work` leaves the lock usable for
    // the next caller.
    lock.broken = true;
    throw;
  }
}

// Tells an oversized selection file from other read failures. lstat does not follow a symbolic
// link, so a link never counts as a regular file here; a size of 4097 is still within the limit,
// 4098 is over.
bool regular_over_limit(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) > kBindingLimit;
}

// The saved camera, or none without a file.
Result<std::optional<std::string>> read_binding(const std::filesystem::path& path) {
  auto bytes = storage::private_files::read(path, kBindingLimit);
  if (!bytes) {
    // An oversized file is reported as an invalid selection, which the user can cure by choosing
    // again, not as a read error.
    if (regular_over_limit(path)) return fail(std::string(kInvalidSelection));
    return fail("Could not read saved camera selection: " + bytes.error().message);
  }
  if (!*bytes) return std::optional<std::string>();
  auto parsed = json::parse(**bytes);
  if (!parsed || !parsed->is_string()) return fail(std::string(kInvalidSelection));
  const std::string& id = *parsed->as_string();
  // A saved "default" would resolve to itself and name no camera, so it is refused like a
  // malformed identifier.
  if (id == "default" || !valid_identifier(id)) return fail(std::string(kInvalidSelection));
  return std::optional<std::string>(id);
}

// The camera "default" stands for when nothing is saved.
Result<std::string> listed_default() {
  auto list = native::take_json(tovu_camera_devices());
  if (!list || !list->is_array()) return fail("Could not list cameras");
  const json::Array& cameras = *list->as_array();
  if (cameras.empty()) return fail(status_message(-3));
  // The first camera stands unless a later entry is marked; with several marked entries the first
  // marked one wins.
  const json::Value* chosen = &cameras.front();
  for (const json::Value& camera : cameras) {
    const json::Value* marked = camera.find("is_default");
    if (marked != nullptr && marked->as_bool() == true) {
      chosen = &camera;
      break;
    }
  }
  const json::Value* id = chosen->find("id");
  // The chosen entry must carry a usable identifier. There is no fallback to another camera in the
  // list, since the result is about to be saved.
  if (id == nullptr || !id->is_string() || *id->as_string() == "default" || !valid_identifier(*id->as_string())) {
    return fail("Camera returned an invalid identifier");
  }
  return *id->as_string();
}

}  // namespace

void install_bridge(Bridge bridge) {
  // The new bridge is allocated before the mutex is taken, which leaves only the pointer swap
  // under it.
  auto next = std::make_shared<const Bridge>(std::move(bridge));
  std::lock_guard lock(bridge_mutex);
  installed = std::move(next);
}

bool valid_identifier(std::string_view text) {
  // The UTF-8 check must come before the loop, which decodes scalars and steps by their length
  // without checking for malformed bytes.
  if (text.empty() || text.size() > kMaxIdentifier || !text::is_valid_utf8(text)) return false;
  for (std::size_t at = 0; at < text.size();) {
    const text::Scalar scalar = text::decode_at(text, at);
    // Tests the decoded scalar, not single bytes: U+0085 (bytes C2 85) is refused, while U+00C5
    // (bytes C3 85) passes although it holds the same byte. NUL falls below 0x20, so an accepted
    // identifier reaches the native side whole through c_str().
    if (scalar.value < 0x20 || (scalar.value >= 0x7F && scalar.value <= 0x9F)) return false;
    at += scalar.length;
  }
  return true;
}

Result<std::string> native_identifier(std::string_view text) {
  if (!valid_identifier(text)) return fail(std::string(kInvalidIdentifier));
  return std::string(text);
}

Result<std::filesystem::path> binding_path() {
  auto dir = storage::paths::mac_data_dir();
  if (!dir) return fail(dir.error());
  if (dir->empty() || !dir->native().starts_with('/')) return fail("Camera settings directory is invalid");
  return *dir / kBindingFile;
}

Result<std::string> resolve_device(std::string_view requested) {
  if (!valid_identifier(requested)) return fail("Camera identifier is invalid");
  // An explicit identifier is returned without touching the lock or the file, and without checking
  // that such a camera is connected.
  if (requested != "default") return std::string(requested);
  // The lock spans reading, choosing and saving, so two first calls at once in this process cannot
  // settle on different cameras.
  return with_binding_lock([]() -> Result<std::string> {
    auto path = binding_path();
    if (!path) return fail(path.error());
    auto saved = read_binding(*path);
    if (!saved) return fail(saved.error());
    // The saved camera is not compared with the current list. If it is unplugged, the start
    // reports that and no other camera takes its place.
    if (*saved) return **saved;
    auto chosen = listed_default();
    if (!chosen) return chosen;
    // The choice must be saved before it is used: when the write fails the call fails too, and the
    // camera is not returned.
    if (auto written = storage::private_files::put(*path, json::write_compact(json::Value(*chosen))); !written) {
      return fail(written.error());
    }
    return chosen;
  });
}

std::string status_message(std::optional<std::int64_t> status) {
  if (!status) return "摄像头无法启动，请检查设备连接或更换摄像头";
  // The status is narrowed to its low 32 bits and read as signed, so both -1 and 4294967295 select
  // the permission message. start_preview narrows the same way when it tests for 0.
  switch (static_cast<std::int32_t>(static_cast<std::uint32_t>(*status))) {
    case -1: return "尚未获得摄像头权限，请先在系统设置中授权";
    case -2: return "摄像头正被其他应用使用，请关闭占用它的应用后重试";
    case -3: return "未发现可用摄像头，请连接设备后刷新列表";
    case -4: return "摄像头无法启动，请检查设备连接或更换摄像头";
    case -5: return "摄像头采样超时，请检查预览画面后重试";
    case -7: return "摄像头任务无法在当前线程执行，请重试";
    case -8: return "电脑已锁屏或休眠，摄像头操作已停止";
    case -9: return "所选摄像头已断开，请重新选择；不会自动切换到其他设备";
    default: return "摄像头暂时不可用，请稍后重试";
  }
}

Result<json::Value> start_preview(std::string_view requested) {
  auto device = resolve_device(requested);
  if (!device) return fail(device.error());
  auto id = native_identifier(*device);
  if (!id) return fail(id.error());
  auto answer = native::take_json(tovu_camera_preview_start(id->c_str()));
  if (!answer) return answer;
  const json::Value* status = answer->find("status");
  // A missing status leaves `code` empty; that counts as a failed start and gets the message for
  // no status.
  const std::optional<std::int64_t> code = status != nullptr ? status->as_i64() : std::nullopt;
  if (code && static_cast<std::int32_t>(static_cast<std::uint32_t>(*code)) == 0) return answer;
  return fail(status_message(code));
}

Result<json::Value> capture_frame(const std::string& preview_session_id) {
  auto bridge = current();
  // An installed function receives the identifier as given; the check below applies to the native
  // path alone.
  if (bridge->capture_frame) return bridge->capture_frame(preview_session_id);
  auto id = native_identifier(preview_session_id);
  if (!id) return fail(id.error());
  return native::take_json(tovu_camera_preview_frame(id->c_str()));
}

Result<void> stop_preview(const std::string& preview_session_id) {
  auto bridge = current();
  if (bridge->stop_preview) {
    bridge->stop_preview(preview_session_id);
    return {};
  }
  // Must come before the identifier check, which refuses empty text. The native stop takes a null
  // pointer for the empty id.
  if (preview_session_id.empty()) {
    tovu_camera_preview_stop(nullptr);
    return {};
  }
  auto id = native_identifier(preview_session_id);
  if (!id) return fail(id.error());
  tovu_camera_preview_stop(id->c_str());
  return {};
}

Result<json::Value> list_cameras() { return native::take_json(tovu_camera_devices()); }

Result<void> reset_default_binding() {
  return with_binding_lock([]() -> Result<void> {
    auto path = binding_path();
    if (!path) return fail(path.error());
    // The content is read but not parsed, so a selection that resolve_device refuses as invalid
    // can still be cleared here.
    auto saved = storage::private_files::read(*path, storage::private_files::kCheckLimit);
    if (!saved) return fail("Could not reset saved camera selection: " + saved.error().message);
    if (!*saved) return {};
    // The bytes just read go along with the path, tying the removal to the content seen above.
    if (auto removed = storage::private_files::remove(*path, **saved); !removed) {
      return fail("Could not reset saved camera selection: " + removed.error().message);
    }
    return {};
  });
}

bool user_session_blocked() {
  auto bridge = current();
  return bridge->user_session_blocked ? bridge->user_session_blocked() : tovu_user_session_blocked() != 0;
}

}  // namespace tovu::platform::camera
