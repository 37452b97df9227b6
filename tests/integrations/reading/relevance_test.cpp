// The keep-or-drop test of proposed reading points and the noise-line test
// it starts with.
#include <gtest/gtest.h>

#include <string>

#include "integrations/reading/noise_line.h"
#include "integrations/reading/relevance.h"

namespace {

using tovu::integrations::reading::Evidence;
using tovu::integrations::reading::EvidenceMap;
using tovu::integrations::reading::is_noise_line;
using tovu::integrations::reading::keeps_point;
using tovu::integrations::reading::ProposedPoint;

// Lines on both sides of each limit: a run of 25 characters after "utm_source=" is noise and one
// of 24 is not. A space ends the run, so 20 and 10 letters do not add up to 30. A link is noise
// when nothing but closing punctuation follows it; words after it make the line content.
TEST(NoiseLine, TellsBoilerplateFromContent) {
  struct Case {
    std::string line;
    bool noise;
  };
  const Case cases[] = {
      {"https://example.com/unsubscribe?id=42", true},
      {"  https://example.com/a>).·  ", true},
      {"(https://example.com/a)", false},  // "(" is not stripped
      {"http://x", true},
      {"https://example.com/offer and more words", false},
      {"- https://example.com/a", false},
      {"[Privacy](<https://example.com/privacy>)", true},
      {"[Privacy](https://example.com/privacy)", true},  // no "<...>)" link: noise
      {"[Terms](<https://example.com/terms>) apply to your order", false},
      {"[Terms](<https://example.com/terms>) · .", true},
      {"utm_source=" + std::string(25, 'a'), true},
      {"utm_source=" + std::string(24, 'a'), false},
      {"utm_source=" + std::string(20, 'a') + " " + std::string(10, 'a'), false},
      {"p=" + std::string(30, 'b'), true},
      {"q=" + std::string(30, 'b'), false},
      {"Your invoice is due on 2024-05-01.", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_noise_line(c.line), c.noise) << c.line;
}

// A point can be dropped as already covered just when its range is valid and holds exactly its
// quote; a mismatch of either kind keeps it. Noise and empty quotes go regardless.
TEST(Relevance, KeepsPointsThatDoNotQuoteTheirEvidenceExactly) {
  const std::string body = "Pay 12 € by Friday. Thanks.";
  EvidenceMap evidence{{"e1", Evidence{body, {}}}};
  // The euro sign starts at byte 7 and takes three bytes, so "Pay 12 €" is bytes 0 to 10. The
  // range from euro - 3 to euro + 1 matches its quote byte for byte but ends within the character,
  // which counts as no match.
  const std::size_t euro = body.find("€");
  struct Case {
    const char* name;
    ProposedPoint point;
    bool kept;
  };
  // A point lists its quote, its text, the event id and the byte range. The noise test reads both
  // quote and text: the last case has a correct quote and is dropped for its text alone.
  const Case cases[] = {
      {"verbatim, nothing covered", {"Pay 12 €", "amount", "e1", 0, euro + 3}, true},
      {"unknown evidence", {"Pay", "amount", "e9", 0, 3}, true},
      {"end before start", {"Pay", "amount", "e1", 3, 0}, true},
      {"other bytes", {"Paid", "amount", "e1", 0, 4}, true},
      {"length differs", {"Pay", "amount", "e1", 0, 4}, true},
      {"inside a character", {"12 \xe2", "amount", "e1", euro - 3, euro + 1}, true},
      {"past the end", {"x", "amount", "e1", body.size(), body.size() + 1}, true},
      {"empty quote", {"", "amount", "e1", 4, 4}, false},
      {"noise quote", {"https://example.com/x", "amount", "e1", 0, 3}, false},
      {"noise text", {"Pay", "p=" + std::string(30, 'c'), "e1", 0, 3}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(keeps_point(evidence, c.point), c.kept) << c.name;
  // Without any evidence every point that is no noise stays.
  EXPECT_TRUE(keeps_point({}, {"anything", "text", "e1", 0, 8}));
  // The noise test needs no evidence entry for the event, so it holds on an empty map too.
  EXPECT_FALSE(keeps_point({}, {"https://example.com/x", "text", "e1", 0, 8}));
}

// Coverage is followed from the quote's start at byte 9 to its end at 17. {9,12} and then {12,17}
// reach 17 and drop the point; the same ranges swapped do not, so the covered list must be kept in
// ascending order for the drop to work. One missing byte, as in {9,16}, is enough to keep the
// point.
TEST(Relevance, DropsAQuoteThatEarlierPointsCoveredFromStartToEnd) {
  const std::string body = "Line one\nLine two\nLine three";
  const ProposedPoint two{"Line two", "second", "e", 9, 17};
  struct Case {
    const char* name;
    std::vector<tovu::integrations::reading::ByteRange> covered;
    bool kept;
  };
  const Case cases[] = {
      {"nothing covered", {}, true},
      {"exactly covered", {{9, 17}}, false},
      {"covered in two ranges in order", {{9, 12}, {12, 17}}, false},
      {"covered in two ranges out of order", {{12, 17}, {9, 12}}, true},
      {"covered from an earlier start", {{0, 20}}, false},
      {"covered but a gap", {{9, 12}, {13, 17}}, true},
      {"covered up to one byte short", {{9, 16}}, true},
      {"range after the start", {{10, 17}}, true},
  };
  for (const Case& c : cases) {
    EvidenceMap evidence{{"e", Evidence{body, c.covered}}};
    EXPECT_EQ(keeps_point(evidence, two), c.kept) << c.name;
  }
}

}  // namespace
