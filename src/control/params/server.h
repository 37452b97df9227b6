// Parameter records of the control server's own methods: operations.list
// (Query), messages.list (MessageQuery), preview.frame (Frame),
// gui.heartbeat (Heartbeat) and agent.receive (domain::agent::Delivery).
//
// Each reader requires `params` to be an object (send {} for a query
// without keys; an absent, null or array `params` fails) and answers a
// failure with what was wrong ("limit: must be from 1 to 100"), which the
// server tells after the method's `invalid_params` text: "Invalid
// operation query", "Invalid message query", "Invalid preview request",
// "Invalid GUI heartbeat", "Invalid agent request". `diagnostic`, when
// given, receives "<text>; detail=<the same>" for the service log.
// read_operation_query also checks the query: `limit` from 1 to 100, a
// `state` among kOperationStates, a `before` identifier of at most 128
// bytes. read_delivery checks shapes only: Signal::validate and
// Delivery::validate_text are the caller's.
#ifndef TOVU_CONTROL_PARAMS_SERVER_H_
#define TOVU_CONTROL_PARAMS_SERVER_H_

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "control/params/common.h"
#include "domain/agent/signal.h"
#include "domain/query/queries.h"

namespace tovu::control::params {

// The queries of operations.list and messages.list (domain/query/queries.h).
using domain::query::kOperationStates;
using domain::query::MessageQuery;
using domain::query::Query;

// preview.frame.
struct Frame {
  std::string session_id;  // the camera preview session
  std::string capability;  // what the preview start issued for it
  bool operator==(const Frame&) const = default;
};

// gui.heartbeat.
struct Heartbeat {
  bool visible = false;
  bool focused = false;
  bool minimized = false;
  bool operator==(const Heartbeat&) const = default;
};

const record::Table<Query>& query_table();
const record::Table<MessageQuery>& message_query_table();
const record::Table<Frame>& frame_table();
const record::Table<Heartbeat>& heartbeat_table();

Result<Query> read_operation_query(const json::Value& params, std::string* diagnostic = nullptr);
Result<MessageQuery> read_message_query(const json::Value& params,
                                        std::string* diagnostic = nullptr);
Result<Frame> read_frame(const json::Value& params, std::string* diagnostic = nullptr);
Result<Heartbeat> read_heartbeat(const json::Value& params, std::string* diagnostic = nullptr);
Result<domain::agent::Delivery> read_delivery(const json::Value& params,
                                              std::string* diagnostic = nullptr);

}  // namespace tovu::control::params

#endif  // TOVU_CONTROL_PARAMS_SERVER_H_
