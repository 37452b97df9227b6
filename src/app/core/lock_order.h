// The core's lock order, outermost first, as ranks that debug builds check
// (base/sync/lock_order.h). A new lock of the core, or a new worker that
// holds two of these together, takes them in this order only.
//
//   history_action_lock_, source_change_lock_   taken on their own, before
//                                               anything else of the core
//   configuration_lock_ -> playback_lock_        async locks of tasks
//   voice-preview slot                           on its own, never under runtime_
//   settings_ -> runtime_ -> mute_request_       blocking, in-memory steps only
//   imap_refresh_registry_                       on its own, innermost
//
// Blocking locks are never held across a co_await, so an async lock is
// never awaited under one; the ranks still place them in one order.
#ifndef TOVU_APP_CORE_LOCK_ORDER_H_
#define TOVU_APP_CORE_LOCK_ORDER_H_

#include "base/sync/lock_order.h"

namespace tovu::app::core::lock_order {

inline constexpr sync::LockRank kHistoryAction{10, "history_action_lock"};
inline constexpr sync::LockRank kSourceChange{20, "source_change_lock"};
inline constexpr sync::LockRank kConfiguration{30, "configuration_lock"};
inline constexpr sync::LockRank kPlayback{40, "playback_lock"};
inline constexpr sync::LockRank kVoicePreview{45, "voice_preview_slot"};
inline constexpr sync::LockRank kSettings{50, "settings"};
inline constexpr sync::LockRank kRuntime{60, "runtime"};
inline constexpr sync::LockRank kMuteRequest{70, "mute_request"};
inline constexpr sync::LockRank kImapRefreshRegistry{80, "imap_refresh_registry"};

}  // namespace tovu::app::core::lock_order

#endif  // TOVU_APP_CORE_LOCK_ORDER_H_
