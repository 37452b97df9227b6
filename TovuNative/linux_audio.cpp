#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "TovuNative/linux_parts.h"
#include "TovuNative/pulse_loop.h"

namespace tovu::native::linux_desktop {

namespace {

// A missing server is looked for again at most this often.
constexpr auto kRetryAfter = std::chrono::seconds(5);
constexpr auto kFirstReadingWait = std::chrono::milliseconds(1500);
constexpr pa_usec_t kRampStepUsec = 25'000;
constexpr double kDuckedLevel = 0.25;
constexpr double kDuckRampSeconds = 0.15;
constexpr double kUnduckRampSeconds = 0.35;

bool mentions(const char* text, std::string_view word) {
  if (text == nullptr) return false;
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find(word) != std::string::npos;
}

bool is_headphones(const pa_sink_port_info* port) {
  if (port == nullptr) return false;
  if (port->type == PA_DEVICE_PORT_TYPE_HEADPHONES || port->type == PA_DEVICE_PORT_TYPE_HEADSET) return true;
  return mentions(port->name, "headphone") || mentions(port->name, "headset");
}

SinkReading sink_reading(const pa_sink_info& info) {
  SinkReading sink;
  sink.name = info.name != nullptr ? info.name : "";
  sink.muted = info.mute != 0;
  if (pa_cvolume_valid(&info.volume)) {
    sink.volume = static_cast<float>(static_cast<double>(pa_cvolume_avg(&info.volume)) / PA_VOLUME_NORM);
  }
  if (const char* form = pa_proplist_gets(info.proplist, PA_PROP_DEVICE_FORM_FACTOR)) sink.form_factor = form;
  sink.headphones = is_headphones(info.active_port);
  return sink;
}

struct Source {
  std::uint32_t index = 0;
  bool running = false;
};

struct Recording {
  std::uint32_t source = 0;
  bool corked = false;
};

// One stream lowered (or being brought back): its own volume and the one
// last set.
struct Ducked {
  std::uint32_t index = 0;
  pa_cvolume saved{};
  pa_cvolume current{};
};

pa_cvolume scaled(const pa_cvolume& volume, double factor) {
  pa_cvolume out = volume;
  for (std::uint8_t c = 0; c < out.channels; ++c) {
    out.values[c] = static_cast<pa_volume_t>(static_cast<double>(volume.values[c]) * factor);
  }
  return out;
}

pa_cvolume between(const pa_cvolume& from, const pa_cvolume& to, double fraction) {
  pa_cvolume out = to;
  for (std::uint8_t c = 0; c < out.channels && c < from.channels; ++c) {
    const double a = from.values[c];
    const double b = to.values[c];
    out.values[c] = static_cast<pa_volume_t>(a + (b - a) * fraction);
  }
  return out;
}

}  // namespace

struct Audio::Connection : pulse::Loop {
  // Under the loop's lock (the loop thread holds it in callbacks).
  bool querying = false;
  bool dirty = false;
  int lists_left = 0;
  std::string default_name;
  std::vector<SinkReading> sinks;
  std::map<std::string, std::uint32_t> sink_index;  // being read
  std::map<std::string, std::uint32_t> indexes;     // of the last complete reading
  std::vector<Source> sources;
  std::vector<Recording> recordings;
  std::vector<Ducked> ducked;
  std::uint32_t ducked_sink = PA_INVALID_INDEX;
  pa_time_event* ramp = nullptr;
  pa_usec_t ramp_start = 0;
  double ramp_seconds = 0;
  bool ramp_down = true;

  // The last complete reading.
  std::mutex mutex;
  AudioReading reading;
  bool have_reading = false;
  bool failed = false;

  void store_failure() {
    AudioReading failed_reading;
    failed_reading.inputs.status = context != nullptr ? pa_context_errno(context) : PA_ERR_CONNECTIONREFUSED;
    if (failed_reading.inputs.status == 0) failed_reading.inputs.status = PA_ERR_CONNECTIONREFUSED;
    std::lock_guard lock(mutex);
    reading = std::move(failed_reading);
    have_reading = true;
    failed = true;
  }

  // Loop thread: every list read again; a change seen meanwhile reads
  // them once more afterwards.
  void query() {
    if (querying) {
      dirty = true;
      return;
    }
    querying = true;
    dirty = false;
    lists_left = 4;
    sinks.clear();
    sink_index.clear();
    sources.clear();
    recordings.clear();
    default_name.clear();
    auto unref = [](pa_operation* op) {
      if (op != nullptr) pa_operation_unref(op);
    };
    unref(pa_context_get_server_info(context, &Connection::on_server, this));
    unref(pa_context_get_sink_info_list(context, &Connection::on_sink, this));
    unref(pa_context_get_source_info_list(context, &Connection::on_source, this));
    unref(pa_context_get_source_output_info_list(context, &Connection::on_recording, this));
  }

  void list_done() {
    if (--lists_left > 0) return;
    AudioReading fresh;
    fresh.sinks = sinks;
    indexes = sink_index;
    for (const SinkReading& sink : sinks) {
      if (sink.name == default_name) fresh.default_sink = sink;
    }
    if (!fresh.default_sink && !sinks.empty() && default_name.empty()) fresh.default_sink = sinks.front();
    fresh.inputs.byte_size = sources.size() * 4;
    for (const Source& source : sources) {
      InputDeviceReading device;
      device.id = source.index + 1;
      device.running = source.running;
      for (const Recording& recording : recordings) {
        if (recording.source == source.index) device.streams.push_back({0, true, 0, !recording.corked});
      }
      fresh.inputs.devices.push_back(std::move(device));
    }
    {
      std::lock_guard lock(mutex);
      reading = std::move(fresh);
      have_reading = true;
      failed = false;
    }
    querying = false;
    pa_threaded_mainloop_signal(loop, 0);
    if (dirty) query();
  }

  static void on_server(pa_context*, const pa_server_info* info, void* data) {
    auto* self = static_cast<Connection*>(data);
    if (info != nullptr && info->default_sink_name != nullptr) self->default_name = info->default_sink_name;
    self->list_done();
  }

  static void on_sink(pa_context*, const pa_sink_info* info, int eol, void* data) {
    auto* self = static_cast<Connection*>(data);
    if (eol != 0) {
      self->list_done();
      return;
    }
    if (info == nullptr) return;
    self->sinks.push_back(sink_reading(*info));
    if (info->name != nullptr) self->sink_index[info->name] = info->index;
  }

  static void on_source(pa_context*, const pa_source_info* info, int eol, void* data) {
    auto* self = static_cast<Connection*>(data);
    if (eol != 0) {
      self->list_done();
      return;
    }
    if (info == nullptr || info->monitor_of_sink != PA_INVALID_INDEX) return;
    self->sources.push_back({info->index, info->state == PA_SOURCE_RUNNING});
  }

  static void on_recording(pa_context*, const pa_source_output_info* info, int eol, void* data) {
    auto* self = static_cast<Connection*>(data);
    if (eol != 0) {
      self->list_done();
      return;
    }
    if (info == nullptr) return;
    self->recordings.push_back({info->source, info->corked != 0});
  }

  static void on_event(pa_context*, pa_subscription_event_type_t, std::uint32_t, void* data) {
    static_cast<Connection*>(data)->query();
  }

  static void on_state(pa_context* context, void* data) {
    auto* self = static_cast<Connection*>(data);
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY) {
      pa_context_set_subscribe_callback(context, &Connection::on_event, self);
      const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE |
                                                            PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT |
                                                            PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_CARD);
      if (pa_operation* op = pa_context_subscribe(context, mask, nullptr, nullptr)) pa_operation_unref(op);
      self->query();
    } else if (!PA_CONTEXT_IS_GOOD(state)) {
      self->store_failure();
      pa_threaded_mainloop_signal(self->loop, 0);
    }
  }

  // Loop thread: one step of the running ramp.
  static void on_ramp(pa_mainloop_api*, pa_time_event* event, const struct timeval*, void* data) {
    auto* self = static_cast<Connection*>(data);
    const double elapsed = static_cast<double>(pa_rtclock_now() - self->ramp_start) / 1e6;
    const double fraction = self->ramp_seconds <= 0 ? 1.0 : std::min(1.0, elapsed / self->ramp_seconds);
    self->step(fraction);
    if (fraction < 1.0) {
      pa_context_rttime_restart(self->context, event, pa_rtclock_now() + kRampStepUsec);
      return;
    }
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(self->loop);
    api->time_free(event);
    self->ramp = nullptr;
    if (!self->ramp_down) {
      self->ducked.clear();
      self->ducked_sink = PA_INVALID_INDEX;
    }
  }

  // Sets every stream to the point `fraction` of the way to its target.
  void step(double fraction) {
    for (Ducked& stream : ducked) {
      const pa_cvolume target = ramp_down ? scaled(stream.saved, kDuckedLevel) : stream.saved;
      const pa_cvolume now = between(stream.current, target, fraction);
      if (fraction >= 1.0) stream.current = now;
      if (pa_operation* op = pa_context_set_sink_input_volume(context, stream.index, &now, nullptr, nullptr)) {
        pa_operation_unref(op);
      }
    }
  }

  // Under the loop lock: starts a ramp from the volumes set last.
  void start_ramp(bool down, double seconds) {
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
    if (ramp != nullptr) {
      // The ramp under way stops where it is.
      const double elapsed = static_cast<double>(pa_rtclock_now() - ramp_start) / 1e6;
      const double fraction = ramp_seconds <= 0 ? 1.0 : std::min(1.0, elapsed / ramp_seconds);
      for (Ducked& stream : ducked) {
        const pa_cvolume target = ramp_down ? scaled(stream.saved, kDuckedLevel) : stream.saved;
        stream.current = between(stream.current, target, fraction);
      }
      api->time_free(ramp);
      ramp = nullptr;
    }
    ramp_down = down;
    ramp_seconds = seconds;
    ramp_start = pa_rtclock_now();
    ramp = pa_context_rttime_new(context, ramp_start + kRampStepUsec, &Connection::on_ramp, this);
  }
};

namespace {

using pulse::LoopLock;

struct Playing {
  pa_threaded_mainloop* loop;
  std::uint32_t sink;
  std::vector<Ducked> found;
  bool done = false;
};

}  // namespace

Audio::Audio() = default;
Audio::~Audio() = default;

void Audio::ensure_connected() {
  std::lock_guard lock(connect_mutex_);
  if (connection_) {
    std::lock_guard state(connection_->mutex);
    if (!connection_->failed) return;
  }
  const auto now = std::chrono::steady_clock::now();
  if (attempted_ && now - attempted_at_ < kRetryAfter) return;
  const bool first = !attempted_;
  attempted_ = true;
  attempted_at_ = now;
  auto connection = std::make_shared<Connection>();
  connection->loop = pa_threaded_mainloop_new();
  if (connection->loop == nullptr) return;
  connection->context = pa_context_new(pa_threaded_mainloop_get_api(connection->loop), "tovu-state");
  if (connection->context == nullptr) {
    connection->store_failure();
    connection_ = connection;
    return;
  }
  pa_context_set_state_callback(connection->context, &Connection::on_state, connection.get());
  if (pa_threaded_mainloop_start(connection->loop) < 0) {
    connection->store_failure();
    connection_ = connection;
    return;
  }
  {
    LoopLock loop(connection->loop);
    if (pa_context_connect(connection->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      connection->store_failure();
    } else if (first) {
      // The first reading is waited for, so that the first snapshot is
      // already a real one.
      const auto deadline = std::chrono::steady_clock::now() + kFirstReadingWait;
      for (;;) {
        {
          std::lock_guard state(connection->mutex);
          if (connection->have_reading) break;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        pa_threaded_mainloop_wait(connection->loop);
      }
    }
  }
  connection_ = std::move(connection);
}

AudioReading Audio::reading() {
  ensure_connected();
  std::shared_ptr<Connection> connection;
  {
    std::lock_guard lock(connect_mutex_);
    connection = connection_;
  }
  if (!connection) {
    AudioReading none;
    none.inputs.status = PA_ERR_CONNECTIONREFUSED;
    return none;
  }
  std::lock_guard lock(connection->mutex);
  if (!connection->have_reading) {
    AudioReading none;
    none.inputs.status = PA_ERR_TIMEOUT;
    return none;
  }
  return connection->reading;
}

std::uint32_t Audio::duck() {
  ensure_connected();
  std::shared_ptr<Connection> connection;
  {
    std::lock_guard lock(connect_mutex_);
    connection = connection_;
  }
  if (!connection) return 0;
  LoopLock loop(connection->loop);
  if (pa_context_get_state(connection->context) != PA_CONTEXT_READY) return 0;
  std::uint32_t sink = PA_INVALID_INDEX;
  std::string name;
  {
    std::lock_guard lock(connection->mutex);
    if (!connection->reading.default_sink) return 0;
    name = connection->reading.default_sink->name;
  }
  if (const auto found = connection->indexes.find(name); found != connection->indexes.end()) sink = found->second;
  if (sink == PA_INVALID_INDEX) return 0;
  Playing playing{connection->loop, sink, {}, false};
  pa_operation* op = pa_context_get_sink_input_info_list(
      connection->context,
      [](pa_context*, const pa_sink_input_info* info, int eol, void* data) {
        auto* playing = static_cast<Playing*>(data);
        if (eol != 0) {
          playing->done = true;
          pa_threaded_mainloop_signal(playing->loop, 0);
          return;
        }
        if (info == nullptr || info->sink != playing->sink) return;
        const char* pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
        if (pid != nullptr && std::to_string(::getpid()) == pid) return;
        playing->found.push_back({info->index, info->volume, info->volume});
      },
      &playing);
  if (op == nullptr) return 0;
  while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(connection->loop);
  pa_operation_unref(op);
  if (!playing.done) return 0;
  // Streams already lowered keep the volume they had before.
  if (connection->ducked_sink != sink) connection->ducked.clear();
  for (const Ducked& stream : playing.found) {
    const bool known = std::any_of(connection->ducked.begin(), connection->ducked.end(),
                                   [&](const Ducked& d) { return d.index == stream.index; });
    if (!known) connection->ducked.push_back(stream);
  }
  connection->ducked_sink = sink;
  connection->start_ramp(true, kDuckRampSeconds);
  return sink + 1;
}

void Audio::unduck(std::uint32_t ducked) {
  if (ducked == 0) return;
  std::shared_ptr<Connection> connection;
  {
    std::lock_guard lock(connect_mutex_);
    connection = connection_;
  }
  if (!connection) return;
  LoopLock loop(connection->loop);
  if (pa_context_get_state(connection->context) != PA_CONTEXT_READY) return;
  if (connection->ducked_sink != ducked - 1 || connection->ducked.empty()) return;
  connection->start_ramp(false, kUnduckRampSeconds);
}

}  // namespace tovu::native::linux_desktop
