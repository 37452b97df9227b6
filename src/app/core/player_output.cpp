#include "app/core/player_output.h"

namespace tovu::app::core {

Result<void> PlayerOutput::prepare(std::vector<std::uint8_t> audio, std::optional<std::string> output_device,
                                   float volume) {
  return player_.prepare(std::move(audio), std::move(output_device), volume);
}

Result<AudioStatus> PlayerOutput::status() {
  auto status = player_.status();
  if (!status) return std::unexpected(std::move(status.error()));
  return AudioStatus{.duration_ms = status->duration_ms, .elapsed_ms = status->position_ms, .finished = status->finished};
}

}  // namespace tovu::app::core
