/*
 * Checks byte-wise search for one needle and for a set of needles looked up together. Results are
 * byte offsets, occurrences may overlap, and a set answers with one entry per needle in the order
 * the needles were given. An empty needle matches in a plain find but gives nothing in the calls
 * that list occurrences.
 */
#include "base/text/search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovu::text {
namespace {

TEST(Find, FindsTheFirstOccurrenceFromAnOffset) {
  EXPECT_EQ(find("abcabc", "bc"), 1u);
  EXPECT_EQ(find("abcabc", "bc", 2), 4u);
  EXPECT_EQ(find("abcabc", "bc", 5), std::string_view::npos);
  // An empty needle is found even at offset 3, the end of "abc", but not at 4, which lies past it.
  EXPECT_EQ(find("abc", "", 3), 3u);
  EXPECT_EQ(find("abc", "", 4), std::string_view::npos);
  EXPECT_EQ(find("ab", "abc"), std::string_view::npos);
  EXPECT_EQ(find(std::string_view("a\0b", 3), std::string_view("\0b", 2)), 1u);
  EXPECT_TRUE(contains("验证码是", "码是"));
}

TEST(FindAll, IncludesOverlappingOccurrences) {
  EXPECT_EQ(find_all("aaaa", "aa"), (std::vector<std::size_t>{0, 1, 2}));
  // The blank at offset 4 ends the first occurrence and begins the second.
  EXPECT_EQ(find_all(" otp otp ", " otp "), (std::vector<std::size_t>{0, 4}));
  EXPECT_TRUE(find_all("abc", "").empty());
  EXPECT_TRUE(find_all("abc", "d").empty());
}

TEST(Find, StaysLinearOnNearMisses) {
  // A quadratic search would compare the needle at every offset.
  const std::string text(8 * 1024 * 1024, 'a');
  // The text has no "b", so a naive search would compare about 4096 bytes at nearly each of 8
  // million offsets, some 34 thousand million steps.
  const std::string needle = std::string(4096, 'a') + "b";
  EXPECT_EQ(find(text, needle), std::string_view::npos);
}

TEST(PatternSet, FindsEveryNeedleInOnePass) {
  const PatternSet set{"验证码", "code", "co", "x", "", " otp "};
  const std::string text = "Your code: 验证码 x otp otp x";
  const auto found = set.find_all(text);
  ASSERT_EQ(found.size(), 6u);
  // Offsets count bytes: 验证码 starts at 11 and takes nine, which puts the blank after it at 20 and
  // the "x" at 21.
  EXPECT_EQ(found[0], (std::vector<std::size_t>{11}));
  EXPECT_EQ(found[1], (std::vector<std::size_t>{5}));
  EXPECT_EQ(found[2], (std::vector<std::size_t>{5}));
  EXPECT_EQ(found[3], (std::vector<std::size_t>{21, text.size() - 1}));  // a one-byte needle at the very end
  EXPECT_TRUE(found[4].empty());
  EXPECT_EQ(found[5], (std::vector<std::size_t>{22, 26}));  // overlapping
  // A needle that does not occur has npos in its place, so the indexes still match the list of
  // needles.
  EXPECT_EQ(set.first_occurrences("a code x"), (std::vector<std::size_t>{std::string_view::npos, 2, 2, 7,
                                                                         std::string_view::npos,
                                                                         std::string_view::npos}));
  EXPECT_TRUE(set.contains_any("..x"));
  EXPECT_FALSE(set.contains_any("c o d e"));
  EXPECT_FALSE(PatternSet{}.contains_any("anything"));
  // Needles that share their first byte, one of them that byte alone, listed out of order.
  const PatternSet shared{"kb", "kab", "k", "ka", "kc"};
  // "k" is found at 0 and 4, where longer needles begin too, and alone at 7. "kc" does not occur
  // and keeps its empty entry.
  EXPECT_EQ(shared.find_all("kab kb k"), (std::vector<std::vector<std::size_t>>{{4}, {0}, {0, 4, 7}, {0}, {}}));
}

}  // namespace
}  // namespace tovu::text
