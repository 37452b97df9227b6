#include "platform/speech/pulse_backend.h"

#include <pulse/pulseaudio.h>

#include "TovuNative/audio.h"
#include "TovuNative/pulse_loop.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovu::platform::speech {

namespace {

constexpr pa_usec_t kBufferMs = 200;
constexpr pa_usec_t kPrebufferMs = 20;

std::string context_error(pa_context* context) { return pa_strerror(pa_context_errno(context)); }

void signal_loop(pa_stream*, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); }

}  // namespace

// The threaded main loop and its context; every call into libpulse holds the
// loop's lock. Beside them, under that lock, the spare stream: a playback
// stream opened (corked, never written) on the device and in the format of
// the last sound as that sound played out (or its output closed), so that
// the next sound of the same kind does not wait for the server to set a
// stream up. It is new for every sound, so nothing of the sound before
// (position, buffer) carries over; corked, it does not keep the sink
// running.
//
// Also under that lock, the server's default sink as last read: kept while
// the server reports its changes (a subscription to its server events, so
// that a sound does not wait for a question to the server first), and
// forgotten at each change it reports.
struct PulseBackend::Connection : ::tovu::native::pulse::Loop {
  pa_stream* spare = nullptr;
  std::string spare_device;
  pa_sample_spec spare_format{};
  bool follows_server = false;              // the subscription is in place
  std::uint64_t server_changes = 0;         // server events seen
  std::optional<std::string> default_sink;  // kept only while follows_server

  ~Connection() {
    if (loop == nullptr) return;
    ::tovu::native::pulse::LoopLock lock(loop);
    if (context != nullptr) pa_context_set_subscribe_callback(context, nullptr, nullptr);
    drop_spare();
  }

  // On the loop's thread: the default sink may have changed.
  static void on_event(pa_context*, pa_subscription_event_type_t type, std::uint32_t, void* self) {
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SERVER) return;
    auto* connection = static_cast<Connection*>(self);
    ++connection->server_changes;
    connection->default_sink.reset();
  }

  // Under the loop's lock. A stream still being set up cannot be
  // disconnected yet (the server would keep it): it is waited for first.
  void drop_spare() {
    if (spare == nullptr) return;
    while (pa_stream_get_state(spare) == PA_STREAM_CREATING) pa_threaded_mainloop_wait(loop);
    pa_stream_set_state_callback(spare, nullptr, nullptr);
    pa_stream_disconnect(spare);
    pa_stream_unref(spare);
    spare = nullptr;
  }

  // A new corked stream on `device` in `format`, connected without waiting
  // (the state callback signals the loop); none when the server refuses.
  pa_stream* connect_stream(const std::string& device, const pa_sample_spec& format) {
    pa_stream* stream = pa_stream_new(context, "speech", &format, nullptr);
    if (stream == nullptr) return nullptr;
    pa_stream_set_state_callback(stream, &signal_loop, loop);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING |
                                                      PA_STREAM_AUTO_TIMING_UPDATE);
    // A short buffer and a shorter prebuffer: the sound starts (and, after
    // a streamed sound ran dry, goes on) as soon as 20 ms of it are there.
    // The buffer is 200 ms rather than the server's own 2 s: with that
    // much, a sink that renders ahead of its clock (the null sink does)
    // takes seconds of the sound at once, and the server's buffer is empty
    // long before the sound has been heard.
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kBufferMs * PA_USEC_PER_MSEC, &format));
    buffer.prebuf = static_cast<std::uint32_t>(pa_usec_to_bytes(kPrebufferMs * PA_USEC_PER_MSEC, &format));
    buffer.minreq = static_cast<std::uint32_t>(-1);
    buffer.fragsize = static_cast<std::uint32_t>(-1);
    if (pa_stream_connect_playback(stream, device.c_str(), &buffer, flags, nullptr, nullptr) < 0) {
      pa_stream_unref(stream);
      return nullptr;
    }
    return stream;
  }

  // Whether the spare was opened for `device` and `format` and is (or is
  // becoming) ready.
  bool spare_fits(const std::string& device, const pa_sample_spec& format) const {
    return spare_device == device && pa_sample_spec_equal(&spare_format, &format) != 0 &&
           PA_STREAM_IS_GOOD(pa_stream_get_state(spare));
  }

  // The spare when it fits; a spare of another kind is closed.
  pa_stream* take_spare(const std::string& device, const pa_sample_spec& format) {
    if (spare == nullptr) return nullptr;
    if (!spare_fits(device, format)) {
      drop_spare();
      return nullptr;
    }
    pa_stream* stream = spare;
    spare = nullptr;
    return stream;
  }

  // A spare for `device` and `format` unless one is there; `may_wait`: a
  // spare of another kind is replaced (never on the loop's own thread,
  // where nothing may wait).
  void ensure_spare(const std::string& device, const pa_sample_spec& format, bool may_wait) {
    if (spare != nullptr) {
      if (spare_fits(device, format) || !may_wait) return;
      drop_spare();
    }
    spare = connect_stream(device, format);
    spare_device = device;
    spare_format = format;
  }
};

namespace {

using ::tovu::native::pulse::LoopLock;

// Waits, under the loop lock, until the operation is done.
bool finish(pa_threaded_mainloop* loop, pa_operation* operation) {
  if (operation == nullptr) return false;
  while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(loop);
  const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
  pa_operation_unref(operation);
  return done;
}

struct SinkList {
  pa_threaded_mainloop* loop;
  std::vector<DeviceEntry> entries;
};

struct ServerDefault {
  pa_threaded_mainloop* loop;
  std::optional<std::string> name;
};

// One sound on one playback stream, fed from the loop's thread.
class PulseOutput final : public AudioOutput {
 public:
  PulseOutput(std::shared_ptr<PulseBackend::Connection> connection, Sound sound, float volume)
      : connection_(std::move(connection)), sound_(std::move(sound)), volume_(volume) {}

  ~PulseOutput() override {
    // First, so that no append reaches the output any more (and before the
    // loop's lock, which the listener takes).
    if (sound_.feed()) sound_.feed()->listen({});
    LoopLock lock(connection_->loop);
    if (drain_ != nullptr) {
      pa_operation_cancel(drain_);
      pa_operation_unref(drain_);
    }
    if (stream_ != nullptr) {
      const bool was_ready = pa_stream_get_state(stream_) == PA_STREAM_READY;
      pa_stream_set_write_callback(stream_, nullptr, nullptr);
      pa_stream_set_state_callback(stream_, nullptr, nullptr);
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
      // The next sound of this kind finds its stream ready.
      if (was_ready) connection_->ensure_spare(device_, format_, true);
    }
  }

  Result<void> connect(const std::string& device) {
    LoopLock lock(connection_->loop);
    format_ = pa_sample_spec{PA_SAMPLE_FLOAT32LE, static_cast<std::uint32_t>(sound_.sample_rate()),
                           static_cast<std::uint8_t>(sound_.channels())};
    device_ = device;
    if (!pa_sample_spec_valid(&format_)) return fail("Could not open audio output: unsupported sample format");
    stream_ = connection_->take_spare(device, format_);
    if (stream_ != nullptr && !ready()) {
      // The spare failed on its way (the sink went away): a stream of its own.
      pa_stream_unref(stream_);
      stream_ = nullptr;
    }

    if (stream_ == nullptr) {
      stream_ = connection_->connect_stream(device, format_);
      if (stream_ == nullptr || !ready()) {
        return fail("Could not open audio output: " + context_error(connection_->context));
      }
    }
    // A spare that became ready before it was taken had its first request
    // for samples answered by nobody: answer it now.
    const std::size_t writable = pa_stream_writable_size(stream_);
    if (writable != static_cast<std::size_t>(-1) && writable > 0) on_write(stream_, writable, this);
    return {};
  }

  // Waits, under the loop's lock, until the stream is ready (true) or has
  // failed. The loop's thread runs no callback while the lock is held, so
  // the output's own callbacks are set before any of them can be missed.
  bool ready() {
    pa_stream_set_state_callback(stream_, &PulseOutput::on_state, this);
    pa_stream_set_write_callback(stream_, &PulseOutput::on_write, this);
    for (;;) {
      const pa_stream_state_t state = pa_stream_get_state(stream_);
      if (state == PA_STREAM_READY) return true;
      if (!PA_STREAM_IS_GOOD(state)) {
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        return false;
      }
      pa_threaded_mainloop_wait(connection_->loop);
    }
  }

  // A streamed sound's samples that arrive later are written as they do
  // (outside the loop's lock, which the listener takes).
  void follow_feed() {
    if (sound_.feed()) sound_.feed()->listen([this] { pump(); });
  }

  void set_paused(bool paused) override {
    LoopLock lock(connection_->loop);
    if (stopped_) return;
    paused_ = paused;
    if (played_out_) return;  // stays corked
    if (drained_) {
      // Paused during the tail: what is left of it waits for the resume.
      const auto now = monotonic_uptime();
      if (paused) {
        tail_left_ = heard_by_ > now ? heard_by_ - now : std::chrono::milliseconds(0);
      } else {
        heard_by_ = now + tail_left_;
      }
    }
    run_clock(!paused);
    if (pa_operation* op = pa_stream_cork(stream_, paused ? 1 : 0, nullptr, nullptr)) pa_operation_unref(op);
  }

  void set_volume(float volume) override { volume_.store(volume); }

  bool paused() override {
    LoopLock lock(connection_->loop);
    return paused_;
  }

  void stop() override {
    LoopLock lock(connection_->loop);
    if (stopped_) return;
    stopped_ = true;
    run_clock(false);
    if (pa_operation* op = pa_stream_cork(stream_, 1, nullptr, nullptr)) pa_operation_unref(op);
    if (pa_operation* op = pa_stream_flush(stream_, nullptr, nullptr)) pa_operation_unref(op);
  }

  std::size_t queued() override {
    LoopLock lock(connection_->loop);
    if (stopped_ || played_out_) return 0;
    if (!drained_ || monotonic_uptime() < heard_by_) return 1;
    // Heard to its last sample: the stream is corked, so that it does not
    // play silence (and keep the sound server busy) until the sound is
    // released. The next sound has a stream of its own (the spare), set up
    // now, while nothing waits for it.
    played_out_ = true;
    run_clock(false);
    if (pa_operation* op = pa_stream_cork(stream_, 1, nullptr, nullptr)) pa_operation_unref(op);
    connection_->ensure_spare(device_, format_, false);
    return 0;
  }

  // The time the sound has been playing, never past the samples the
  // stream has taken; its whole length once it has played out. (The
  // stream's own clock is no measure: a spare's has moved while it waited,
  // and a sink that renders ahead of its clock stops it for seconds.)
  std::uint64_t position_ms() override {
    LoopLock lock(connection_->loop);
    const std::uint64_t written_ms = written_frames_ * 1000 / format_.rate;
    if (played_out_) return written_ms;
    std::chrono::milliseconds played = played_before_;
    if (playing_since_) played += monotonic_uptime() - *playing_since_;
    return std::min<std::uint64_t>(static_cast<std::uint64_t>(played.count()), written_ms);
  }

 private:
  // Under the loop's lock: the clock runs while the sound is resumed.
  void run_clock(bool running) {
    const auto now = monotonic_uptime();
    if (running && !playing_since_) playing_since_ = now;
    if (!running && playing_since_) {
      played_before_ += now - *playing_since_;
      playing_since_.reset();
    }
  }

  static void on_state(pa_stream*, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseOutput*>(self)->connection_->loop, 0);
  }

  // The server has handed the whole sound on to the sink, which still
  // holds its tail: the sound has played out once the stream's latency at
  // this moment has passed. Corking before that would cut the tail off.
  static void on_drained(pa_stream* stream, int success, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    if (!success) return;
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(stream, &latency, &negative) < 0) latency = kBufferMs * PA_USEC_PER_MSEC;
    if (negative != 0) latency = 0;
    output->drained_ = true;
    output->heard_by_ = monotonic_uptime() + std::chrono::milliseconds((latency + 999) / 1000);
  }

  // A streamed sound's new samples, on the synthesis thread: written now if
  // the server asked for more than it got.
  void pump() {
    LoopLock lock(connection_->loop);
    if (exhausted_ || stopped_ || pa_stream_get_state(stream_) != PA_STREAM_READY) return;
    const std::size_t writable = pa_stream_writable_size(stream_);
    if (writable != static_cast<std::size_t>(-1) && writable > 0) on_write(stream_, writable, this);
  }

  // On the loop's thread (or in pump), under the loop's lock.
  static void on_write(pa_stream* stream, std::size_t bytes, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    if (output->exhausted_ || output->stopped_) return;
    const auto frame_bytes = sizeof(float) * static_cast<std::size_t>(output->sound_.channels());
    const std::size_t frames = bytes / frame_bytes;
    if (frames == 0) return;
    void* buffer = nullptr;
    std::size_t granted = frames * frame_bytes;
    if (pa_stream_begin_write(stream, &buffer, &granted) < 0 || buffer == nullptr) return;
    auto* samples = static_cast<float*>(buffer);
    const std::size_t got = output->sound_.read(samples, granted / frame_bytes);
    const float volume = output->volume_.load();
    const std::size_t count = got * static_cast<std::size_t>(output->sound_.channels());
    if (volume != 1.0f) std::for_each(samples, samples + count, [&](float& sample) { sample *= volume; });
    if (got == 0) {
      pa_stream_cancel_write(stream);
    } else {
      pa_stream_write(stream, buffer, got * frame_bytes, nullptr, 0, PA_SEEK_RELATIVE);
      output->written_frames_ += got;
    }
    // A streamed sound that has not ended waits for its next samples (pump).
    if (got < granted / frame_bytes && output->sound_.at_end()) {
      output->exhausted_ = true;
      // Kept, so that an output closed before the drain ends cancels its
      // callback.
      output->drain_ = pa_stream_drain(stream, &PulseOutput::on_drained, output);
    }
  }

  std::shared_ptr<PulseBackend::Connection> connection_;
  Sound sound_;
  std::atomic<float> volume_;
  std::string device_;
  pa_sample_spec format_{};
  pa_stream* stream_ = nullptr;
  pa_operation* drain_ = nullptr;  // the drain under way, under the loop's lock
  // Under the loop's lock.
  bool paused_ = true;
  bool stopped_ = false;
  bool exhausted_ = false;
  bool drained_ = false;               // the server's buffer has run empty
  std::chrono::milliseconds heard_by_{0};  // when the sink's tail has played
  std::chrono::milliseconds tail_left_{0};  // of the tail, while paused
  bool played_out_ = false;            // heard to the end, and corked
  std::uint64_t written_frames_ = 0;
  std::chrono::milliseconds played_before_{0};             // until the last pause
  std::optional<std::chrono::milliseconds> playing_since_;  // while resumed
};

}  // namespace

Result<std::shared_ptr<PulseBackend>> PulseBackend::connect() {
  auto connection = std::make_shared<Connection>();
  connection->loop = pa_threaded_mainloop_new();
  if (connection->loop == nullptr) return fail("no PulseAudio main loop");
  connection->context = pa_context_new(pa_threaded_mainloop_get_api(connection->loop), "tovu");
  if (connection->context == nullptr) return fail("no PulseAudio context");
  pa_context_set_state_callback(
      connection->context, [](pa_context*, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); },
      connection->loop);
  if (pa_threaded_mainloop_start(connection->loop) < 0) return fail("PulseAudio main loop did not start");
  {
    LoopLock lock(connection->loop);
    if (pa_context_connect(connection->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      return fail(context_error(connection->context));
    }
    for (;;) {
      const pa_context_state_t state = pa_context_get_state(connection->context);
      if (state == PA_CONTEXT_READY) break;
      if (!PA_CONTEXT_IS_GOOD(state)) return fail(context_error(connection->context));
      pa_threaded_mainloop_wait(connection->loop);
    }
    // Without the subscription the default sink is asked for each time.
    pa_context_set_subscribe_callback(connection->context, &Connection::on_event, connection.get());
    struct Subscribed {
      pa_threaded_mainloop* loop;
      bool done = false;
    } subscribed{connection->loop};
    pa_operation* op = pa_context_subscribe(
        connection->context, PA_SUBSCRIPTION_MASK_SERVER,
        [](pa_context*, int success, void* data) {
          auto* subscribed = static_cast<Subscribed*>(data);
          subscribed->done = success != 0;
          pa_threaded_mainloop_signal(subscribed->loop, 0);
        },
        &subscribed);
    connection->follows_server = finish(connection->loop, op) && subscribed.done;
  }
  auto backend = std::shared_ptr<PulseBackend>(new PulseBackend(std::move(connection)));
  auto sinks = backend->output_devices();
  if (!sinks || sinks->empty()) return fail("PulseAudio offers no sink");
  return backend;
}

PulseBackend::~PulseBackend() = default;

Result<DeviceEntry> PulseBackend::default_output() {
  LoopLock lock(connection_->loop);
  if (connection_->follows_server && connection_->default_sink) return DeviceEntry{connection_->default_sink};
  const std::uint64_t changes = connection_->server_changes;
  ServerDefault found{connection_->loop, std::nullopt};
  pa_operation* op = pa_context_get_server_info(
      connection_->context,
      [](pa_context*, const pa_server_info* info, void* data) {
        auto* found = static_cast<ServerDefault*>(data);
        if (info != nullptr && info->default_sink_name != nullptr && info->default_sink_name[0] != '\0') {
          found->name = info->default_sink_name;
        }
        pa_threaded_mainloop_signal(found->loop, 0);
      },
      &found);
  if (!finish(connection_->loop, op) || !found.name) return fail("no default sink");
  // Kept unless the server reported a change while the answer came.
  if (connection_->follows_server && connection_->server_changes == changes) connection_->default_sink = found.name;
  return DeviceEntry{found.name};
}

Result<std::vector<DeviceEntry>> PulseBackend::output_devices() {
  LoopLock lock(connection_->loop);
  SinkList list{connection_->loop, {}};
  pa_operation* op = pa_context_get_sink_info_list(
      connection_->context,
      [](pa_context*, const pa_sink_info* info, int eol, void* data) {
        auto* list = static_cast<SinkList*>(data);
        if (eol == 0 && info != nullptr) {
          list->entries.push_back(info->name != nullptr ? DeviceEntry{std::string(info->name)} : DeviceEntry{});
        }
        if (eol != 0) pa_threaded_mainloop_signal(list->loop, 0);
      },
      &list);
  if (!finish(connection_->loop, op)) return fail(context_error(connection_->context));
  return std::move(list.entries);
}

Result<std::unique_ptr<AudioOutput>> PulseBackend::open(const std::string& device, Sound sound, float volume) {
  auto output = std::make_unique<PulseOutput>(connection_, std::move(sound), volume);
  if (auto connected = output->connect(device); !connected) return std::unexpected(connected.error());
  output->follow_feed();
  return std::unique_ptr<AudioOutput>(std::move(output));
}

// The bridge lowers the other processes' streams on the default sink.
std::uint32_t PulseBackend::duck(const std::string&) { return tovu_audio_duck(); }
void PulseBackend::unduck(std::uint32_t ducked) { tovu_audio_unduck(ducked); }

std::chrono::milliseconds PulseBackend::uptime() { return monotonic_uptime(); }

}  // namespace tovu::platform::speech
