// Every change of the managed environment file reads, rewrites and reads
// back the whole document: a typical file of a few dozen variables and one
// near the 1 MiB bound.
#include <benchmark/benchmark.h>

#include <string>

#include "storage/env_file/document.h"

namespace {

namespace env_file = tovu::storage::env_file;

std::string document_of(std::size_t variables, std::size_t value_bytes) {
  std::string out = "# managed by TOVU\n";
  for (std::size_t i = 0; i < variables; ++i) {
    out += "TOVU_MAIL_ACCOUNT" + std::to_string(i) + "_PASSWORD=\"" + std::string(value_bytes, 'x') + "\" # mail\n";
  }
  return out;
}

void parse(benchmark::State& state) {
  const std::string document = document_of(static_cast<std::size_t>(state.range(0)),
                                           static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(env_file::parse_document(document, {}));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}
BENCHMARK(parse)->Args({40, 64})->Args({32, 32000});

void rewrite_one_variable(benchmark::State& state) {
  const std::string document = document_of(static_cast<std::size_t>(state.range(0)),
                                           static_cast<std::size_t>(state.range(1)));
  const std::optional<std::string> value = std::string(48, 'k');
  for (auto _ : state) benchmark::DoNotOptimize(env_file::replace_variable(document, "TOVU_MAIL_ACCOUNT7_PASSWORD", value));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}
BENCHMARK(rewrite_one_variable)->Args({40, 64})->Args({32, 32000});

}  // namespace
