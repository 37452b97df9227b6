#include "integrations/services/speech/mp3_probe.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tovu::integrations::services::speech {
namespace {

// A read-only view of the bytes as a libsndfile virtual file.
struct Reader {
  std::span<const std::uint8_t> bytes;
  sf_count_t position = 0;
};

sf_count_t length_of(void* data) { return static_cast<sf_count_t>(static_cast<Reader*>(data)->bytes.size()); }

sf_count_t seek(sf_count_t offset, int whence, void* data) {
  auto* reader = static_cast<Reader*>(data);
  const sf_count_t size = static_cast<sf_count_t>(reader->bytes.size());
  const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? reader->position : size;
  reader->position = std::clamp<sf_count_t>(base + offset, 0, size);
  return reader->position;
}

sf_count_t read(void* out, sf_count_t count, void* data) {
  auto* reader = static_cast<Reader*>(data);
  const sf_count_t left = static_cast<sf_count_t>(reader->bytes.size()) - reader->position;
  const sf_count_t taken = std::clamp<sf_count_t>(count, 0, left);
  if (taken > 0) std::memcpy(out, reader->bytes.data() + reader->position, static_cast<std::size_t>(taken));
  reader->position += taken;
  return taken;
}

sf_count_t write(const void*, sf_count_t, void*) { return 0; }

sf_count_t tell(void* data) { return static_cast<Reader*>(data)->position; }

}  // namespace

bool opens_as_mp3(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return false;
  SF_VIRTUAL_IO io{length_of, seek, read, write, tell};
  Reader reader{bytes};
  SF_INFO info{};
  SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &reader);
  if (file == nullptr) return false;
  const bool mpeg = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG && info.channels > 0;
  sf_close(file);
  return mpeg;
}

}  // namespace tovu::integrations::services::speech
