// Parameter records of the control server's own methods: operations.list
// (Query), messages.list (MessageQuery), preview.frame (Frame),
// gui.heartbeat (Heartbeat) and agent.receive (domain::agent::Delivery).
//
// Each reader requires `params` to be an object (send {} for a query
// without keys; an absent, null or array `params` fails) and answers a
// failure with the method's `invalid_params` text only: "Invalid operation
// query", "Invalid message query", "Invalid preview request", "Invalid GUI
// heartbeat", "Invalid agent request". `diagnostic`, when given, receives
// "<text>; detail=<the reader's message>" for the service log.
// read_operation_query also checks the query: `limit` from 1 to 100, a
// `state` among kOperationStates, a `before` identifier of at most 128
// bytes. read_delivery checks shapes only: Signal::validate and
// Delivery::validate_text are the caller's (they answer delivery_failed).
#ifndef TOVU_CONTROL_PARAMS_SERVER_H_
#define TOVU_CONTROL_PARAMS_SERVER_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "control/params/common.h"
#include "domain/agent/signal.h"

namespace tovu::control::params {

inline constexpr std::array<std::string_view, 6> kOperationStates = {
    "accepted", "running", "succeeded", "failed", "cancelled", "outcome_unknown"};

// operations.list.
struct Query {
  std::uint64_t limit = 50;           // page size, 1 to 100
  std::optional<Cursor> before;       // answer operations before this position
  std::optional<std::string> state;   // only operations in this state
  bool operator==(const Query&) const = default;
};

// messages.list.
struct MessageQuery {
  std::optional<std::string> source_id;  // only items of this source
  std::optional<std::string> status;     // only items in this status
  std::optional<std::string> search;     // full-text search terms
  std::optional<bool> handled;           // only handled (true) or unhandled items
  std::optional<bool> archived;          // only archived (true) or live items
  std::optional<Cursor> before;          // answer items before this position
  std::optional<std::uint64_t> limit;    // page size
  std::optional<std::string> view;       // named view of the list
  bool operator==(const MessageQuery&) const = default;
};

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
