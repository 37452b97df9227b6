/*
 * Fills in the fixed WAV header field by field at constant offsets, storing integers byte by byte
 * so that the result does not depend on the host's byte order.
 */
#include "base/wav.h"

#include <cstring>

namespace tovu::wav {
namespace {

void put_u32(std::uint8_t* at, std::uint32_t value) {
  // Lowest byte first: 0x1234 is stored as 34 12 00 00.
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void put_u16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value & 0xFF);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

void write_mono16_header(std::uint8_t* out, std::uint32_t sample_rate, std::uint32_t pcm_bytes) {
  std::memcpy(out, "RIFF", 4);
  // The RIFF size leaves out its own 8 leading bytes, hence 44 - 8 = 36: 1000 bytes of samples
  // give 1036.
  put_u32(out + 4, pcm_bytes + 36);
  std::memcpy(out + 8, "WAVEfmt ", 8);
  put_u32(out + 16, 16);
  put_u16(out + 20, 1);
  put_u16(out + 22, 1);
  put_u32(out + 24, sample_rate);
  put_u32(out + 28, sample_rate * 2);
  put_u16(out + 32, 2);
  put_u16(out + 34, 16);
  std::memcpy(out + 36, "data", 4);
  put_u32(out + 40, pcm_bytes);
}

}  // namespace tovu::wav
