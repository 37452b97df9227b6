// Audio files made at test time: MP3 through libsndfile's MPEG writer, and
// WAV bytes, all in memory.
#ifndef TOVU_TESTS_SUPPORT_AUDIO_FIXTURES_H_
#define TOVU_TESTS_SUPPORT_AUDIO_FIXTURES_H_

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/wav.h"

namespace tovu::testing {

namespace detail {
// Synthesizes mono sine tones and hands back the bytes of a finished file, either MP3 or 16-bit
// WAV. For MP3, libsndfile does the encoding and reaches its output through five callbacks, which
// receive the same MemoryFile as their user pointer and so share one buffer and one position. The
// WAV path needs no callbacks: it sizes the buffer once, then writes the header and the samples
// behind it.
struct MemoryFile {
  std::vector<std::uint8_t> bytes;
  sf_count_t position = 0;
};
inline sf_count_t memory_length(void* data) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(data)->bytes.size()); }
inline sf_count_t memory_seek(sf_count_t offset, int whence, void* data) {
  auto* file = static_cast<MemoryFile*>(data);
  const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file->position : memory_length(data);
  file->position = base + offset;
  return file->position;
}
inline sf_count_t memory_read(void* out, sf_count_t count, void* data) {
  auto* file = static_cast<MemoryFile*>(data);
  const sf_count_t left = memory_length(data) - file->position;
  // Clips the request to what remains; a position beyond the end makes `left` negative and reads 0
  // bytes.
  const sf_count_t taken = count < left ? count : (left > 0 ? left : 0);
  if (taken > 0) std::memcpy(out, file->bytes.data() + file->position, static_cast<std::size_t>(taken));
  file->position += taken;
  return taken;
}
inline sf_count_t memory_write(const void* in, sf_count_t count, void* data) {
  auto* file = static_cast<MemoryFile*>(data);
  const auto end = static_cast<std::size_t>(file->position + count);
  // Grows but never shrinks, so a writer can seek back and patch earlier bytes: 4 bytes written at
  // position 0 of a 10-byte file leave it 10 long.
  if (end > file->bytes.size()) file->bytes.resize(end);
  std::memcpy(file->bytes.data() + file->position, in, static_cast<std::size_t>(count));
  file->position += count;
  return count;
}
inline sf_count_t memory_tell(void* data) { return static_cast<MemoryFile*>(data)->position; }
}  // namespace detail

// A mono MP3 (MPEG layer III) of a sine tone; empty when libsndfile cannot
// write MP3.
inline std::vector<std::uint8_t> mp3_tone(int milliseconds = 200, int sample_rate = 24000) {
  SF_VIRTUAL_IO io{detail::memory_length, detail::memory_seek, detail::memory_read, detail::memory_write,
                   detail::memory_tell};
  detail::MemoryFile file;
  SF_INFO info{};
  info.samplerate = sample_rate;
  info.channels = 1;
  info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  SNDFILE* out = sf_open_virtual(&io, SFM_WRITE, &info, &file);
  if (out == nullptr) return {};
  std::vector<short> samples(static_cast<std::size_t>(sample_rate) * milliseconds / 1000);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<short>(8000 * std::sin(0.05 * i));
  sf_write_short(out, samples.data(), static_cast<sf_count_t>(samples.size()));
  // Closing lets the encoder write out what it still holds, so the bytes are complete only after
  // this call.
  sf_close(out);
  return file.bytes;
}

// A mono 16-bit WAV of silence (or a tone), `milliseconds` long.
inline std::vector<std::uint8_t> wav_tone(int milliseconds = 1000, int sample_rate = 16000) {
  // The product is taken in 32 bits before the division, so at 16000 Hz `milliseconds` may be at
  // most 268435. The defaults give 16000 frames, 32000 data bytes.
  const auto frames = static_cast<std::uint32_t>(sample_rate) * static_cast<std::uint32_t>(milliseconds) / 1000;
  std::vector<std::uint8_t> bytes(wav::kHeaderBytes + frames * 2);
  wav::write_mono16_header(bytes.data(), static_cast<std::uint32_t>(sample_rate), frames * 2);
  for (std::uint32_t i = 0; i < frames; ++i) {
    const auto sample = static_cast<std::int16_t>(4000 * std::sin(0.05 * i));
    // WAV samples are little-endian: -2 (0xFFFE) is stored as FE, then FF.
    bytes[wav::kHeaderBytes + 2 * i] = static_cast<std::uint8_t>(sample & 0xff);
    bytes[wav::kHeaderBytes + 2 * i + 1] = static_cast<std::uint8_t>((sample >> 8) & 0xff);
  }
  return bytes;
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_AUDIO_FIXTURES_H_
