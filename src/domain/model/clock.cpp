/*
 * Turns the system clock's reading into milliseconds for storage.
 */
#include "domain/model/clock.h"

#include <chrono>

namespace tovu::domain::model {

std::int64_t now_ms() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  // The cast truncates: 1.9996 s gives 1999.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  return ms < 0 ? 0 : static_cast<std::int64_t>(ms);
}

}  // namespace tovu::domain::model
