// The one serial main queue inside the bridge: work for the main thread in
// submission order, together with tovu_session_dispatch and the stop.
//
//   tovu::native::post_main([] { tovu::native::block_session_ui(); });
#ifndef TOVU_NATIVE_MAIN_QUEUE_H_
#define TOVU_NATIVE_MAIN_QUEUE_H_

#include <cstdint>
#include <functional>

namespace tovu::native {

void post_main(std::function<void()> job);

// The process's first thread.
bool on_main_thread();

// Debug builds: stops the process unless the caller is the thread that owns
// the main loop's context (every toolkit, WebKit and JavaScriptCore call
// runs there). Release builds: nothing.
void assert_main_thread();

// The system asked to end the session (a shutdown seen under the delay):
// marks the termination pending and tells the session action callback
// (code 4). Main thread.
void request_termination();

}  // namespace tovu::native

#endif  // TOVU_NATIVE_MAIN_QUEUE_H_
