// The status snapshot: the one JSON object in which a client sees the
// whole state of the running service. Two flavours: the full one of
// get_snapshot (every visible job and event, the 100 newest runs) and the
// lighter one of workspace.get (the message rows of the sample job, of the
// one that plays and of the one on screen as a caption, the newest run
// without output, the counters and "query_contract" "paged-v1").
//
// While history is locked for the requesting session the answer is
// reduced: lists empty, settings at their defaults but for the few a
// locked client shows, no agent keys. The builder only reads and keeps
// nothing between calls.
#ifndef TOVU_APP_SNAPSHOT_SNAPSHOT_H_
#define TOVU_APP_SNAPSHOT_SNAPSHOT_H_

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <string>

#include "base/json/value.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core

namespace tovu::app::snapshot {

using Snapshot = std::expected<json::Value, std::string>;

boost::asio::awaitable<Snapshot> build(core::Core& core, bool full_lists);
// The lighter flavour, for workspace.get.
boost::asio::awaitable<Snapshot> workspace(core::Core& core);

}  // namespace tovu::app::snapshot

#endif  // TOVU_APP_SNAPSHOT_SNAPSHOT_H_
