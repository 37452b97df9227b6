// A PulseAudio threaded main loop with its context, stopped and freed
// together, and the loop's lock as a scope. Every call into libpulse from
// another thread holds that lock.
#ifndef TOVU_NATIVE_PULSE_LOOP_H_
#define TOVU_NATIVE_PULSE_LOOP_H_

#include <pulse/pulseaudio.h>

namespace tovu::native::pulse {

struct Loop {
  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;

  Loop() = default;
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;
  ~Loop() {
    if (loop != nullptr) pa_threaded_mainloop_stop(loop);
    if (context != nullptr) {
      pa_context_disconnect(context);
      pa_context_unref(context);
    }
    if (loop != nullptr) pa_threaded_mainloop_free(loop);
  }
};

class LoopLock {
 public:
  explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
  ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

}  // namespace tovu::native::pulse

#endif  // TOVU_NATIVE_PULSE_LOOP_H_
