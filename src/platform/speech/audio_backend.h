// What the audio thread needs of the system's audio: output devices by
// name, the default device, an output that plays one decoded sound (queued
// paused, paused and resumed in place, stopped at once, reporting whether it
// has played out and how far), ducking of other audio, and the uptime clock.
//
// Implementations: PulseAudio (sinks by their names), the null output used
// when there is no sound server or no sink, and the tests' fake.
#ifndef TOVU_PLATFORM_SPEECH_AUDIO_BACKEND_H_
#define TOVU_PLATFORM_SPEECH_AUDIO_BACKEND_H_

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "platform/speech/sound.h"

namespace tovu::platform::speech {

// One output device as enumerated; no name when it could not be read.
struct DeviceEntry {
  std::optional<std::string> name;
};

// The player of one sound on an open output stream; starts paused.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual void set_paused(bool paused) = 0;
  virtual void set_volume(float volume) = 0;
  virtual bool paused() = 0;
  // Silences the output at once; nothing plays afterwards.
  virtual void stop() = 0;
  // 1 while sound remains to be played, 0 once it has played out.
  virtual std::size_t queued() = 0;
  virtual std::uint64_t position_ms() = 0;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // The system's default output device; an error when it names none. The
  // entry's name is absent when it cannot be read.
  virtual Result<DeviceEntry> default_output() = 0;
  // The output devices in the system's order; the error carries the
  // system's description.
  virtual Result<std::vector<DeviceEntry>> output_devices() = 0;
  // Opens a stream on the named device and a player on it holding `sound`,
  // paused at `volume`. Errors are complete texts ("Could not open audio
  // output: ..." or "Could not create audio player: ...").
  virtual Result<std::unique_ptr<AudioOutput>> open(const std::string& device, Sound sound, float volume) = 0;
  // Lowers other audio on the device; 0 when nothing was ducked.
  virtual std::uint32_t duck(const std::string& device) = 0;
  virtual void unduck(std::uint32_t ducked) = 0;
  // A monotonic clock that counts while the machine is awake.
  virtual std::chrono::milliseconds uptime() = 0;
};

// CLOCK_MONOTONIC in milliseconds: counts while the machine is awake.
std::chrono::milliseconds monotonic_uptime();

// The system's audio: PulseAudio when a server with a sink answers, else the
// null output. Made once per process.
std::shared_ptr<AudioBackend> system_backend();

}  // namespace tovu::platform::speech

#endif  // TOVU_PLATFORM_SPEECH_AUDIO_BACKEND_H_
