// What spoken delivery asks of the desktop session: the session snapshot
// (whether the screen is locked) and the caption panel. The desktop layer
// implements it; tests give the core a fake. The Linux build has no panel
// of its own: it accepts every caption and reports the lock state from the
// login session, always as a boolean.
#ifndef TOVU_APP_HOST_NATIVE_UI_H_
#define TOVU_APP_HOST_NATIVE_UI_H_

#include <memory>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::app::host {

class NativeUi {
 public:
  virtual ~NativeUi() = default;
  // An object whose member "locked" tells whether the screen is locked;
  // never fails.
  virtual json::Value snapshot() = 0;
  // Puts the caption up; a failure is the panel's refusal.
  virtual Result<void> show_caption(const json::Value& payload) = 0;
  virtual void hide_caption() = 0;
  // The caption of that job was shown for its whole time.
  virtual void finish_caption(std::string_view job_id) = 0;
};

// The session layer of this platform.
std::shared_ptr<NativeUi> session_ui();

// Unlocked only when the snapshot's "locked" is the boolean false; a missing
// member or another type counts as locked.
bool screen_unlocked(const json::Value& snapshot);

}  // namespace tovu::app::host

#endif  // TOVU_APP_HOST_NATIVE_UI_H_
