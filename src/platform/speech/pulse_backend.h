// PulseAudio: output devices are the server's sinks, by their names; the
// default device is the server's default sink under its real name.
#ifndef TOVU_PLATFORM_SPEECH_PULSE_BACKEND_H_
#define TOVU_PLATFORM_SPEECH_PULSE_BACKEND_H_

#include <memory>

#include "platform/speech/audio_backend.h"

namespace tovu::platform::speech {

class PulseBackend final : public AudioBackend {
 public:
  // A backend when a server answers and offers at least one sink.
  static Result<std::shared_ptr<PulseBackend>> connect();
  ~PulseBackend() override;

  Result<DeviceEntry> default_output() override;
  Result<std::vector<DeviceEntry>> output_devices() override;
  Result<std::unique_ptr<AudioOutput>> open(const std::string& device, Sound sound, float volume) override;
  std::uint32_t duck(const std::string& device) override;
  void unduck(std::uint32_t ducked) override;
  std::chrono::milliseconds uptime() override;

  struct Connection;

 private:
  explicit PulseBackend(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {}
  std::shared_ptr<Connection> connection_;
};

}  // namespace tovu::platform::speech

#endif  // TOVU_PLATFORM_SPEECH_PULSE_BACKEND_H_
