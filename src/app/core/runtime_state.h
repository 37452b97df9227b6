// The core's volatile state that no file or table holds. Only what the
// service's start, run task and stop use so far: presence, the stopping and
// mute marks, the revision counter, the history lock and the GUI focus.
#ifndef TOVU_APP_CORE_RUNTIME_STATE_H_
#define TOVU_APP_CORE_RUNTIME_STATE_H_

#include <cstdint>

#include "app/history.h"
#include "domain/model/presence.h"

namespace tovu::app::core::runtime {

struct Runtime {
  domain::model::presence::Presence presence;
  bool muted = false;
  bool stopping = false;
  std::uint64_t revision = 0;
  history::HistoryLock history;  // read and changed only under the runtime lock
  bool gui_focused = false;      // some GUI window has the focus
};

}  // namespace tovu::app::core::runtime

#endif  // TOVU_APP_CORE_RUNTIME_STATE_H_
