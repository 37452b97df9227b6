// The queries of the operations list (Query) and of the message list
// (MessageQuery), as the store reads them. The control parameters
// (control/params/server.h) read them from a request and check them.
#ifndef TOVU_DOMAIN_QUERY_QUERIES_H_
#define TOVU_DOMAIN_QUERY_QUERIES_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/query/cursor.h"

namespace tovu::domain::query {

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

}  // namespace tovu::domain::query

#endif  // TOVU_DOMAIN_QUERY_QUERIES_H_
