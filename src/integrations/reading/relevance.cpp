/*
 * Selects the facts that reading points have to cover. relevant turns each event body into
 * evidence, with its footer lines as covered byte ranges, and runs keeps_point on the facts;
 * fact_objects then writes the survivors as JSON. In doubt a fact is kept: one whose quote cannot
 * be located is dropped for noise alone.
 */
#include "integrations/reading/relevance.h"

#include <string_view>

#include "base/text/unicode.h"
#include "domain/content/footer.h"
#include "integrations/reading/noise_line.h"

namespace tovu::integrations::reading {

namespace {

// 0 and the length are boundaries; an offset past the end, or on a UTF-8
// continuation byte, is not.
bool is_boundary(std::string_view text, std::uint64_t offset) {
  if (offset > text.size()) return false;
  if (offset == text.size()) return true;
  return (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

}  // namespace

bool keeps_point(const EvidenceMap& evidence, const ProposedPoint& point) {
  if (is_noise_line(point.quote) || is_noise_line(point.text)) return false;
  if (evidence.empty()) return true;
  const auto entry = evidence.find(point.evidence_id);
  if (entry == evidence.end()) return true;
  const std::string_view text = entry->second.text;
  // Must come before the length test below, where the unsigned subtraction would wrap.
  if (point.end < point.start) return true;
  // The boundary tests run first because they reject a start past the end, on which substr would
  // throw.
  if (!is_boundary(text, point.start) || !is_boundary(text, point.end) ||
      point.end - point.start != point.quote.size() ||
      text.substr(point.start, point.end - point.start) != point.quote) {
    return true;
  }
  // One pass moves start through the covered ranges, so they must be in ascending order. With
  // ranges [3,7) and [7,9), a quote at 3 to 9 goes 3, 7, 9 and is dropped; in reverse order it
  // would stop at 7 and be kept. An empty quote that matches is dropped as well.
  std::uint64_t start = point.start;
  for (const auto& [range_start, range_end] : entry->second.covered) {
    if (range_start <= start && start < range_end) start = range_end;
  }
  return start < point.end;
}

std::vector<IndexedFact> relevant(const domain::model::jobs::Job& job,
                                  std::span<const domain::model::jobs::EventRecord> events) {
  EvidenceMap evidence;
  for (const auto& event : events) {
    const std::string_view body = event.body;
    const auto footer = domain::content::generic_footer_lines(body);
    Evidence entry{event.body, {}};
    if (!footer.empty()) {
      for (std::size_t start = 0; start < body.size();) {
        const std::size_t newline = body.find('\n', start);
        // The range includes the line feed so that neighbouring footer lines touch and a quote
        // across them is covered without a gap.
        const std::size_t end = newline == std::string_view::npos ? body.size() : newline + 1;
        const std::string_view line =
            body.substr(start, (newline == std::string_view::npos ? body.size() : newline) - start);
        if (footer.contains(text::trim(line))) entry.covered.emplace_back(start, end);
        start = end;
      }
    }
    evidence.insert_or_assign(event.id, std::move(entry));
  }
  std::vector<IndexedFact> out;
  const auto& facts = job.content.facts;
  for (std::size_t index = 0; index < facts.size(); ++index) {
    const auto& fact = facts[index];
    const ProposedPoint point{fact.quote, fact.text, fact.event_id, fact.start, fact.end};
    // The index is the position in the job's full list, so dropped facts leave gaps: 0 and 2 if
    // fact 1 goes.
    if (keeps_point(evidence, point)) out.push_back({index, fact});
  }
  return out;
}

std::vector<json::Value> fact_objects(std::span<const IndexedFact> facts) {
  std::vector<json::Value> out;
  out.reserve(facts.size());
  for (const auto& item : facts) {
    json::Value object = json::Value::object();
    object["existing_fact"] = item.fact.text;
    object["index"] = item.index;
    object["kind"] = item.fact.kind;
    object["source_quote"] = item.fact.quote;
    out.push_back(std::move(object));
  }
  return out;
}

}  // namespace tovu::integrations::reading
