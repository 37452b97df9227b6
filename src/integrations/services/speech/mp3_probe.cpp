/*
 * Asks the audio player's own Sound class whether it can open the bytes as MP3.
 */
#include "integrations/services/speech/mp3_probe.h"

#include "platform/speech/sound.h"

namespace tovu::integrations::services::speech {

bool opens_as_mp3(std::span<const std::uint8_t> bytes) {
  return platform::speech::Sound::opens_as(bytes, platform::speech::SoundFormat::mp3);
}

}  // namespace tovu::integrations::services::speech
