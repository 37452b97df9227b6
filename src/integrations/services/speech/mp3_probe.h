// Whether audio bytes are an MP3 stream that the audio player can play:
// libsndfile, the player's decoder, must open them from memory with its
// MPEG reader.
#ifndef TOVU_INTEGRATIONS_SERVICES_SPEECH_MP3_PROBE_H_
#define TOVU_INTEGRATIONS_SERVICES_SPEECH_MP3_PROBE_H_

#include <cstdint>
#include <span>

namespace tovu::integrations::services::speech {

bool opens_as_mp3(std::span<const std::uint8_t> bytes);

}  // namespace tovu::integrations::services::speech

#endif  // TOVU_INTEGRATIONS_SERVICES_SPEECH_MP3_PROBE_H_
