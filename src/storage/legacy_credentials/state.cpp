#include "storage/legacy_credentials/state.h"

#include "base/text/utf8.h"
#include "domain/record/record.h"

namespace tovu::storage::legacy_credentials {

namespace record = domain::record;

const record::Table<State>& state_table() {
  static const record::Table<State> table{
      "State",
      record::Unknown::skip,
      {record::defaulted("attempted", &State::attempted),
       record::defaulted("items", &State::items),
       record::defaulted("targets", &State::targets),
       record::defaulted("hook_attempted", &State::hook_attempted),
       record::defaulted("hook_error", &State::hook_error)}};
  return table;
}

std::string mail_item(std::string_view source_id) {
  return std::string(kMailItemPrefix).append(source_id);
}

bool waits(std::string_view status) { return status == kPending || status == kAttempting || status == kFailed; }

Result<State> State::decode(std::string_view bytes) {
  auto state = record::from_text(bytes, state_table());
  if (!state) return fail(std::string(kInvalidState));
  return state;
}

Result<std::string> State::encode() const {
  std::string compact = record::to_text(*this, state_table());
  if (!text::is_valid_utf8(compact)) return fail(std::string(kCannotEncodeState));
  return json::reformat_pretty(compact);
}

}  // namespace tovu::storage::legacy_credentials
