// The text tools the summary pipeline runs over whole mail bodies, on a
// mail of 1 MiB and one of 2 MiB (the intake takes mail up to 2,228,224
// bytes): chunking, sentence splitting, link tokens, constraint sentences
// and the footer scan. Each must stay linear: the 2 MiB run may take at
// most 2.5 times the 1 MiB run.
//
// The mail mixes English and Chinese prose with amounts, dates, links,
// addresses and a boilerplate footer, roughly as marketing and billing
// mail look.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <string>

#include "domain/content/chunks.h"
#include "domain/content/constraints.h"
#include "domain/content/footer.h"
#include "integrations/services/ai/link_tokens.h"

namespace {

namespace content = tovu::domain::content;

std::string mail(std::size_t bytes) {
  static const char* kPieces[] = {
      "Your invoice of 1,200.00 USD is due before May 3, 2025. ",
      "Please do not reply to this message; ",
      "详情请见 https://billing.example.com/invoice?id=42&utm_source=mail 。",
      "如有疑问，请联系 support@example.com，我们将在两个工作日内回复。",
      "You must confirm the change unless you already did.\n",
      "本月积分将于月底到期，请及时使用。\n",
      "Read the [terms](<https://example.com/terms>) and the offer details. ",
      "Thanks for being a customer! ",
  };
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kPieces) - 1);
  std::string text;
  text.reserve(bytes + 256);
  while (text.size() + 200 < bytes) text += kPieces[pick(random)];
  text += "\n© 2025 Example Inc.\n1600 Main Street, Suite 5\nUnsubscribe · Privacy Policy\n";
  return text;
}

const std::string& sample(std::int64_t mib) {
  static const std::string one = mail(1 << 20);
  static const std::string two = mail(2 << 20);
  return mib == 1 ? one : two;
}

void BM_Chunks(benchmark::State& state) {
  const std::string& text = sample(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(content::chunks(text, 4000));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_Sentences(benchmark::State& state) {
  const std::string& text = sample(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(content::sentences(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_LinkTokens(benchmark::State& state) {
  const std::string& text = sample(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(tovu::integrations::services::link_tokens(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_CriticalFacts(benchmark::State& state) {
  const std::string& text = sample(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(content::critical_facts("e1", text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The footer scan walks up from the end and stops at the first content
// line, so a body of footer-like lines only is its worst case.
void BM_FooterScan(benchmark::State& state) {
  const std::string& text = sample(state.range(0));
  std::string footers;
  while (footers.size() < text.size()) footers += "© 2025 Example Inc. · Privacy Policy · Unsubscribe\n\n";
  for (auto _ : state) {
    benchmark::DoNotOptimize(content::generic_footer_lines(text));
    benchmark::DoNotOptimize(content::generic_footer_lines(footers));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (text.size() + footers.size())));
}

BENCHMARK(BM_Chunks)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sentences)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkTokens)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CriticalFacts)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FooterScan)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
