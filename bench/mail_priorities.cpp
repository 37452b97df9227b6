// The long run of the properties of what a mail is (tests/app/
// mail_priorities): many more mails composed from parts
// (tests/support/mail_priorities) than the suite runs, each under every
// kind of answer, in both windows, live and in a review.
//
// One case per property. Each draws TOVU_PROPERTY_COUNT mails (1,000 by
// default) from TOVU_PROPERTY_SEED (124), prints each mail that breaks the
// property (PROPERTY_BROKE) and a tally (PROPERTY_TALLY), and where one
// broke, the counterexample RapidCheck shrinks to its smallest mail
// (PROPERTY_SHRUNK). Its counters are the mails drawn and those that broke.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/mail_priorities/properties.h"

namespace {

using namespace tovu::testing::mail_priorities;

std::uint64_t from_env(const char* name, std::uint64_t fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 10) : fallback;
}

void BM_Property(benchmark::State& state, const std::string& name) {
  const std::uint64_t seed = from_env("TOVU_PROPERTY_SEED", 124);
  const int count = static_cast<int>(from_env("TOVU_PROPERTY_COUNT", 1000));
  const NamedProperty& p = priority_property(name);
  for (auto _ : state) {
    const int broke = tally(p.name, mail_of(p.shapes), p.property, seed, count);
    state.counters["mails"] = count;
    state.counters["broke"] = broke;
    if (broke == 0) continue;
    if (const auto failed = shrunk_failure(p, seed, count)) {
      std::printf("PROPERTY_SHRUNK %s\n%s\n", p.name.c_str(), failed->c_str());
    }
  }
}

// One case a property, by its name ("BM_Property/event_heard").
const bool kRegistered = [] {
  for (const NamedProperty& p : priority_properties()) {
    benchmark::RegisterBenchmark(("BM_Property/" + p.name).c_str(), BM_Property, p.name)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
  }
  return true;
}();

}  // namespace
