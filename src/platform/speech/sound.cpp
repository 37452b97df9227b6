/*
 * Gives one Sound interface over two sources: encoded bytes held in memory, and a SampleFeed that
 * may still be filling. Encoded bytes reach libsndfile through a Reader and its callbacks, and
 * open_as keeps a file only when its container type matches the wanted format. A non-null feed in
 * State marks a streamed sound; duration_ms, read and at_end branch on it. SampleFeed keeps its
 * samples and its listener under separate mutexes, so a listener can read the feed while it is
 * being notified.
 */
#include "platform/speech/sound.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tovu::platform::speech {
namespace {

// A read-only view of bytes as a libsndfile virtual file.
struct Reader {
  std::span<const std::uint8_t> bytes;
  sf_count_t position = 0;
};

sf_count_t length_of(void* data) { return static_cast<sf_count_t>(static_cast<Reader*>(data)->bytes.size()); }

sf_count_t seek(sf_count_t offset, int whence, void* data) {
  auto* reader = static_cast<Reader*>(data);
  const sf_count_t size = static_cast<sf_count_t>(reader->bytes.size());
  const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? reader->position : size;
  // Keeps the position within 0..size, which read_bytes relies on for a non-negative remainder.
  // With 100 bytes, SEEK_END with -10 gives 90 and with +20 gives 100.
  reader->position = std::clamp<sf_count_t>(base + offset, 0, size);
  return reader->position;
}

sf_count_t read_bytes(void* out, sf_count_t count, void* data) {
  auto* reader = static_cast<Reader*>(data);
  const sf_count_t left = static_cast<sf_count_t>(reader->bytes.size()) - reader->position;
  const sf_count_t taken = std::clamp<sf_count_t>(count, 0, left);
  if (taken > 0) std::memcpy(out, reader->bytes.data() + reader->position, static_cast<std::size_t>(taken));
  reader->position += taken;
  return taken;
}

sf_count_t write_bytes(const void*, sf_count_t, void*) { return 0; }

sf_count_t tell(void* data) { return static_cast<Reader*>(data)->position; }

bool is_format(const SF_INFO& info, SoundFormat format) {
  const int type = info.format & SF_FORMAT_TYPEMASK;
  if (info.channels <= 0 || info.samplerate <= 0) return false;
  // libsndfile reports WAV files with the extensible header as a type of their own, so both count
  // as WAV.
  return format == SoundFormat::wav ? (type == SF_FORMAT_WAV || type == SF_FORMAT_WAVEX)
                                    : type == SF_FORMAT_MPEG;
}

// Opens `reader` and keeps the file only when it is of `format`.
SNDFILE* open_as(Reader& reader, SF_INFO& info, SoundFormat format) {
  SF_VIRTUAL_IO io{length_of, seek, read_bytes, write_bytes, tell};
  // Sound::open tries several formats on one reader, and a failed attempt may leave the position
  // anywhere.
  reader.position = 0;
  // libsndfile wants the format field zero when opening for reading, and a failed attempt may have
  // filled it.
  info = SF_INFO{};
  SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &reader);
  if (file != nullptr && !is_format(info, format)) {
    sf_close(file);
    file = nullptr;
  }
  return file;
}

}  // namespace

void SampleFeed::append(std::span<const std::int16_t> samples) {
  {
    std::lock_guard lock(mutex_);
    if (ended_) return;
    samples_.insert(samples_.end(), samples.begin(), samples.end());
  }
  // Runs after mutex_ is released: the listener may call read() or frames(), which lock it again.
  notify();
}

void SampleFeed::end(bool complete) {
  {
    std::lock_guard lock(mutex_);
    // The first end decides `complete_`; later calls change nothing and notify nobody.
    if (ended_) return;
    ended_ = true;
    complete_ = complete;
  }
  notify();
}

bool SampleFeed::ended() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

bool SampleFeed::complete() const {
  std::lock_guard lock(mutex_);
  return complete_;
}

std::uint64_t SampleFeed::frames() const {
  std::lock_guard lock(mutex_);
  return samples_.size();
}

std::size_t SampleFeed::read(std::uint64_t from, float* out, std::size_t count) const {
  std::lock_guard lock(mutex_);
  if (from >= samples_.size()) return 0;
  const std::size_t got = static_cast<std::size_t>(std::min<std::uint64_t>(count, samples_.size() - from));
  // Scales to [-1, 1): -32768 becomes -1.0 and 16384 becomes 0.5.
  for (std::size_t i = 0; i < got; ++i) out[i] = static_cast<float>(samples_[from + i]) / 32768.0f;
  return got;
}

void SampleFeed::listen(std::function<void()> listener) {
  std::lock_guard lock(listener_mutex_);
  listener_ = std::move(listener);
}

void SampleFeed::notify() {
  std::lock_guard lock(listener_mutex_);
  // The call holds listener_mutex_, which makes listen() wait for it. A listener must therefore
  // not call listen(), append() or end() on the same feed, as that would lock the mutex twice.
  if (listener_) listener_();
}

// libsndfile keeps a pointer to `reader`, so State lives on the heap and its address survives
// moves of the Sound. The destructor body closes the file before the members it reads from are
// destroyed.
struct Sound::State {
  std::vector<std::uint8_t> bytes;
  Reader reader;
  SF_INFO info{};
  SNDFILE* file = nullptr;
  SoundFormat format = SoundFormat::wav;
  std::shared_ptr<SampleFeed> feed;
  std::uint64_t fed = 0;     // samples of the feed read so far
  bool file_ended = false;   // the decoder gave fewer frames than asked
  ~State() {
    if (file != nullptr) sf_close(file);
  }
};

std::optional<Sound> Sound::open(std::vector<std::uint8_t> bytes) {
  auto state = std::make_unique<State>();
  state->bytes = std::move(bytes);
  // Taken after the move, so the view refers to the vector that State owns.
  state->reader.bytes = state->bytes;
  for (const SoundFormat format : {SoundFormat::wav, SoundFormat::mp3}) {
    state->file = open_as(state->reader, state->info, format);
    if (state->file != nullptr) {
      state->format = format;
      sf_command(state->file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
      return Sound(std::move(state));
    }
  }
  return std::nullopt;
}

bool Sound::opens_as(std::span<const std::uint8_t> bytes, SoundFormat format) {
  if (bytes.empty()) return false;
  Reader reader{bytes};
  SF_INFO info{};
  SNDFILE* file = open_as(reader, info, format);
  if (file == nullptr) return false;
  sf_close(file);
  return true;
}

Sound Sound::streamed(std::shared_ptr<SampleFeed> feed) {
  auto state = std::make_unique<State>();
  state->info.channels = 1;
  // Must come before the next line, which moves `feed` away.
  state->info.samplerate = feed->sample_rate();
  state->feed = std::move(feed);
  return Sound(std::move(state));
}

Sound::Sound(std::unique_ptr<State> state) : state_(std::move(state)) {}
Sound::Sound(Sound&&) noexcept = default;
Sound& Sound::operator=(Sound&&) noexcept = default;
Sound::~Sound() = default;

SoundFormat Sound::format() const { return state_->format; }
int Sound::channels() const { return state_->info.channels; }
int Sound::sample_rate() const { return state_->info.samplerate; }

std::optional<std::uint64_t> Sound::duration_ms() const {
  if (state_->feed && !state_->feed->ended()) return std::nullopt;
  const sf_count_t frames = state_->feed ? static_cast<sf_count_t>(state_->feed->frames()) : state_->info.frames;
  // SF_COUNT_MAX is libsndfile's mark for an unknown length.
  if (frames <= 0 || frames == SF_COUNT_MAX) return std::nullopt;
  const auto rate = static_cast<std::uint64_t>(state_->info.samplerate);
  // For example, 66150 frames at 44100 Hz give 1 * 1000 plus 22050 frames as 500 ms, so 1500.
  const auto count = static_cast<std::uint64_t>(frames);
  // Whole seconds times 1000 plus the remainder's nanoseconds / 1e6.
  return count / rate * 1000 + (count % rate) * 1'000'000'000 / rate / 1'000'000;
}

std::size_t Sound::read(float* out, std::size_t frames) {
  if (state_->feed) {
    const std::size_t got = state_->feed->read(state_->fed, out, frames);
    state_->fed += got;
    return got;
  }
  const sf_count_t got = sf_readf_float(state_->file, out, static_cast<sf_count_t>(frames));
  const std::size_t read = got > 0 ? static_cast<std::size_t>(got) : 0;
  // A file that ends exactly on a request is noticed one read later: 100 frames read 50 at a time
  // set this on the third read.
  if (read < frames) state_->file_ended = true;
  return read;
}

bool Sound::at_end() const {
  if (!state_->feed) return state_->file_ended;
  // ended() is asked first because the frame count is final from then on; in the other order,
  // samples appended between the two calls could be missed.
  return state_->feed->ended() && state_->fed >= state_->feed->frames();
}

const std::shared_ptr<SampleFeed>& Sound::feed() const { return state_->feed; }

}  // namespace tovu::platform::speech
