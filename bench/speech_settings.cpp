// The compact text of the speech settings, written on every delivery to
// check the audio cache, and its reading back from the stored settings row.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "domain/model/speech/settings.h"

namespace {

using tovu::domain::model::speech::SpeechSettings;

SpeechSettings busy_settings() {
  SpeechSettings settings;
  for (int i = 0; i < 20; ++i) {
    settings.pronunciation_dict.rules.push_back({"word" + std::to_string(i), "spoken", "all"});
  }
  return settings;
}

void write_text(benchmark::State& state) {
  const SpeechSettings settings = busy_settings();
  std::string out;
  for (auto _ : state) {
    out.clear();
    settings.to_json_text(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}
BENCHMARK(write_text);

void read_text(benchmark::State& state) {
  std::string text;
  busy_settings().to_json_text(text);
  for (auto _ : state) {
    auto read = SpeechSettings::from_json_text(text);
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(read_text);

}  // namespace
