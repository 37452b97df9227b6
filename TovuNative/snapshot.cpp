#include "TovuNative/snapshot.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "TovuNative/banner_monitor.h"
#include "TovuNative/camera_controller.h"
#include "TovuNative/desktop.h"
#include "TovuNative/main_queue.h"
#include "TovuNative/monitor.h"
#include "TovuNative/snapshot_rules.h"
#include "base/json/parse.h"
#include "base/json/value.h"
#include "base/json/write.h"

namespace tovu::native {

namespace {

constexpr std::string_view kBlank = " \t\n\r\v\f";

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

std::string with_status(std::string_view text, std::int32_t status) {
  return std::string(text) + std::to_string(status) + ")";
}

// The reading of a list of ids: refused when too large or not whole ids.
std::int32_t list_status(const InputDeviceList& inputs) {
  if (inputs.status != 0) return inputs.status;
  if (inputs.byte_size > kMaxDeviceListBytes || inputs.byte_size % 4 != 0) return kBadPropertySize;
  return 0;
}

bool is_object_array(const json::Value& value) {
  if (!value.is_array()) return false;
  for (const json::Value& element : *value.as_array()) {
    if (!element.is_object()) return false;
  }
  return true;
}

}  // namespace

double idle_seconds(std::span<const double> answers) {
  double best = std::numeric_limits<double>::infinity();
  for (double answer : answers) {
    if (std::isnan(answer) || std::isinf(answer) || answer < 0.0) continue;
    best = std::min(best, answer == 0.0 ? 0.0 : answer);
  }
  return std::isinf(best) ? 0.0 : best;
}

bool output_muted(const AudioReading& audio) {
  if (!audio.default_sink) return false;
  if (audio.default_sink->muted) return true;
  return audio.default_sink->volume && *audio.default_sink->volume <= 0.0f;
}

std::int32_t builtin_state(const SinkReading& sink) {
  if (sink.form_factor != "internal") return 0;
  return sink.headphones ? 0 : 1;
}

std::int32_t builtin_state_for(const AudioReading& audio, std::string_view name) {
  const std::string_view wanted = trim(name);
  const bool default_device = wanted.empty() || wanted == "default";
  if (!audio.default_sink) return default_device || wanted == kNullOutputName ? 0 : -1;
  if (default_device) return builtin_state(*audio.default_sink);
  for (const SinkReading& sink : audio.sinks) {
    if (sink.name == wanted) return builtin_state(sink);
  }
  return -1;
}

MicrophoneReading microphone(const InputDeviceList& inputs) {
  if (const std::int32_t status = list_status(inputs); status != 0) {
    return {false, "unknown", with_status("CoreAudio could not enumerate devices (status ", status)};
  }
  bool all_known = true;
  std::int32_t remembered = 0;
  const auto unknown = [&](std::int32_t status) {
    all_known = false;
    remembered = status;
  };
  for (const InputDeviceReading& device : inputs.devices) {
    if (device.id == 0) continue;
    if (device.streams_status != 0) {
      unknown(device.streams_status);
      continue;
    }
    if (device.streams.empty()) continue;
    if (device.running_status != 0 || device.running_size != 4) {
      unknown(device.running_status != 0 ? device.running_status : kBadPropertySize);
      continue;
    }
    if (!device.running) continue;
    for (const InputStreamReading& stream : device.streams) {
      if (stream.direction_status != 0) {
        unknown(stream.direction_status);
        continue;
      }
      if (!stream.input) continue;
      if (stream.active_status != 0) {
        unknown(stream.active_status);
        continue;
      }
      if (stream.active) return {true, "available", "An input audio stream is currently active"};
    }
  }
  if (all_known) return {false, "available", "No active input audio stream was detected"};
  return {false, "unknown", with_status("CoreAudio could not determine all input stream states (status ", remembered)};
}

FocusReading focus(const std::string& path) {
  errno = 0;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    const bool refused = errno == EACCES || errno == EPERM;
    return {false, refused ? "permission_required" : "unavailable"};
  }
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) return {false, "unavailable"};
  auto parsed = json::parse(text.str());
  if (!parsed || !parsed->is_object()) return {false, "unavailable"};
  const json::Value* data = parsed->find("data");
  if (data == nullptr || !is_object_array(*data)) return {false, "unavailable"};
  for (const json::Value& entry : *data->as_array()) {
    const json::Value* records = entry.find("storeAssertionRecords");
    if (records != nullptr && is_object_array(*records) && !records->as_array()->empty()) return {true, "available"};
  }
  return {false, "available"};
}

std::string camera_status(std::span<const int> node_errors) {
  // No capture node: there is no camera whose access could be granted.
  if (node_errors.empty()) return "unavailable";
  bool all_refused = true;
  for (int error : node_errors) {
    if (error == 0) return "authorized";
    if (error != EACCES && error != EPERM) all_refused = false;
  }
  return all_refused ? "denied" : "unknown";
}

namespace {
// A refresh of the input watch waits on the main queue.
std::atomic<bool> refresh_queued{false};
}  // namespace

char* duplicate_json(const json::Value& value) {
  const std::string text = json::write_compact(value);
  return ::strdup(text.c_str());
}

}  // namespace tovu::native

extern "C" {

char* tovu_native_snapshot(void) {
  try {
    using namespace tovu;
    using namespace tovu::native;
    Desktop& system = desktop();
    const std::vector<double> idle_answers = system.idle_answers();
    const double idle = idle_seconds(idle_answers);
    const std::vector<int> nodes = system.camera_nodes();
    const std::string camera = camera_status(nodes);
    const bool camera_busy = camera::default_camera_busy();
    const AudioReading audio = system.audio();
    const MicrophoneReading mic = microphone(audio.inputs);
    const FocusReading focus_state = focus(system.home() + "/Library/DoNotDisturb/DB/Assertions.json");
    // One refresh waiting is enough, however many snapshots ask.
    if (!refresh_queued.exchange(true)) {
      post_main([] {
        refresh_queued.store(false);
        desktop().refresh_input();
        banners::reattach();
      });
    }

    json::Object snapshot;
    {
      std::lock_guard lock(state_lock());
      const SessionState& state = state_locked();
      snapshot["client_active"] = state.client_active;
      snapshot["output_muted"] = output_muted(audio);
      snapshot["output_builtin_speaker"] = audio.default_sink && builtin_state(*audio.default_sink) == 1;
      snapshot["focus_active"] = focus_state.active;
      snapshot["focus_status"] = focus_state.status;
      snapshot["locked"] = blocked_locked();
      snapshot["idle_seconds"] = idle;
      snapshot["input_source_pid"] = state.input_source_pid;
      snapshot["input_is_synthetic"] = state.input_is_synthetic;
      snapshot["accessibility"] = state.accessibility;
      snapshot["camera_permission"] = camera;
      snapshot["camera_busy"] = camera_busy;
      snapshot["camera_preview_active"] = camera::preview_active();
      snapshot["microphone_busy"] = mic.busy;
      snapshot["microphone_status"] = mic.status;
      snapshot["microphone_detail"] = mic.detail;
      snapshot["input_monitoring"] = state.input_monitoring;
      snapshot["input_tap_active"] = state.input_tap_active;
      snapshot["sleeping"] = state.system_sleeping || state.screens_asleep;
    }
    return duplicate_json(json::Value(std::move(snapshot)));
  } catch (...) {
    return nullptr;
  }
}

int32_t tovu_output_device_builtin_state(const char* name) {
  try {
    const std::string text = name != nullptr ? std::string(name) : std::string();
    return tovu::native::builtin_state_for(tovu::native::desktop().audio(), text);
  } catch (...) {
    return -1;
  }
}

}  // extern "C"
