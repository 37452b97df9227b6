// The rules of the native snapshot on plain readings, so that each answer
// can be checked on the values it comes from.
#ifndef TOVU_NATIVE_SNAPSHOT_RULES_H_
#define TOVU_NATIVE_SNAPSHOT_RULES_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "TovuNative/desktop.h"
#include "base/json/value.h"

namespace tovu::native {

// The name the default device has without a sound server or a sink.
inline constexpr std::string_view kNullOutputName = "null-output";
// A device list larger than this, or not made of whole ids, is refused.
inline constexpr std::size_t kMaxDeviceListBytes = 16384;
inline constexpr std::int32_t kBadPropertySize = 561211770;

// The smallest finite answer that is not negative; 0 when none is.
double idle_seconds(std::span<const double> answers);

// No default device reads as not muted here (the null output plays).
bool output_muted(const AudioReading& audio);
// 1 built-in speaker, 0 another output, -1 unknown.
std::int32_t builtin_state(const SinkReading& sink);
// For a device name as the player names it (blank or "default": the
// default device), as tovu_output_device_builtin_state answers.
std::int32_t builtin_state_for(const AudioReading& audio, std::string_view name);

struct MicrophoneReading {
  bool busy = false;
  std::string status;  // "available" or "unknown"
  std::string detail;
};
MicrophoneReading microphone(const InputDeviceList& inputs);

struct FocusReading {
  bool active = false;
  std::string status;  // "available", "unavailable" or "permission_required"
};
// The camera permission from the capture nodes' open results: "authorized"
// when one opens, "unavailable" when there is none (no camera), "denied"
// when every one refuses for lack of permission, "unknown" otherwise.
std::string camera_status(std::span<const int> node_errors);

// The Focus assertion store at this path.
FocusReading focus(const std::string& path);

// The value as a compact JSON text for the caller to release with
// tovu_native_free; null when it cannot be allocated.
char* duplicate_json(const json::Value& value);

}  // namespace tovu::native

#endif  // TOVU_NATIVE_SNAPSHOT_RULES_H_
