// The keep-or-drop test that the relevance check of reading points applies
// to each point (a quoted fact) the AI service proposed, against the
// evidence texts of the job.
//
// A point is dropped when its quote or its text is a noise line
// (noise_line.h), or when its quote stands verbatim in its evidence text
// (offsets on character boundaries, the bytes equal) and the ranges earlier
// points already covered take up the whole quote. Everything else is kept:
// without evidence, for an unknown evidence id, and for a quote that does
// not match its evidence exactly. Pure; touches no database.
//
// `relevant` applies the test to the facts of a job, and `fact_objects`
// writes the kept facts for the AI service.
#ifndef TOVU_INTEGRATIONS_READING_RELEVANCE_H_
#define TOVU_INTEGRATIONS_READING_RELEVANCE_H_

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/json/value.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "integrations/reading/indexed_fact.h"

namespace tovu::integrations::reading {

// Byte ranges [first, second) of an evidence text.
using ByteRange = std::pair<std::uint64_t, std::uint64_t>;

struct Evidence {
  std::string text;
  std::vector<ByteRange> covered;  // already covered by earlier points, in stored order
};

// Evidence id -> its evidence.
using EvidenceMap = std::unordered_map<std::string, Evidence>;

struct ProposedPoint {
  std::string quote;        // the point's text, quoted from its evidence
  std::string text;         // its second text
  std::string evidence_id;
  std::uint64_t start = 0;  // byte offsets of the quote in the evidence text
  std::uint64_t end = 0;
};

bool keeps_point(const EvidenceMap& evidence, const ProposedPoint& point);

// The facts of the job's content state that reading points must cover,
// numbered from 0 in list order: keeps_point of each, with each event's
// body as its evidence and the lines of its body's footer
// (generic_footer_lines, each line with its line feed) as covered.
std::vector<IndexedFact> relevant(const domain::model::jobs::Job& job,
                                  std::span<const domain::model::jobs::EventRecord> events);

// {"existing_fact": text, "index": index, "kind": kind, "source_quote": quote}
// for each fact, the form the AI service reads them in.
std::vector<json::Value> fact_objects(std::span<const IndexedFact> facts);

}  // namespace tovu::integrations::reading

#endif  // TOVU_INTEGRATIONS_READING_RELEVANCE_H_
