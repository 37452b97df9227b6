// The audio thread: the only code that touches the output. It holds at most
// one sound, answers each command in arrival order, ends ducking once the
// sound has played out, and checks at most every 2 s (on `Status`) that the
// sound's output device is still there.
#include <optional>
#include <string>

#include "base/log.h"
#include "platform/speech/audio_link.h"

namespace tovu::platform::speech::detail {
namespace {

constexpr const char* kCancelled = "Audio playback request was cancelled";

// The sound being held, together with what must be undone for it. Dropping it does not lift
// ducking, so it has to go through Worker::release first.
struct PreparedPlayback {
  std::optional<std::uint64_t> duration_ms;
  std::string device_name;
  std::optional<std::uint32_t> ducked_device;
  std::chrono::milliseconds last_device_check{0};
  std::unique_ptr<AudioOutput> output;
  std::uint64_t generation = 0;
  std::shared_ptr<SampleFeed> feed;  // a streamed sound's: its length once it has ended
};

class Worker {
 public:
  // The constructor argument has been moved from by the time backend_ is bound, so the reference
  // goes through shared_, which must stay declared before backend_.
  explicit Worker(std::shared_ptr<PlayerShared> shared) : shared_(std::move(shared)), backend_(*shared_->backend) {}
  // Covers the closed queue: a sound still held then is stopped and its ducking lifted.
  ~Worker() { release_held(); }

  void run(CommandQueue& queue) {
    for (;;) {
      end_ducking_when_played_out();
      std::optional<AudioCommand> command;
      // A held sound wakes the loop every held_wake (50 ms by default) so that ducking ends soon
      // after the last sample even if no command comes; with nothing held the thread sleeps until
      // the next command.
      const auto limit = held_ ? std::optional(shared_->timing.held_wake) : std::nullopt;
      const auto wait = queue.pop(limit, command);
      if (wait == CommandQueue::Wait::timed_out) continue;
      if (wait == CommandQueue::Wait::closed) return;
      std::visit([this](auto& each) { handle(each); }, *command);
    }
  }

 private:
  bool authorized(std::uint64_t generation) const {
    // The flag is tested as well because set_muted stores it before it advances the counter.
    return generation == shared_->generation.load() && !shared_->muted.load();
  }

  // Needs an open output. The sound is silenced before other audio is raised again, so the two do
  // not overlap.
  void release(PreparedPlayback& sound) {
    sound.output->stop();
    if (sound.ducked_device) backend_.unduck(*sound.ducked_device);
    sound.ducked_device.reset();
    sound.output.reset();
  }
  void release_held() {
    if (!held_) return;
    release(*held_);
    held_.reset();
  }

  // Only the ducking ends here; the sound stays held so that status can still report it as
  // finished.
  void end_ducking_when_played_out() {
    if (held_ && held_->ducked_device && held_->output->queued() == 0) {
      backend_.unduck(*held_->ducked_device);
      held_->ducked_device.reset();
    }
  }

  // The device a name stands for, or the reply that refuses it.
  Result<std::string> choose_device(const std::optional<std::string>& requested) {
    // The default is resolved to a real name now, because the later device check looks for that
    // name in the list of outputs.
    if (!requested || requested->empty() || *requested == "default") {
      auto entry = backend_.default_output();
      if (!entry) return fail("No output audio device is available");
      if (!entry->name) return fail("Could not identify the selected audio output");
      return *entry->name;
    }
    auto entries = backend_.output_devices();
    if (!entries) return fail("A backend-specific error has occurred: " + entries.error().message);
    for (const auto& entry : *entries) {
      if (entry.name && *entry.name == *requested) return *entry.name;
    }
    return fail("Selected audio device is unavailable: " + *requested);
  }

  Result<PreparedPlayback> open_sound(PrepareCommand& command) {
    // Chosen before decoding, so an absent device is refused without that work.
    auto device = choose_device(command.output_device);
    if (!device) return std::unexpected(device.error());
    auto sound = command.feed ? std::optional(Sound::streamed(command.feed)) : Sound::open(std::move(command.audio));
    if (!sound) return fail("Speech provider returned invalid MP3 or WAV audio");
    PreparedPlayback prepared;
    prepared.feed = command.feed;
    prepared.duration_ms = sound->duration_ms();
    prepared.device_name = *device;
    prepared.generation = command.generation;
    auto output = backend_.open(*device, std::move(*sound), command.volume);
    if (!output) return std::unexpected(output.error());
    prepared.output = std::move(*output);
    prepared.output->set_paused(true);
    prepared.output->set_volume(command.volume);
    prepared.last_device_check = backend_.uptime();
    return prepared;
  }

  void handle(PrepareCommand& command) {
    // An outdated prepare is turned away before it can disturb the sound already held.
    if (!authorized(command.generation)) {
      command.reply.send(fail(kCancelled));
      return;
    }
    // The old sound goes first, so it is gone even if the new one cannot be opened.
    release_held();
    auto prepared = open_sound(command);
    if (!prepared) {
      command.reply.send(std::unexpected(prepared.error()));
      return;
    }
    // Decoding and opening take time, in which a stop or mute may have advanced the counter.
    if (!authorized(command.generation)) {
      release(*prepared);
      command.reply.send(fail(kCancelled));
      return;
    }
    // The answer is sent before the sound is held: if it can no longer be delivered, the caller
    // has given up and nobody would resume or stop this sound.
    const bool delivered = command.reply.send({});
    if (!delivered || !authorized(command.generation)) {
      release(*prepared);
      return;
    }
    held_ = std::move(*prepared);
  }

  void handle(ResumeCommand& command) {
    // stop, stop_now and set_muted advance the counter under this lock, so none of them can slip
    // in between the check and the start of playback.
    std::lock_guard lock(shared_->command_lock);
    if (!held_ || held_->generation != command.generation || !authorized(command.generation)) {
      command.reply.send(fail("Prepared audio is missing or its playback authorization was revoked"));
      return;
    }
    if (command.duck && !held_->ducked_device && held_->output->queued() > 0) {
      // A result of 0 means nothing was lowered, so there is nothing to undo later.
      if (const std::uint32_t ducked = backend_.duck(held_->device_name); ducked != 0) held_->ducked_device = ducked;
    }
    held_->output->set_paused(false);
    command.reply.send({});
  }

  void handle(PauseCommand& command) {
    if (held_) {
      held_->output->set_paused(true);
      // Other audio returns to its level during a pause; clearing the field lets the next resume
      // duck again.
      if (held_->ducked_device) backend_.unduck(*held_->ducked_device);
      held_->ducked_device.reset();
    }
    command.reply.send({});
  }

  void handle(StopCommand& command) {
    // A stop covers its own number and older ones. Because stop() pushes after releasing the lock,
    // stop 6 may arrive behind prepare 7; it releases sound 5 but leaves 7 alone.
    if (held_ && held_->generation <= command.generation) release_held();
    command.reply.send({});
  }

  // The device check's error, if the held sound's device is gone.
  std::optional<std::string> device_lost() {
    auto entries = backend_.output_devices();
    if (!entries) return "device_check_failed: Could not enumerate audio outputs";
    bool unreadable = false;
    for (const auto& entry : *entries) {
      if (!entry.name) {
        unreadable = true;
      } else if (*entry.name == held_->device_name) {
        return std::nullopt;
      }
    }
    if (unreadable) return "device_check_failed: Could not verify the selected audio output";
    return "device_disconnected: Selected audio output is no longer available: " + held_->device_name;
  }

  void handle(StatusCommand& command) {
    if (!held_) {
      command.reply.send(PlaybackStatus{});
      return;
    }
    const auto now = backend_.uptime();
    if (now - held_->last_device_check >= shared_->timing.device_check) {
      held_->last_device_check = now;
      if (auto lost = device_lost()) {
        held_->output->stop();
        std::uint64_t seen = held_->generation;
        // Advances only if this sound is still current, so a newer prepare waiting in the queue
        // stays authorized.
        shared_->generation.compare_exchange_strong(seen, seen + 1);
        release_held();
        log::warn("AUDIO_DEVICE_LOST code=" + lost->substr(0, lost->find(':')));
        command.reply.send(fail(*lost));
        return;
      }
    }
    const std::size_t queued = held_->output->queued();
    PlaybackStatus status;
    status.duration_ms = held_->duration_ms;
    if (!status.duration_ms && held_->feed && held_->feed->ended()) {
      // Multiplying first keeps fractions of a second: 36000 frames at 24000 Hz give 1500 ms,
      // where dividing first would give 1000.
      status.duration_ms = held_->feed->frames() * 1000 / static_cast<std::uint64_t>(held_->feed->sample_rate());
    }
    status.position_ms = held_->output->position_ms();
    const bool paused = held_->output->paused();
    // All three flags come from the same two readings, so exactly one of them is true.
    status.playing = queued > 0 && !paused;
    status.paused = queued > 0 && paused;
    status.finished = queued == 0;
    command.reply.send(status);
  }

  std::shared_ptr<PlayerShared> shared_;
  AudioBackend& backend_;
  std::optional<PreparedPlayback> held_;
};

}  // namespace

void audio_worker(std::shared_ptr<CommandQueue> queue, std::shared_ptr<PlayerShared> shared) {
  {
    Worker worker(std::move(shared));
    worker.run(*queue);
  }
  queue->retire();
}

}  // namespace tovu::platform::speech::detail
