/*
 * Turns most AudioPlayer calls into commands for one detached audio thread, waiting for a reply
 * where the caller needs a result. A prepare takes a new generation number under command_lock and
 * sends it with its command; a later stop or mute moves the shared counter on, which outdates the
 * sound even before the thread reads the next command. Calls that fail or time out withdraw their
 * own number in the same way. The device functions at the end bypass the thread and ask a backend
 * directly.
 */
#include "platform/speech/audio_player.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>

#include "base/runtime/thread_role.h"
#include "base/text/unicode.h"
#include "platform/speech/audio_link.h"

namespace tovu::platform::speech {

using detail::AudioCommand;
using detail::ReplySender;
using detail::ReplySlot;

namespace {

constexpr const char* kUnavailable = "Audio worker is unavailable";
constexpr const char* kNoResponse = "Audio worker did not respond";

// Sends a command built around a fresh reply and waits for the answer.
template <class T, class Build>
Result<T> ask(detail::PlayerLink& link, Build build) {
  auto slot = std::make_shared<ReplySlot<Result<T>>>();
  // The command is built exactly once, before the push, so arguments moved into it are spent even
  // when the push fails.
  if (!link.queue->push(build(ReplySender<Result<T>>(slot)))) return fail(kUnavailable);
  runtime::detail::refuse_blocking_wait("AudioPlayer reply");
  // A timeout does not take the command back: the thread may still carry it out later, which is
  // why prepare_sound and resume revoke their generation on failure.
  auto answer = detail::wait_reply(*slot, link.shared->timing.reply_wait);
  if (!answer) return fail(kNoResponse);
  return std::move(*answer);
}

// Advances the authorization past `seen` unless someone already did.
bool revoke(detail::PlayerShared& shared, std::uint64_t seen) {
  // With seen 7 and the counter at 7 this stores 8 and returns true; with the counter already at 9
  // it changes nothing and returns false, so a newer request keeps its authorization.
  return shared.generation.compare_exchange_strong(seen, seen + 1);
}

}  // namespace

nlohmann::ordered_json to_json(const OutputDevice& device) {
  nlohmann::ordered_json out;
  out["id"] = device.id;
  out["name"] = device.name;
  out["is_default"] = device.is_default;
  return out;
}

Result<AudioPlayer> AudioPlayer::create() { return create(system_backend()); }

Result<AudioPlayer> AudioPlayer::create(std::shared_ptr<AudioBackend> backend, AudioTiming timing) {
  auto shared = std::make_shared<detail::PlayerShared>();
  // Filled in before the thread starts, because the thread reads these fields without a lock.
  shared->timing = timing;
  shared->backend = std::move(backend);
  auto queue = std::make_shared<detail::CommandQueue>();
  try {
    // The lambda holds its own shared pointers, so the queue and the shared state outlive the
    // handles for as long as the detached thread runs.
    std::thread worker([queue, shared] {
      pthread_setname_np(pthread_self(), "tovu-audio");
      detail::audio_worker(queue, shared);
    });
    worker.detach();
  } catch (const std::system_error& error) {
    return fail(std::string("Could not start audio worker: ") + error.what());
  }
  auto link = std::make_shared<detail::PlayerLink>();
  link->shared = std::move(shared);
  link->queue = std::move(queue);
  return AudioPlayer(std::move(link));
}

Result<void> AudioPlayer::prepare(std::vector<std::uint8_t> audio, std::optional<std::string> output_device,
                                  float volume) {
  if (audio.empty() || audio.size() > kMaxAudioBytes) return fail("Audio must contain between 1 byte and 20 MB");
  return prepare_sound(std::move(audio), nullptr, std::move(output_device), volume);
}

Result<void> AudioPlayer::prepare_stream(std::shared_ptr<SampleFeed> feed, std::optional<std::string> output_device,
                                         float volume) {
  // A stream needs at least one frame already there; its later length is not limited here.
  if (!feed || feed->frames() == 0) return fail("Audio must contain between 1 byte and 20 MB");
  return prepare_sound({}, std::move(feed), std::move(output_device), volume);
}

Result<void> AudioPlayer::prepare_sound(std::vector<std::uint8_t> audio, std::shared_ptr<SampleFeed> feed,
                                        std::optional<std::string> output_device, float volume) {
  // NaN compares false with both bounds, so only the isfinite test keeps it out.
  if (!std::isfinite(volume) || volume < 0.0f || volume > 1.0f) return fail("Volume must be between 0 and 1");
  auto& shared = *link_->shared;
  std::uint64_t generation = 0;
  {
    // The mute check and the advance share one lock with set_muted. Either this call sees the
    // mute, or the mute advances the counter afterwards: prepare takes 5, mute moves on to 6, and
    // the thread refuses 5.
    std::lock_guard lock(shared.command_lock);
    if (shared.muted.load()) return fail("Audio playback is muted");
    generation = shared.generation.fetch_add(1) + 1;
  }
  auto result = ask<void>(*link_, [&](ReplySender<Result<void>> reply) {
    return AudioCommand(detail::PrepareCommand{std::move(audio), std::move(output_device), generation, volume,
                                               std::move(reply), std::move(feed)});
  });
  if (!result) {
    // Also reached on a timeout, when the thread may still be decoding; it then finds the
    // generation outdated and drops the sound.
    std::lock_guard lock(shared.command_lock);
    revoke(shared, generation);
  }
  return result;
}

Result<void> AudioPlayer::resume(bool duck_other_audio) {
  auto& shared = *link_->shared;
  // Reads the counter without advancing it, so this resumes the latest prepare; if the counter
  // moves before the thread handles the command, the resume is refused.
  const std::uint64_t generation = shared.generation.load();
  if (shared.muted.load()) return fail("Audio playback is muted");
  auto result = ask<void>(*link_, [&](ReplySender<Result<void>> reply) {
    return AudioCommand(detail::ResumeCommand{generation, duck_other_audio, std::move(reply)});
  });
  if (!result) {
    std::lock_guard lock(shared.command_lock);
    // If resuming 7 times out, the counter goes to 8 and stop 8 releases sound 7 should it have
    // started after all. If the counter had already moved, nothing is sent. Pushing under the lock
    // queues this stop ahead of any prepare that takes its number later.
    if (revoke(shared, generation)) link_->queue->push(detail::StopCommand{generation + 1, {}});
  }
  return result;
}

// Leaves the generation alone, so the same sound can be resumed.
Result<void> AudioPlayer::pause() {
  return ask<void>(*link_, [](ReplySender<Result<void>> reply) {
    return AudioCommand(detail::PauseCommand{std::move(reply)});
  });
}

Result<void> AudioPlayer::stop() {
  auto& shared = *link_->shared;
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(shared.command_lock);
    // The lock is dropped before waiting for the reply: the thread takes command_lock to handle a
    // resume, and could not reach this stop while the caller held it.
    generation = shared.generation.fetch_add(1) + 1;
  }
  return ask<void>(*link_, [&](ReplySender<Result<void>> reply) {
    return AudioCommand(detail::StopCommand{generation, std::move(reply)});
  });
}

Result<PlaybackStatus> AudioPlayer::status() {
  return ask<PlaybackStatus>(*link_, [](ReplySender<Result<PlaybackStatus>> reply) {
    return AudioCommand(detail::StatusCommand{std::move(reply)});
  });
}

void AudioPlayer::stop_now() {
  auto& shared = *link_->shared;
  std::lock_guard lock(shared.command_lock);
  const std::uint64_t generation = shared.generation.fetch_add(1) + 1;
  link_->queue->push(detail::StopCommand{generation, {}});
}

void AudioPlayer::set_muted(bool muted) {
  auto& shared = *link_->shared;
  std::lock_guard lock(shared.command_lock);
  shared.muted.store(muted);
  // Unmuting does not bring a sound back, since muting has outdated its generation; a new prepare
  // is needed.
  if (!muted) return;
  const std::uint64_t generation = shared.generation.fetch_add(1) + 1;
  link_->queue->push(detail::StopCommand{generation, {}});
}

bool AudioPlayer::muted() const { return link_->shared->muted.load(); }
std::uint64_t AudioPlayer::generation() const { return link_->shared->generation.load(); }

Result<std::vector<OutputDevice>> devices(AudioBackend& backend) {
  std::optional<std::string> default_name;
  // Failing to read the default is not an error here; the list then has no entry marked.
  if (auto entry = backend.default_output(); entry && entry->name) default_name = entry->name;
  auto entries = backend.output_devices();
  if (!entries) return fail("A backend-specific error has occurred: " + entries.error().message);
  std::vector<OutputDevice> out;
  for (const auto& entry : *entries) {
    // One unreadable name fails the whole list, whereas output_device_connected skips such
    // entries.
    if (!entry.name) return fail("A backend-specific error has occurred: the name of an output could not be read");
    const std::string& name = *entry.name;
    if (std::ranges::any_of(out, [&](const OutputDevice& seen) { return seen.name == name; })) continue;
    out.push_back(OutputDevice{name, name, default_name && *default_name == name});
  }
  return out;
}

Result<std::vector<OutputDevice>> devices() { return devices(*system_backend()); }

bool output_device_connected(AudioBackend& backend, const std::string& name) {
  if (text::trim(name).empty() || name == "default") return true;
  auto entries = backend.output_devices();
  // A failed enumeration counts as not connected.
  if (!entries) return false;
  return std::ranges::any_of(*entries, [&](const DeviceEntry& entry) { return entry.name && *entry.name == name; });
}

bool output_device_connected(const std::string& name) { return output_device_connected(*system_backend(), name); }

}  // namespace tovu::platform::speech
