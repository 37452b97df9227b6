/*
 * Turns the `params` of the control server's own methods into typed records. The public readers
 * pass their table and their refusal text to read_object, which checks the outer shape, runs the
 * table and words a failure. read_operation_query then adds value checks, while the other readers
 * return the result of the read as it is. The tables are function-local statics, built once on
 * first use and shared by later calls.
 */
#include "control/params/server.h"

#include <algorithm>
#include <utility>

#include "domain/agent/format.h"
#include "domain/record/message.h"
#include "domain/record/record.h"

namespace tovu::control::params {
namespace {

// The refusals in read_operation_query spell these limits out as 100 and 128, so a change here
// needs the same change in those texts.
constexpr std::size_t kMaxQueryLimit = 100;
constexpr std::size_t kMaxBeforeIdBytes = 128;

// Reads a record of the server from an object `params`.
template <class Kind>
Result<typename Kind::value_type> read_object(const json::Value& params, const Kind& kind,
                                              std::string_view text, std::string* diagnostic) {
  // Checked before the table runs, so that a wrong outer type is reported for `params` as a whole,
  // without a place inside it.
  if (!params.is_object()) {
    return refuse(text, record::invalid_type(record::describe(params), kind.expected()),
                  diagnostic);
  }
  // The tracked read reports through `place` where it failed; read_failure joins that with the
  // message, so the client learns which key was wrong.
  std::string place;
  auto read = record::from_value_tracked(params, kind, place);
  if (!read) return refuse(text, read_failure(place, read.error().message), diagnostic);
  return read;
}

}  // namespace

const record::Table<Query>& query_table() {
  static const record::Table<Query> table{"Query", record::Unknown::refuse, {
      record::defaulted("limit", &Query::limit, record::usize),
      record::optional("before", &Query::before),
      record::optional("state", &Query::state)}};
  return table;
}

const record::Table<MessageQuery>& message_query_table() {
  using Q = MessageQuery;
  static const record::Table<Q> table{"MessageQuery", record::Unknown::refuse, {
      record::optional("source_id", &Q::source_id),
      record::optional("status", &Q::status),
      record::optional("search", &Q::search),
      record::optional("handled", &Q::handled),
      record::optional("archived", &Q::archived),
      record::optional("before", &Q::before),
      record::optional("limit", &Q::limit),
      record::optional("view", &Q::view)}};
  return table;
}

const record::Table<Frame>& frame_table() {
  static const record::Table<Frame> table{"Frame", record::Unknown::refuse, {
      record::required("session_id", &Frame::session_id),
      record::required("capability", &Frame::capability)}};
  return table;
}

const record::Table<Heartbeat>& heartbeat_table() {
  static const record::Table<Heartbeat> table{"Heartbeat", record::Unknown::refuse, {
      record::required("visible", &Heartbeat::visible),
      record::required("focused", &Heartbeat::focused),
      record::required("minimized", &Heartbeat::minimized)}};
  return table;
}

Result<Query> read_operation_query(const json::Value& params, std::string* diagnostic) {
  constexpr std::string_view kText = "Invalid operation query";
  auto query = read_object(params, query_table(), kText, diagnostic);
  if (!query) return query;
  // Both ends are allowed: 1 and 100 pass, 0 and 101 are refused. A limit that came from the
  // default goes through the same check.
  if (query->limit < 1 || query->limit > kMaxQueryLimit) {
    return refuse(kText, "limit: must be from 1 to 100", diagnostic);
  }
  // An absent state means no filter to check. A given one must match an entry of kOperationStates
  // exactly, and the refusal lists the accepted names.
  if (query->state &&
      std::find(kOperationStates.begin(), kOperationStates.end(), *query->state) ==
          kOperationStates.end()) {
    return refuse(kText,
                  "state: unknown operation state `" + *query->state + "`, expected " +
                      record::name_list(kOperationStates),
                  diagnostic);
  }
  // `before` is a pair and only its second part, the identifier, is measured. size() counts bytes,
  // so an identifier with multi-byte characters reaches 128 with fewer characters.
  if (query->before && query->before->second.size() > kMaxBeforeIdBytes) {
    return refuse(kText, "before: identifier longer than 128 bytes", diagnostic);
  }
  return query;
}

// Checks shapes only: unlike read_operation_query, it applies no range to `limit` and no list of
// names to `status`.
Result<MessageQuery> read_message_query(const json::Value& params, std::string* diagnostic) {
  return read_object(params, message_query_table(), "Invalid message query", diagnostic);
}

Result<Frame> read_frame(const json::Value& params, std::string* diagnostic) {
  return read_object(params, frame_table(), "Invalid preview request", diagnostic);
}

Result<Heartbeat> read_heartbeat(const json::Value& params, std::string* diagnostic) {
  return read_object(params, heartbeat_table(), "Invalid GUI heartbeat", diagnostic);
}

// Reads with the table that domain::agent owns, so the keys of a delivery are defined there and
// not among the tables above.
Result<domain::agent::Delivery> read_delivery(const json::Value& params,
                                              std::string* diagnostic) {
  return read_object(params, domain::agent::delivery_table(), "Invalid agent request",
                     diagnostic);
}

}  // namespace tovu::control::params
