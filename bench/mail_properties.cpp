// The long run of the mail properties (tests/app/mail_properties): many
// more mails composed from parts (tests/support/mail_parts) through the
// path of a started core and a review's rules than the suite runs, under
// every kind of answer.
//
// BM_TallyOfFaults runs TOVU_PROPERTY_MAILS mails (2,000 by default) from
// TOVU_PROPERTY_SEED without stopping at a fault and prints each failing
// mail and a tally of the faults by text and answer (MAIL_PROPERTY_TALLY);
// its counters are the mails run and those that failed. With
// TOVU_PROPERTY_SHOW set it prints each failing mail whole.
// BM_NeverSpeakShowOrFindACode checks the property as the suite does, with
// the same count, and prints the counterexample shrunk to its smallest mail.
#include <benchmark/benchmark.h>
#include <rapidcheck.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "support/mail_parts/mail_parts.h"
#include "support/mail_parts/mail_path.h"

namespace {

using namespace tovu::testing::mail_parts;

// The kind of a fault: where it was found, without what it quotes.
std::string fault_kind(const std::string& fault) {
  if (fault.starts_with("found by")) return "found by a search";
  if (fault.starts_with("\"")) return "kept text masked in" + fault.substr(fault.find(" masked in") + 10, fault.find(':') - fault.find(" masked in") - 10);
  return fault.substr(0, fault.find(':'));
}

void BM_TallyOfFaults(benchmark::State& state) {
  const PropertyRun run = property_run(124, 2000);
  for (auto _ : state) {
    std::map<std::string, int> tally;
    std::map<std::string, std::pair<int, int>> by_shape;  // (failed, run)
    int failed = 0;
    int mails = 0;
    rc::Random random(run.seed);
    for (int i = 0; i < run.count; ++i) {
      rc::Random each = random.split();
      const Recipe recipe = recipes()(each.split(), 50).value();
      const Composed mail = compose(recipe);
      if (spelled_elsewhere(mail)) continue;
      const AnswerKind kind = answer_kinds()(each.split()).value();
      const Rewrite rewrite = rewrites()(each.split()).value();
      const std::string window = rc::gen::element<std::string>("en", "zh")(each.split()).value();
      const Elsewhere elsewhere = elsewheres()(each.split()).value();
      const Answer answer = answer_of(mail, kind, rewrite, window, elsewhere);
      const PathRun result = mail_path().run(mail, answer, window);
      ++mails;
      const std::vector<std::string> faults = code_faults(mail, answer, result);
      const std::string shape = std::string(recipe.has_code ? name_of(recipe.place) : "no code") + "/" +
                                std::string(recipe.has_code ? name_of(recipe.form) : "") + "/" +
                                std::string(name_of(kind));
      ++by_shape[shape].second;
      if (faults.empty()) continue;
      ++by_shape[shape].first;
      ++failed;
      std::printf("MAIL_PROPERTY_FAULT %d %s/%s/%s window=%s lang=%s: %s\n", i, std::string(name_of(kind)).c_str(),
                  std::string(name_of(rewrite)).c_str(), std::string(name_of(elsewhere)).c_str(), window.c_str(),
                  mail.lang.c_str(), faults.front().c_str());
      std::map<std::string, bool> seen;
      for (const std::string& fault : faults) seen[fault_kind(fault)] = true;
      // TOVU_PROPERTY_SHOW prints each failing mail whole, and its faults.
      if (std::getenv("TOVU_PROPERTY_SHOW")) {
        showValue(recipe, std::cout);
        for (const std::string& fault : faults) std::cout << "  " << fault << "\n";
        std::cout << std::endl;
      }
      for (const auto& [kind_of_fault, _] : seen) ++tally[kind_of_fault];
    }
    for (const auto& [key, count] : tally) {
      std::printf("MAIL_PROPERTY_TALLY %-50s %5d of %5d mails\n", key.c_str(), count, mails);
    }
    for (const auto& [key, counts] : by_shape) {
      std::printf("MAIL_PROPERTY_SHAPE %-60s %4d of %4d failed\n", key.c_str(), counts.first, counts.second);
    }
    state.counters["mails"] = mails;
    state.counters["failed"] = failed;
  }
}
BENCHMARK(BM_TallyOfFaults)->Iterations(1)->Unit(benchmark::kSecond);

// TOVU_PROPERTY_SEEDS (1 by default) runs from as many seeds, one after
// another, each failure shrunk and printed (MAIL_PROPERTY_SHRUNK).
void BM_NeverSpeakShowOrFindACode(benchmark::State& state) {
  const PropertyRun run = property_run(124, 2000);
  const char* seeds_given = std::getenv("TOVU_PROPERTY_SEEDS");
  const int seeds = seeds_given ? std::atoi(seeds_given) : 1;
  for (auto _ : state) {
    int held = 0;
    for (int s = 0; s < seeds; ++s) {
      rc::detail::TestMetadata metadata;
      metadata.id = metadata.description = "never speak, show or find a code";
      rc::detail::TestParams params;
      params.seed = run.seed + static_cast<std::uint64_t>(s);
      params.maxSuccess = run.count;
      const auto result = rc::detail::checkTestable(never_said_case, metadata, params);
      std::cout << "MAIL_PROPERTY_SHRUNK seed=" << params.seed << " ";
      rc::detail::printResultMessage(result, std::cout);
      std::cout << std::endl;
      held += result.template is<rc::detail::SuccessResult>() ? 1 : 0;
    }
    state.counters["seeds"] = seeds;
    state.counters["held"] = held;
  }
}
BENCHMARK(BM_NeverSpeakShowOrFindACode)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
