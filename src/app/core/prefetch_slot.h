// The hand-over of a spoken part synthesised ahead: one prefetch task
// publishes its audio, or a failure text, once; any number of receivers
// await it. The core keeps the slots in flight by "{job id}:{part key}".
#ifndef TOVU_APP_CORE_PREFETCH_SLOT_H_
#define TOVU_APP_CORE_PREFETCH_SLOT_H_

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/runtime/change_signal.h"
#include "base/sync/guarded.h"

namespace tovu::app::core {

struct PrefetchSlot {
  struct InFlight {};
  using Audio = std::vector<std::uint8_t>;
  struct Failed {
    std::string message;
  };
  using Value = std::variant<InFlight, Audio, Failed>;

  // True when this call published (the first one does).
  bool publish(Value value) {
    {
      std::lock_guard lock(mutex);
      if (!std::holds_alternative<InFlight>(value_)) return false;
      value_ = std::move(value);
    }
    published.notify();
    return true;
  }
  Value value() const {
    std::lock_guard lock(mutex);
    return value_;
  }

  mutable std::mutex mutex;
  ::tovu::runtime::ChangeSignal published;

 private:
  Value value_ = InFlight{};
};

using PrefetchTable = sync::Guarded<std::map<std::string, std::shared_ptr<PrefetchSlot>>>;

}  // namespace tovu::app::core

#endif  // TOVU_APP_CORE_PREFETCH_SLOT_H_
