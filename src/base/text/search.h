// Substring search whose time stays linear in the text whatever the needle,
// for rules that scan mail bodies of several megabytes.
//
// `find` looks for one needle; a PatternSet looks for a fixed list of
// needles (keyword tables) in a single pass over the text.
#ifndef TOVU_BASE_TEXT_SEARCH_H_
#define TOVU_BASE_TEXT_SEARCH_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace tovu::text {

// Offset of the first occurrence of `needle` at or after `from`, or
// std::string_view::npos. An empty needle occurs at `from` (when
// from <= text.size()).
std::size_t find(std::string_view text, std::string_view needle, std::size_t from = 0);

// Start offsets of every occurrence of `needle`, overlapping ones included,
// in ascending order. An empty needle has no occurrences.
std::vector<std::size_t> find_all(std::string_view text, std::string_view needle);

inline bool contains(std::string_view text, std::string_view needle) {
  return find(text, needle) != std::string_view::npos;
}

// A fixed list of needles, prepared once (usually as a function-local
// static) and then searched for together. The needles' texts must outlive
// the set; empty needles never occur.
class PatternSet {
 public:
  explicit PatternSet(std::span<const std::string_view> patterns);
  PatternSet(std::initializer_list<std::string_view> patterns)
      : PatternSet(std::span<const std::string_view>(patterns.begin(), patterns.size())) {}

  std::size_t size() const { return patterns_.size(); }

  // For each needle, by its index in the list, the ascending start offsets
  // of its occurrences (overlapping ones included).
  std::vector<std::vector<std::size_t>> find_all(std::string_view text) const;
  // For each needle, its first start offset, or std::string_view::npos.
  std::vector<std::size_t> first_occurrences(std::string_view text) const;
  bool contains_any(std::string_view text) const;

 private:
  // Calls `found(index, offset)` for each occurrence in text order, and
  // stops when it returns false.
  template <class Found>
  void scan(std::string_view text, Found found) const;

  std::vector<std::string_view> patterns_;
  // Indices of the needles that begin with each byte: those of one byte
  // first, then the longer ones by their second byte, each run in list order.
  std::array<std::vector<std::uint32_t>, 256> by_first_byte_;
  // For each first byte that some needle begins with, where in its list the
  // needles of one byte begin ([0]) and those of each second byte b ([b + 1]),
  // and [257] the list's end.
  std::array<std::vector<std::uint32_t>, 256> runs_;
  // One bit for each pair of bytes that some needle begins with (any second
  // byte for a needle of one byte), so most offsets are passed at once.
  std::vector<std::uint64_t> first_pairs_ = std::vector<std::uint64_t>(65536 / 64);
};

}  // namespace tovu::text

#endif  // TOVU_BASE_TEXT_SEARCH_H_
