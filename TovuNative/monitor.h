// The bridge's record of the desktop session (lock, sleep, displays,
// activity, last input) under one lock, the blocked rule, the block
// reaction and the activity reports. The session exports of
// TovuNative/session.h and the snapshot read it; the desktop's observers
// write it.
//
//   tovu::native::SessionState state = tovu::native::session_state();
//   tovu::native::set_flag(&SessionState::system_sleeping, true, /*block=*/true);  // main thread
#ifndef TOVU_NATIVE_MONITOR_H_
#define TOVU_NATIVE_MONITOR_H_

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tovu::native {

struct SessionState {
  bool screen_locked = false;
  bool system_sleeping = false;
  bool screens_asleep = false;
  bool monitoring_started = false;
  bool client_active = false;
  std::int64_t input_source_pid = -1;
  bool input_is_synthetic = false;
  bool input_tap_active = false;
  // The permissions as the last input refresh read them.
  bool accessibility = false;
  bool input_monitoring = false;
};

// The bridge state lock; held only to read or write the record.
std::mutex& state_lock();
// The record itself; touch it only under state_lock().
SessionState& state_locked();
// A copy taken under the lock.
SessionState session_state();

// The blocked rule, the record's flags first: call under state_lock().
bool blocked_locked();

// Sets a flag under the lock, then (main thread) runs the block reaction
// when `block` is set.
void set_flag(bool SessionState::*flag, bool value, bool block);
// Clears a flag and reads the session's lock again, in one locked step.
void clear_and_reread(bool SessionState::*flag);

// The block reaction (main thread): close the code panel, hide the caption,
// stop the camera, then the block callback.
void block_session_ui();

// The code panel's and the caption's steps (TovuNative/code_alerts.h,
// TovuNative/caption_hud.h).
void hide_all_code_alerts();
void hide_caption_dismissed();
// Stops every preview and burst of the camera (TovuNative/camera.cpp).
void stop_every_camera();

// The steps of the block reaction, each the bridge part's own; tests
// replace them.
struct BlockHooks {
  std::function<void()> close_code_panel = hide_all_code_alerts;
  std::function<void()> hide_caption = hide_caption_dismissed;
  std::function<void()> stop_camera = stop_every_camera;
};
void set_block_hooks(BlockHooks hooks);

// Activity reports (main thread): the bridge's own windows gained or lost
// the focus; a menu opened with these item titles (only the status menu,
// known by its open and quit items, counts).
void report_client_active(bool active);
void report_menu_opened(const std::vector<std::string>& titles);

// Records one input event (main thread).
void record_input(std::int64_t pid, bool synthetic);

}  // namespace tovu::native

#endif  // TOVU_NATIVE_MONITOR_H_
