// The steps a review run takes each member mail through, on the ledger
// row alone: claim it for the run, record the outcome of its analysis (the
// first run to complete it owns its summary), mark it failed without an
// analysis, read its stored analysis, keep a translated analysis or the
// failure of its translation in the language cache (only while the
// ledger's analysis and mail are still the ones it was made from), list the run's members in UID order with their
// states for the run's language, and read one raw ledger row as a review
// item. The storage calls are members of Database (database.h).
#ifndef TOVU_STORAGE_DB_MAIL_REVIEW_STEPS_H_
#define TOVU_STORAGE_DB_MAIL_REVIEW_STEPS_H_

#include <cstdint>
#include <string>
#include <variant>

#include "domain/mail_policy/analysis.h"

namespace tovu::storage::db::mail_review {

// One member of a run as the runner walks it.
struct MemberState {
  std::string key;
  std::uint32_t uid = 0;
  std::string state;         // effective for the run's language
  bool full_message = false;  // message_json stored, not only the header

  bool operator==(const MemberState&) const = default;
};

// What analysing one mail came to: its analysis, or the failure text
// stored as the row's error.
using AnalysisOutcome = std::variant<domain::mail_policy::Analysis, std::string>;

}  // namespace tovu::storage::db::mail_review

#endif  // TOVU_STORAGE_DB_MAIL_REVIEW_STEPS_H_
