#include "base/text/search.h"

#include <string.h>  // memmem

#include <algorithm>
#include <cstring>

namespace tovu::text {

// glibc's memmem is linear in the text for every needle length (a hashed
// Horspool for short needles, Two-Way for long ones), unlike
// std::string_view::find, whose worst case is text length times needle length.
std::size_t find(std::string_view text, std::string_view needle, std::size_t from) {
  if (from > text.size()) return std::string_view::npos;
  if (needle.empty()) return from;
  if (needle.size() > text.size() - from) return std::string_view::npos;
  const void* hit = memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
  if (hit == nullptr) return std::string_view::npos;
  return static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
}

std::vector<std::size_t> find_all(std::string_view text, std::string_view needle) {
  std::vector<std::size_t> starts;
  if (needle.empty()) return starts;
  for (std::size_t at = find(text, needle); at != std::string_view::npos; at = find(text, needle, at + 1)) {
    starts.push_back(at);
  }
  return starts;
}

PatternSet::PatternSet(std::span<const std::string_view> patterns) : patterns_(patterns.begin(), patterns.end()) {
  const auto mark = [this](unsigned first, unsigned second) {
    const unsigned pair = first << 8 | second;
    first_pairs_[pair / 64] |= std::uint64_t{1} << (pair % 64);
  };
  for (std::uint32_t i = 0; i < patterns_.size(); ++i) {
    const std::string_view pattern = patterns_[i];
    if (pattern.empty()) continue;
    const unsigned first = static_cast<unsigned char>(pattern[0]);
    by_first_byte_[first].push_back(i);
    if (pattern.size() == 1) {
      for (unsigned second = 0; second < 256; ++second) mark(first, second);
    } else {
      mark(first, static_cast<unsigned char>(pattern[1]));
    }
  }
  // Needles of one byte sort before all others, then by their second byte;
  // runs_[first][key + 1] is where the needles of key (-1 for one byte) begin.
  const auto key = [this](std::uint32_t index) {
    const std::string_view pattern = patterns_[index];
    return pattern.size() == 1 ? -1 : static_cast<int>(static_cast<unsigned char>(pattern[1]));
  };
  for (unsigned first = 0; first < 256; ++first) {
    auto& candidates = by_first_byte_[first];
    if (candidates.empty()) continue;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&key](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
    auto& run = runs_[first];
    run.assign(258, 0);
    std::size_t at = 0;
    for (int k = -1; k <= 256; ++k) {
      while (at < candidates.size() && key(candidates[at]) < k) ++at;
      run[static_cast<std::size_t>(k + 1)] = static_cast<std::uint32_t>(at);
    }
  }
}

// The work at each offset is bounded by the number and length of the
// needles that begin with its two bytes, so a scan is linear in the text.
template <class Found>
void PatternSet::scan(std::string_view text, Found found) const {
  const char* data = text.data();
  const std::size_t size = text.size();
  for (std::size_t at = 0; at < size; ++at) {
    const unsigned first = static_cast<unsigned char>(data[at]);
    // At the last byte the pair is taken with a zero byte: needles of one
    // byte pair with every byte, and longer ones do not fit there anyway.
    const unsigned second = at + 1 < size ? static_cast<unsigned char>(data[at + 1]) : 0;
    const unsigned pair = first << 8 | second;
    if ((first_pairs_[pair / 64] >> (pair % 64) & 1) == 0) continue;
    const auto& candidates = by_first_byte_[first];
    const auto& run = runs_[first];
    for (std::uint32_t i = 0; i < run[1]; ++i) {  // needles of one byte
      if (!found(candidates[i], at)) return;
    }
    if (at + 1 == size) continue;
    for (std::uint32_t i = run[second + 1]; i < run[second + 2]; ++i) {
      const std::string_view pattern = patterns_[candidates[i]];
      if (pattern.size() > size - at) continue;
      if (std::memcmp(data + at, pattern.data(), pattern.size()) != 0) continue;
      if (!found(candidates[i], at)) return;
    }
  }
}

std::vector<std::vector<std::size_t>> PatternSet::find_all(std::string_view text) const {
  std::vector<std::vector<std::size_t>> starts(patterns_.size());
  scan(text, [&starts](std::uint32_t index, std::size_t at) {
    starts[index].push_back(at);
    return true;
  });
  return starts;
}

std::vector<std::size_t> PatternSet::first_occurrences(std::string_view text) const {
  std::vector<std::size_t> first(patterns_.size(), std::string_view::npos);
  std::size_t missing = patterns_.size();
  scan(text, [&](std::uint32_t index, std::size_t at) {
    if (first[index] == std::string_view::npos) {
      first[index] = at;
      --missing;
    }
    return missing > 0;
  });
  return first;
}

bool PatternSet::contains_any(std::string_view text) const {
  bool any = false;
  scan(text, [&any](std::uint32_t, std::size_t) {
    any = true;
    return false;
  });
  return any;
}

}  // namespace tovu::text
