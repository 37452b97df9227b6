#include "integrations/reading/relevance.h"

#include <string_view>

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
  if (point.end < point.start) return true;
  if (!is_boundary(text, point.start) || !is_boundary(text, point.end) ||
      point.end - point.start != point.quote.size() ||
      text.substr(point.start, point.end - point.start) != point.quote) {
    return true;
  }
  std::uint64_t start = point.start;
  for (const auto& [range_start, range_end] : entry->second.covered) {
    if (range_start <= start && start < range_end) start = range_end;
  }
  return start < point.end;
}

}  // namespace tovu::integrations::reading
