// espeak-ng in synchronous mode: espeak_Synth calls the synthesis callback
// with each block of 16-bit samples and returns when the utterance is done.
// The library keeps its voice and callback in global state, so one mutex
// covers initialisation, voice choice and the whole synthesis.
#include "TovuNative/speech.h"

#include <espeak-ng/speak_lib.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/text/utf8.h"
#include "base/wav.h"

namespace {

constexpr std::size_t kHeaderBytes = tovu::wav::kHeaderBytes;
constexpr auto kSynthesisBound = std::chrono::seconds(20);

std::mutex synthesis_lock;
int sample_rate = 0;  // guarded by synthesis_lock; 0 until initialised
// The language whose voice is loaded (guarded by synthesis_lock; -1: none):
// loading a voice reads its files again, so it is loaded when it changes.
int voice_language = -1;

struct Collection {
  std::vector<std::uint8_t> pcm;
  std::size_t limit = 0;  // capacity of the caller's buffer, header included
  std::chrono::steady_clock::time_point deadline;
  bool failed = false;
  tovu_speech_block block = nullptr;
  void* context = nullptr;
  // espeak-ng opens every utterance with some milliseconds of zero samples;
  // they are held back, so that the sound starts with the voice. Kept only
  // for an utterance that is silence throughout.
  bool sounding = false;
  std::size_t held_zeros = 0;
};

// Appends samples to the WAV's PCM and hands them to the block callback;
// false when the synthesis must stop.
bool keep(Collection& collection, const short* samples, std::size_t count) {
  if (collection.pcm.size() + count * 2 + kHeaderBytes > collection.limit) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const auto sample = static_cast<std::uint16_t>(samples[i]);
    collection.pcm.push_back(static_cast<std::uint8_t>(sample & 0xFF));
    collection.pcm.push_back(static_cast<std::uint8_t>(sample >> 8));
  }
  return collection.block == nullptr ||
         collection.block(samples, static_cast<std::int32_t>(count), sample_rate, collection.context) == 0;
}

// Returns 1 to stop the synthesis.
int collect(short* samples, int count, espeak_EVENT* events) {
  auto* collection = static_cast<Collection*>(events != nullptr ? events->user_data : nullptr);
  if (collection == nullptr) return 1;
  if (std::chrono::steady_clock::now() > collection->deadline) {
    collection->failed = true;
    return 1;
  }
  if (samples == nullptr || count <= 0) return 0;
  std::size_t from = 0;
  if (!collection->sounding) {
    while (from < static_cast<std::size_t>(count) && samples[from] == 0) ++from;
    collection->held_zeros += from;
    if (from == static_cast<std::size_t>(count)) return 0;
    collection->sounding = true;
  }
  if (!keep(*collection, samples + from, static_cast<std::size_t>(count) - from)) {
    collection->failed = true;
    return 1;
  }
  return 0;
}

// An utterance without a single sound keeps its silence.
bool keep_silence(Collection& collection) {
  if (collection.sounding || collection.held_zeros == 0) return true;
  const std::vector<short> zeros(collection.held_zeros, 0);
  return keep(collection, zeros.data(), zeros.size());
}

// Under synthesis_lock.
bool ensure_initialised() {
  if (sample_rate > 0) return true;
  const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
  if (rate <= 0) {
    tovu::log::warn("SYSTEM_SPEECH_UNAVAILABLE; detail=redacted");
    return false;
  }
  sample_rate = rate;
  espeak_SetSynthCallback(collect);
  return true;
}

}  // namespace

extern "C" int32_t tovu_system_speech(const char* text, int32_t language, uint8_t* out, int32_t capacity) {
  return tovu_system_speech_blocks(text, language, out, capacity, nullptr, nullptr);
}

extern "C" int32_t tovu_system_speech_blocks(const char* text, int32_t language, uint8_t* out, int32_t capacity,
                                             tovu_speech_block block, void* context) {
  if (text == nullptr || out == nullptr || capacity < static_cast<int32_t>(kHeaderBytes)) return 0;
  const std::string utterance = tovu::text::to_valid_utf8(std::string(text));

  std::lock_guard<std::mutex> held(synthesis_lock);
  if (!ensure_initialised()) return 0;
  const int wanted = language == 1 ? 1 : 0;
  if (voice_language != wanted) {
    voice_language = -1;
    if (espeak_SetVoiceByName(wanted == 1 ? "en-us" : "cmn") != EE_OK) return 0;
    voice_language = wanted;
  }

  Collection collection;
  collection.limit = static_cast<std::size_t>(capacity);
  collection.deadline = std::chrono::steady_clock::now() + kSynthesisBound;
  collection.block = block;
  collection.context = context;
  const espeak_ERROR status = espeak_Synth(utterance.c_str(), utterance.size() + 1, 0, POS_CHARACTER, 0,
                                           espeakCHARS_UTF8, nullptr, &collection);
  if (status != EE_OK || collection.failed || !keep_silence(collection) || collection.pcm.empty()) return 0;

  const auto pcm_bytes = static_cast<std::uint32_t>(collection.pcm.size());
  tovu::wav::write_mono16_header(out, static_cast<std::uint32_t>(sample_rate), pcm_bytes);
  std::memcpy(out + kHeaderBytes, collection.pcm.data(), pcm_bytes);
  return static_cast<int32_t>(kHeaderBytes + pcm_bytes);
}
