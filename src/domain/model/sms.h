// The stored state of a text-message source: its read position in the
// system's Messages database (Watermark) and its counters (SmsCounts).
//
// Both are open records kept as text forms in the `meta` table: a Watermark
// under "sms-watermark:<source id>:<read epoch>" ("initial" when the source
// has none), SmsCounts under "sms-counts:<source id>"; the counters also go
// out in the value form under "counts" of the source's status. Read and
// write them with domain/record/record.h and the tables below.
#ifndef TOVU_DOMAIN_MODEL_SMS_H_
#define TOVU_DOMAIN_MODEL_SMS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/model/jobs/source.h"

namespace tovu::domain::record {
template <class R>
class Table;
}  // namespace tovu::domain::record

namespace tovu::domain::model::sms {

// "struct Watermark": identity, row and since_ms required; observed_at
// defaults to 0.
struct Watermark {
  std::string identity;          // which Messages database file the position is in
  std::int64_t row = 0;          // last message row already handled there
  std::int64_t since_ms = 0;     // the time the position counts from
  std::int64_t observed_at = 0;  // when the position was taken

  bool operator==(const Watermark&) const = default;
};

// "struct SmsCounts": every counter required (full u64 range);
// last_failure optional, written null when absent.
struct SmsCounts {
  std::uint64_t excluded = 0;     // left out by the source's rules
  std::uint64_t classified = 0;   // classified by the AI service
  std::uint64_t unsupported = 0;  // in a format that cannot be read
  std::uint64_t failed = 0;       // reading or saving failed
  std::optional<std::string> last_failure;
  std::uint64_t skipped = 0;  // skipped for any other reason

  bool operator==(const SmsCounts&) const = default;
};

const record::Table<Watermark>& watermark_table();
const record::Table<SmsCounts>& sms_counts_table();

// The `meta` keys: "sms-watermark:" id ":" epoch, the epoch being the
// config's "sms_epoch" string or "initial" when it has none; "sms-counts:" id.
std::string watermark_key(const jobs::Source& source);
std::string watermark_key(std::string_view source_id, std::string_view epoch);
// The source's read epoch: its config's "sms_epoch" string, else "initial".
std::string read_epoch(const jobs::Source& source);
std::string counts_key(std::string_view source_id);

}  // namespace tovu::domain::model::sms

#endif  // TOVU_DOMAIN_MODEL_SMS_H_
