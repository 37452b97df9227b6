// The system voice's synthesis time (the floor of the item-to-first-audio
// goal: the first spoken sentence) and the realtime client's decoding of
// base64 PCM audio events.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TovuNative/speech.h"
#include "base/text/utf8.h"
#include "integrations/services/speech/realtime.h"

namespace {

using tovu::integrations::services::speech::realtime::Exchange;

// `piece` repeated and cut to exactly `characters` characters.
std::string repeat_to(std::string_view piece, std::size_t characters) {
  std::string out;
  while (tovu::text::scalar_count(out) < characters) out += piece;
  return std::string(tovu::text::truncate_scalars(out, characters));
}

// 40 characters: one sentence of a spoken summary.
const std::string kChineseSentence =
    repeat_to("您好先生，您有一封来自项目组的新邮件，内容是明天上午的评审会议改到下午三点举行。", 40);
// 400 and 1,200 characters: one spoken part.
const std::string kChinesePart = repeat_to("项目评审会议改到明天下午三点，请提前准备好演示材料和测试报告。", 400);
const std::string kEnglishPart =
    repeat_to("The build on the main branch finished and all checks passed without a warning. ", 1200);

void synthesize(benchmark::State& state, const std::string& text, std::int32_t english) {
  std::vector<std::uint8_t> out(20 * 1024 * 1024);
  std::int32_t written = 0;
  for (auto _ : state) {
    written = tovu_system_speech(text.c_str(), english, out.data(), static_cast<std::int32_t>(out.size()));
    benchmark::DoNotOptimize(written);
  }
  if (written <= 0) state.SkipWithError("no audio");
  state.counters["wav_bytes"] = written;
}

void chinese_sentence_40(benchmark::State& state) { synthesize(state, kChineseSentence, 0); }
void chinese_part_400(benchmark::State& state) { synthesize(state, kChinesePart, 0); }
void english_part_1200(benchmark::State& state) { synthesize(state, kEnglishPart, 1); }
BENCHMARK(chinese_sentence_40)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(chinese_part_400)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(english_part_1200)->Unit(benchmark::kMillisecond)->MinTime(2);

// The session's largest audio, 20,971,476 bytes of PCM, as base64 audio
// events of `range(0)` PCM bytes each, through the event handling (JSON
// reading, base64 decoding, gathering).
void realtime_decode(benchmark::State& state) {
  using tovu::integrations::services::speech::realtime::kMaxPcmBytes;
  const std::size_t pcm_per_event = static_cast<std::size_t>(state.range(0));
  const std::size_t events = kMaxPcmBytes / pcm_per_event;
  std::string payload(pcm_per_event / 3 * 4, 'A');
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = "QUJD"[i % 4];  // "ABC" repeated
  const std::string event = R"({"type":"response.output_audio.delta","delta":")" + payload + "\"}";
  for (auto _ : state) {
    Exchange exchange("x");
    exchange.on_text(R"({"type":"session.updated"})");
    for (std::size_t i = 0; i < events; ++i) exchange.on_text(event);
    benchmark::DoNotOptimize(exchange.pcm_bytes());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * events * event.size()));
  state.counters["pcm_bytes"] = static_cast<double>(events * (payload.size() / 4 * 3));
}
// 24,000 bytes: half a second of audio an event; 20,971,476: all in one.
BENCHMARK(realtime_decode)->Arg(24'000)->Arg(20'971'476)->Unit(benchmark::kMillisecond);

}  // namespace
