// Parameter records that methods of several groups share: the record without
// keys, the record of one identifier, and the cursor pair of paged lists.
//
// Every parameter record is closed: a key it does not know fails the read
// ("unknown field `x`, expected `id`"; for the record without keys "unknown
// field `x`, there are no fields"). Records are read from the `params` value
// of a request, as an object or as a positional array. A failed read
// answers what was wrong (the failing value's place and the reader's
// message, "kind: invalid type: integer `5`, expected a string"), which the
// caller tells after its method's fixed text; `refuse` builds that answer
// and the diagnostic for the service log.
#ifndef TOVU_CONTROL_PARAMS_COMMON_H_
#define TOVU_CONTROL_PARAMS_COMMON_H_

#include <expected>
#include <string>
#include <string_view>

#include "base/error.h"
#include "domain/query/cursor.h"

namespace tovu::domain::record {
template <class R>
class Table;
}  // namespace tovu::domain::record

namespace tovu::control::params {

namespace record = domain::record;

// A keyset position (domain/query/cursor.h).
using domain::query::Cursor;

// The parameters of a method that takes none: only {} (or null) is accepted.
struct NoParams {
  bool operator==(const NoParams&) const = default;
};

// delete_source, get_source_token, rotate_source_token, delete_automation,
// start_mail_review, cancel_mail_review, reuse_mail_review_results,
// enqueue_mail_review_summary, retry_full_translation, mail.drafts.discard.
struct IdParams {
  std::string id;  // the source, rule, review run, job or draft acted on
  bool operator==(const IdParams&) const = default;
};

const record::Table<NoParams>& no_params_table();
const record::Table<IdParams>& id_params_table();

// Fails with `detail`; when `diagnostic` is given it receives
// "<text>; detail=<detail>".
std::unexpected<Error> refuse(std::string_view text, std::string_view detail,
                              std::string* diagnostic);

// What a client is told of a read that failed with `message` at `place`
// (a path such as "source.config.port", "." for the whole value): "place:
// message", the message alone for the whole value. `secret`: the value met
// is left out ("invalid type, expected a string"; the unknown key or
// variant unnamed), as it may be the secret itself.
std::string read_failure(std::string_view place, std::string_view message, bool secret = false);

}  // namespace tovu::control::params

#endif  // TOVU_CONTROL_PARAMS_COMMON_H_
