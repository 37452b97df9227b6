/*
 * Turns a JSON answer into reading points, or into the message of the first rule it breaks. One
 * pass over the elements applies the rules that concern a single point and collects the indices
 * cited. Only then can the two passes over the facts ask whether each fact is cited and whether
 * the points citing it keep its constraints. Dates, numbers and links are compared by membership,
 * so neither their order nor how often they occur matters.
 */
#include "integrations/reading/validate.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/mail_policy/notice.h"
#include "domain/model/speech/language.h"
#include "integrations/reading/noise_line.h"
#include "integrations/reading/tokens.h"
#include "integrations/services/ai/link_tokens.h"

namespace tovu::integrations::reading {

namespace {

using domain::model::jobs::ReadingPoint;

constexpr std::size_t kMaxPoints = 24;
constexpr std::size_t kMaxTopic = 60;
constexpr std::size_t kMaxSummary = 1000;
// Inclusive: a summary of 80 characters may repeat a quote word for word, one of 81 may not.
constexpr std::size_t kVerbatimFrom = 81;
constexpr std::size_t kMaxEvidence = 512;

// A missing member and one that is not a string both read as empty text, so a point without a
// topic fails the blank-topic test of `validate`.
std::string text_member(const json::Value& value, std::string_view key) {
  const json::Value* member = value.find(key);
  const std::string* text = member ? member->as_string() : nullptr;
  return text ? *text : std::string();
}

// Links are cut out first, since their letters would count as Latin text in a Chinese point. Every
// tag other than "zh" is held to the letter test.
bool in_language(std::string_view prose, std::string_view language) {
  std::string rest(prose);
  for (const auto& token : services::link_tokens(prose)) rest = replace_all(rest, token, "");
  std::size_t cjk = 0;
  std::size_t letters = 0;
  for (const text::Scalar scalar : text::scalars(rest)) {
    if (scalar.value >= 0x3400 && scalar.value <= 0x9FFF) ++cjk;
    if ((scalar.value >= 'a' && scalar.value <= 'z') || (scalar.value >= 'A' && scalar.value <= 'Z')) {
      ++letters;
    }
  }
  // Chinese needs at least 4 Han characters and at most three letters for each of them: 10 Han
  // characters allow 30 letters, and 31 fail. The other test mirrors it with at least 8 letters,
  // so 30 letters allow 10 Han characters.
  if (language == "zh") return cjk > 3 && 3 * cjk >= letters;
  return letters > 7 && 3 * cjk <= letters;
}

template <class Set>
bool subset(const Set& part, const Set& whole) {
  // An empty `part` passes, so a fact without dates or a point without links demands nothing.
  return std::ranges::all_of(part, [&](const auto& item) { return whole.contains(item); });
}

// Rule 5: the points citing F or an overlapping fact of its event keep its
// dates, numbers, negation and condition.
bool keeps_constraints(const IndexedFact& fact, std::span<const IndexedFact> facts,
                       const std::vector<ReadingPoint>& points) {
  // The fact's own index goes in first, because an empty range would not overlap even itself in
  // the test below.
  std::set<std::uint64_t> related{fact.index};
  for (const auto& other : facts) {
    // Ranges are half-open: 0 to 10 overlaps 9 to 20 but not 10 to 20.
    if (other.fact.event_id == fact.fact.event_id && other.fact.start < fact.fact.end &&
        fact.fact.start < other.fact.end) {
      related.insert(other.index);
    }
  }
  std::string prose;
  bool first = true;
  for (const auto& point : points) {
    // The points that cite a related fact are judged together: one may keep the date and another
    // the amount. A point citing several related facts is added once.
    if (std::ranges::none_of(point.evidence, [&](std::uint64_t i) { return related.contains(i); })) continue;
    if (!first) prose += '\n';
    first = false;
    prose += point.topic + " " + point.summary;
  }
  // Without this, digits inside a link would count as numbers the points must keep, or as numbers
  // they had kept.
  const DateTokens of_fact = date_tokens(without_links(fact.fact.quote));
  const DateTokens of_points = date_tokens(without_links(prose));
  if (!subset(of_fact.dates, of_points.dates)) return false;
  // The extended texts make the two ways of writing a date agree: "March 5, 2024" and "2024-03-05"
  // both give 2024, 3 and 5.
  if (!subset(number_tokens(of_fact.extended), number_tokens(of_points.extended))) return false;
  if (has_negation(fact.fact.quote) && !has_negation(prose)) return false;
  return !has_condition(fact.fact.quote) || has_condition(prose);
}

// Whether a point citing `cited` tells an event in its own words that no
// quote it cites tells, while some fact it cites is of an event in
// `unconfirmed` (a fact of another mail beside it vouches for nothing).
bool tells_unquoted_event(const ReadingPoint& point, const std::vector<const IndexedFact*>& cited,
                          const std::set<std::string>& unconfirmed) {
  // With an empty `unconfirmed`, the default, the rule never applies.
  if (std::ranges::none_of(cited, [&](const IndexedFact* fact) { return unconfirmed.contains(fact->fact.event_id); })) {
    return false;
  }
  if (!domain::mail_policy::has_substantive_notice(point.topic + "\n" + point.summary)) return false;
  return std::ranges::none_of(
      cited, [](const IndexedFact* fact) { return domain::mail_policy::has_substantive_notice(fact->fact.quote); });
}

}  // namespace

// Order and duplicates are kept, and one bad element fails the whole list. An empty list succeeds
// here; `validate` refuses it as untraceable.
Result<std::vector<std::uint64_t>> evidence_indices(std::span<const json::Value> elements) {
  std::vector<std::uint64_t> out;
  out.reserve(elements.size());
  for (const json::Value& element : elements) {
    if (!element.is_u64()) return fail(std::string(kInvalidEvidence));
    out.push_back(*element.as_u64());
  }
  return out;
}

Result<std::vector<ReadingPoint>> validate(const json::Value& answer, std::span<const IndexedFact> facts,
                                           std::string_view language, const std::set<std::string>& unconfirmed) {
  const std::string_view tag = domain::model::speech::normalize_language(language);
  const json::Array* elements = nullptr;
  json::Array single;
  if (answer.is_object()) {
    const json::Value* member = answer.find("points");
    // The second name is tried only when "points" is absent. A member that is no array leads on to
    // the single-point form.
    if (!member) member = answer.find("reading_points");
    if (member && member->is_array()) {
      elements = member->as_array();
    } else {
      const json::Value* topic = answer.find("topic");
      const json::Value* summary = answer.find("summary");
      if (!topic || !topic->is_string() || !summary || !summary->is_string()) {
        return fail(std::string(kPointsMalformed));
      }
      // `single` is declared outside this branch because `elements` points to it until the loop
      // below is done.
      single.push_back(answer);
      elements = &single;
    }
  } else if (answer.is_array()) {
    elements = answer.as_array();
  } else {
    return fail(std::string(kPointsMalformed));
  }
  // An empty array passes here, but with any fact to cover it ends in kUncovered.
  if (elements->size() > kMaxPoints) return fail(std::string(kTooManyPoints));

  std::map<std::uint64_t, const IndexedFact*> by_index;
  // The map holds pointers into `facts`, and the first fact wins if an index occurs twice.
  for (const auto& fact : facts) by_index.emplace(fact.index, &fact);
  std::set<std::uint64_t> cited;
  std::vector<ReadingPoint> points;
  for (const json::Value& element : *elements) {
    ReadingPoint point;
    point.topic = text_member(element, "topic");
    point.summary = text_member(element, "summary");
    // Trimming serves only the blank test; the length limits count surrounding white space too.
    if (text::trim(point.topic).empty() || text::scalar_count(point.topic) > kMaxTopic ||
        text::scalar_count(point.summary) > kMaxSummary) {
      return fail(std::string(kNotLocalized));
    }
    const std::string prose = point.topic + " " + point.summary;
    if (!in_language(prose, tag) || is_noise_line(point.summary)) return fail(std::string(kNotLocalized));
    if (text::scalar_count(point.summary) >= kVerbatimFrom && !facts.empty()) {
      const std::string_view summary = text::trim(point.summary);
      for (const auto& fact : facts) {
        if (text::trim(fact.fact.quote) == summary) return fail(std::string(kVerbatimCopy));
      }
    }
    const json::Value* evidence = element.find("evidence");
    if (!evidence || !evidence->is_array()) return fail(std::string(kNoEvidence));
    auto indices = evidence_indices(*evidence->as_array());
    if (!indices) return fail(std::move(indices.error()));
    if (indices->empty() || indices->size() > kMaxEvidence) return fail(std::string(kUntraceable));
    std::string evidence_text;
    std::vector<const IndexedFact*> quoted;
    for (std::uint64_t index : *indices) {
      const auto found = by_index.find(index);
      if (found == by_index.end()) return fail(std::string(kUnknownEvidence));
      evidence_text += found->second->fact.quote;
      // The line break keeps a link at the end of one quote from running into the next quote.
      evidence_text += '\n';
      cited.insert(index);
      quoted.push_back(found->second);
    }
    // Runs one way: a point may leave a link out, but may not carry one its quotes lack.
    if (!subset(services::link_tokens(prose), services::link_tokens(evidence_text))) {
      return fail(std::string(kLinksChanged));
    }
    if (tells_unquoted_event(point, quoted, unconfirmed)) return fail(std::string(kEventNotInMail));
    point.evidence = std::move(*indices);
    points.push_back(std::move(point));
  }
  for (const auto& fact : facts) {
    if (!cited.contains(fact.index)) return fail(std::string(kUncovered));
  }
  for (const auto& fact : facts) {
    if (!keeps_constraints(fact, facts, points)) return fail(std::string(kConstraintLost));
  }
  return points;
}

}  // namespace tovu::integrations::reading
