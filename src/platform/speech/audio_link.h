// Between the player's handles and the audio thread: the command queue, the
// one-use reply slots and the shared authorization state.
#ifndef TOVU_PLATFORM_SPEECH_AUDIO_LINK_H_
#define TOVU_PLATFORM_SPEECH_AUDIO_LINK_H_

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/speech/audio_player.h"

namespace tovu::platform::speech::detail {

template <class T>
struct ReplySlot {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<T> value;
  bool sender_done = false;
  bool receiver_gone = false;
};

// The worker's end of one reply; closing it unsent answers "no reply".
template <class T>
class ReplySender {
 public:
  ReplySender() = default;
  explicit ReplySender(std::shared_ptr<ReplySlot<T>> slot) : slot_(std::move(slot)) {}
  ReplySender(ReplySender&&) noexcept = default;
  ReplySender& operator=(ReplySender&&) noexcept = default;
  ~ReplySender() { finish(std::nullopt); }
  // False when the caller stopped waiting (or never waited).
  bool send(T value) { return finish(std::move(value)); }

 private:
  bool finish(std::optional<T> value) {
    auto slot = std::move(slot_);
    if (!slot) return false;
    bool delivered = false;
    {
      std::lock_guard lock(slot->mutex);
      slot->sender_done = true;
      if (value && !slot->receiver_gone) {
        slot->value = std::move(value);
        delivered = true;
      }
    }
    slot->changed.notify_all();
    return delivered;
  }
  std::shared_ptr<ReplySlot<T>> slot_;
};

// The caller's wait, at most `limit`; nothing on time-out or a closed reply,
// after which a late answer is refused to the worker.
template <class T>
std::optional<T> wait_reply(ReplySlot<T>& slot, std::chrono::milliseconds limit) {
  std::unique_lock lock(slot.mutex);
  slot.changed.wait_for(lock, limit, [&] { return slot.sender_done; });
  slot.receiver_gone = true;
  return std::move(slot.value);
}

struct PrepareCommand {
  std::vector<std::uint8_t> audio;
  std::optional<std::string> output_device;
  std::uint64_t generation = 0;
  float volume = 1.0f;
  ReplySender<Result<void>> reply;
  std::shared_ptr<SampleFeed> feed;  // in place of the audio: samples still arriving
};
struct PauseCommand {
  ReplySender<Result<void>> reply;
};
struct ResumeCommand {
  std::uint64_t generation = 0;
  bool duck = false;
  ReplySender<Result<void>> reply;
};
struct StopCommand {
  std::uint64_t generation = 0;
  ReplySender<Result<void>> reply;
};
struct StatusCommand {
  ReplySender<Result<PlaybackStatus>> reply;
};
using AudioCommand = std::variant<PrepareCommand, PauseCommand, ResumeCommand, StopCommand, StatusCommand>;

// Shared by every handle and the worker.
struct PlayerShared {
  std::atomic<std::uint64_t> generation{0};
  std::atomic<bool> muted{false};
  std::mutex command_lock;  // guards no data; see the player's header
  AudioTiming timing;
  std::shared_ptr<AudioBackend> backend;
};

class CommandQueue {
 public:
  bool push(AudioCommand command) {
    {
      std::lock_guard lock(mutex_);
      if (closed_) return false;
      commands_.push_back(std::move(command));
    }
    ready_.notify_one();
    return true;
  }
  void close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    ready_.notify_all();
  }
  // Worker side: the worker has ended; later pushes fail.
  void retire() { close(); }

  enum class Wait { command, timed_out, closed };
  // The next command; waits without limit when `limit` is absent. Commands
  // sent before the close are still handed out.
  Wait pop(std::optional<std::chrono::milliseconds> limit, std::optional<AudioCommand>& out) {
    std::unique_lock lock(mutex_);
    const auto ready = [&] { return !commands_.empty() || closed_; };
    if (limit) {
      if (!ready_.wait_for(lock, *limit, ready)) return Wait::timed_out;
    } else {
      ready_.wait(lock, ready);
    }
    if (commands_.empty()) return Wait::closed;
    out.emplace(std::move(commands_.front()));
    commands_.pop_front();
    return Wait::command;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<AudioCommand> commands_;
  bool closed_ = false;
};

// The handles' common part: its end closes the queue, which ends the worker.
struct PlayerLink {
  std::shared_ptr<PlayerShared> shared;
  std::shared_ptr<CommandQueue> queue;
  ~PlayerLink() {
    if (queue) queue->close();
  }
};

// The body of "tovu-audio".
void audio_worker(std::shared_ptr<CommandQueue> queue, std::shared_ptr<PlayerShared> shared);

}  // namespace tovu::platform::speech::detail

#endif  // TOVU_PLATFORM_SPEECH_AUDIO_LINK_H_
