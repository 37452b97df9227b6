#include "storage/db/frame.h"

#include <string>

#include "storage/config_file.h"
#include "storage/db/connection.h"
#include "storage/replay_fence/fence.h"

namespace tovu::storage::db {

std::optional<Error> enter_frame(const FrameCells& cells) {
  if (cells.config && cells.config->index_diverged()) {
    return Error(std::string(config_file::kIndexDiverged));
  }
  if (!cells.fence) return std::nullopt;
  auto held = cells.fence->lock();
  if (!held) return Error(std::string(replay_fence::kStateUnavailable));
  const auto& fence = **held;
  if (fence && fence->failed()) return Error(std::string(replay_fence::kCheckpointUnavailable));
  return std::nullopt;
}

std::optional<Error> leave_frame(const FrameCells& cells, Connection& connection) {
  if (!cells.fence) return std::nullopt;
  auto held = cells.fence->lock();
  if (!held) return Error(std::string(replay_fence::kStateUnavailable));
  const auto& fence = **held;
  if (!fence) return std::nullopt;
  if (auto checkpoint = fence->checkpoint(connection); !checkpoint) {
    return std::move(checkpoint.error());
  }
  return std::nullopt;
}

}  // namespace tovu::storage::db
