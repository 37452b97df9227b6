// The 44-byte header of a WAV file of 16-bit mono PCM.
//
// All integers little-endian: "RIFF", PCM length + 36, "WAVE", "fmt ", 16,
// 1 (integer PCM), 1 channel, the sample rate, twice the rate (bytes per
// second), 2 (bytes per frame), 16 (bits per sample), "data", PCM length.
#ifndef TOVU_BASE_WAV_H_
#define TOVU_BASE_WAV_H_

#include <cstddef>
#include <cstdint>

namespace tovu::wav {

inline constexpr std::size_t kHeaderBytes = 44;

// Writes the header for `pcm_bytes` of samples at `sample_rate` to `out`,
// which holds at least kHeaderBytes bytes.
void write_mono16_header(std::uint8_t* out, std::uint32_t sample_rate, std::uint32_t pcm_bytes);

}  // namespace tovu::wav

#endif  // TOVU_BASE_WAV_H_
