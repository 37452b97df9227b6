// What the user did with a caption: the bridge's report callback and the
// task that turns the report into work on the job.
//
//   install_caption_callback(host);               // main thread, with the session actions
//   co_spawn(caption_action(core, "skip", job));  // what the callback starts
//
// "skip" stops and skips the job while it plays or is captioned as text;
// "close" finishes a text-only delivery (a spoken caption is only hidden);
// "handled" marks the job handled; "remind:<ms>" schedules a reminder then
// (warning CAPTION_REMINDER_FAILED when that fails); "choose-reminder-time"
// asks the GUI's time picker (the runtime's caption_time_picker) and opens
// the GUI (warning CAPTION_PICKER_OPEN_FAILED when that fails). While the
// session is locked no reminder or picker is made. "dismissed" starts no
// task: it only wakes the delivery pipeline, as every report does.
#ifndef TOVU_APP_HOST_CAPTION_ACTION_H_
#define TOVU_APP_HOST_CAPTION_ACTION_H_

#include <boost/asio/awaitable.hpp>

#include <memory>
#include <string>

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core

namespace tovu::app::host {

class SessionHost;

// The bridge's caption callback: finds the job of the reported caption
// (none: the report is dropped), wakes delivery and starts caption_action
// in the core's background tasks. Main thread.
void caption_action_callback(const char* action, const char* caption_id);

// Keeps the host for the callback and registers it with the bridge. Main
// thread.
void install_caption_callback(std::weak_ptr<SessionHost> host);
// Hides the caption and registers no callback. Main thread.
void clear_caption_callback();

boost::asio::awaitable<void> caption_action(std::shared_ptr<core::Core> core, std::string action,
                                            std::string job_id);

}  // namespace tovu::app::host

#endif  // TOVU_APP_HOST_CAPTION_ACTION_H_
