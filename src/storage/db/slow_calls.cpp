/*
 * Collects slow holds and writes them as one log line. `held` keeps the longest hold and the
 * count; `write` reports and resets both, called from `held` once the pause has passed or from the
 * destructor for a remainder.
 */
#include "storage/db/slow_calls.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/log.h"

namespace tovu::storage::db {

std::string work_name(const char* type_name) {
  if (type_name == nullptr) return "?";
  int status = 0;
  char* demangled = abi::__cxa_demangle(type_name, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled != nullptr ? demangled : type_name;
  // The demangled buffer comes from malloc and is copied into `name` before this; free accepts
  // null.
  std::free(demangled);
  for (std::string_view noise : {"(anonymous namespace)::", "tovu::"}) {
    for (auto at = name.find(noise); at != std::string::npos; at = name.find(noise)) name.erase(at, noise.size());
  }
  // Must follow the noise removal, since "(anonymous namespace)" has a parenthesis too:
  // "a::(anonymous namespace)::f(int)" becomes "a::f".
  if (auto open = name.find('('); open != std::string::npos) name.resize(open);
  if (name.size() > 120) name.resize(120);
  return name;
}

SlowCalls::~SlowCalls() {
  if (calls_ > 0) write(Clock::now());
}

void SlowCalls::held(Clock::time_point start, Clock::time_point end, const char* work) {
  const auto held = end - start;
  if (held < kSlow) return;
  // Compared before `longest_` is raised; afterwards the test could not hold.
  if (held > longest_) longest_work_ = work;
  longest_ = std::max(longest_, held);
  ++calls_;
  if (end - last_line_ >= kLinePause) write(end);
}

void SlowCalls::write(Clock::time_point now) {
  char line[96];
  const double ms = std::chrono::duration<double, std::milli>(longest_).count();
  std::snprintf(line, sizeof line, "STORAGE_CALL_SLOW held_ms=%.1f calls=%llu call=", ms,
                static_cast<unsigned long long>(calls_));
  log::warn(line + work_name(longest_work_));
  last_line_ = now;
  longest_ = {};
  longest_work_ = nullptr;
  calls_ = 0;
}

}  // namespace tovu::storage::db
