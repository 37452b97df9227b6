#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>
#include <glib-unix.h>
#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "TovuNative/linux_parts.h"
#include "TovuNative/monitor.h"

namespace tovu::native::linux_desktop {

namespace {

// A broken connection must not end the process: Xlib's own handlers exit.
// A connection that broke is never used again (Xlib would crash on it).
std::mutex broken_mutex;
std::vector<Display*> broken;  // guarded by broken_mutex

int on_io_error(Display*) { return 0; }
void on_io_exit(Display* display, void*) {
  std::lock_guard lock(broken_mutex);
  broken.push_back(display);
}
int on_error(Display*, XErrorEvent*) { return 0; }

bool usable(void* display) {
  if (display == nullptr) return false;
  std::lock_guard lock(broken_mutex);
  return std::find(broken.begin(), broken.end(), display) == broken.end();
}

void prepare_xlib() {
  static std::once_flag once;
  std::call_once(once, [] {
    XInitThreads();
    XSetIOErrorHandler(on_io_error);
    XSetErrorHandler(on_error);
  });
}

Display* open_display() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return nullptr;
  prepare_xlib();
  Display* display = XOpenDisplay(name);
  if (display != nullptr) XSetIOErrorExitHandler(display, on_io_exit, nullptr);
  return display;
}

// XInput 2.0 or later on the display; its opcode through `opcode`.
bool has_xi2(Display* display, int* opcode) {
  int event = 0;
  int error = 0;
  if (!XQueryExtension(display, "XInputExtension", opcode, &event, &error)) return false;
  int major = 2;
  int minor = 0;
  return XIQueryVersion(display, &major, &minor) == Success && major >= 2;
}

// The devices through which programs post input (the XTEST devices).
std::vector<int> synthetic_devices(Display* display) {
  std::vector<int> ids;
  int count = 0;
  XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
  for (int i = 0; i < count; ++i) {
    if (devices[i].name != nullptr && std::strstr(devices[i].name, "XTEST") != nullptr) ids.push_back(devices[i].deviceid);
  }
  if (devices != nullptr) XIFreeDeviceInfo(devices);
  return ids;
}

void reset_input_fields() {
  std::lock_guard lock(state_lock());
  SessionState& state = state_locked();
  state.input_tap_active = false;
  state.input_source_pid = -1;
  state.input_is_synthetic = true;
}

}  // namespace

// The main thread's connection and its main-loop source.
struct Input::Watch {
  Display* display = nullptr;
  guint source = 0;
  int opcode = 0;
  std::vector<int> synthetic;
  bool broken = false;
  bool displays_off = false;  // as the last look at DPMS found them

  ~Watch() {
    if (source != 0) g_source_remove(source);
    if (usable(display)) XCloseDisplay(display);
  }
};

namespace {

gboolean on_events(gint, GIOCondition condition, gpointer data) {
  auto* watch = static_cast<Input::Watch*>(data);
  if ((condition & (G_IO_HUP | G_IO_ERR)) != 0) {
    watch->broken = true;
    watch->source = 0;
    reset_input_fields();
    return G_SOURCE_REMOVE;
  }
  while (usable(watch->display) && XPending(watch->display) > 0) {
    XEvent event;
    XNextEvent(watch->display, &event);
    XGenericEventCookie* cookie = &event.xcookie;
    if (cookie->type != GenericEvent || cookie->extension != watch->opcode) continue;
    if (!XGetEventData(watch->display, cookie)) continue;
    const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
    const bool synthetic =
        std::find(watch->synthetic.begin(), watch->synthetic.end(), raw->sourceid) != watch->synthetic.end();
    XFreeEventData(watch->display, cookie);
    // X names no sender: 0, as for the hardware.
    record_input(0, synthetic);
  }
  if (!usable(watch->display)) {
    watch->broken = true;
    watch->source = 0;
    reset_input_fields();
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

Input::Input() = default;

Input::~Input() {
  if (usable(query_)) XCloseDisplay(static_cast<Display*>(query_));
}

// The connection for other threads; a broken one is left (not closed: Xlib
// may not touch it again) and another opened.
Display* Input::query_display() {
  if (query_ != nullptr && !usable(query_)) {
    query_ = nullptr;
    query_tried_ = false;
  }
  if (query_ == nullptr && !query_tried_) {
    query_tried_ = true;
    query_ = open_display();
  }
  return static_cast<Display*>(query_);
}

bool Input::permitted() {
  std::lock_guard lock(query_mutex_);
  if (query_display() == nullptr) return false;
  int opcode = 0;
  return has_xi2(static_cast<Display*>(query_), &opcode);
}

std::optional<double> Input::idle_seconds() {
  std::lock_guard lock(query_mutex_);
  Display* display = query_display();
  if (display == nullptr) return std::nullopt;
  int event = 0;
  int error = 0;
  if (!XScreenSaverQueryExtension(display, &event, &error)) return std::nullopt;
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  if (info == nullptr) return std::nullopt;
  std::optional<double> idle;
  if (XScreenSaverQueryInfo(display, DefaultRootWindow(display), info)) idle = static_cast<double>(info->idle) / 1000.0;
  XFree(info);
  return idle;
}

namespace {

// The displays switched off by DPMS count as asleep; switched on again,
// the session's lock is read again.
void look_at_displays(Input::Watch& watch) {
  int event = 0;
  int error = 0;
  if (!DPMSQueryExtension(watch.display, &event, &error) || !DPMSCapable(watch.display)) return;
  CARD16 level = DPMSModeOn;
  BOOL enabled = False;
  if (!DPMSInfo(watch.display, &level, &enabled)) return;
  const bool off = enabled && level != DPMSModeOn;
  if (off == watch.displays_off) return;
  watch.displays_off = off;
  if (off) {
    set_flag(&SessionState::screens_asleep, true, true);
  } else {
    clear_and_reread(&SessionState::screens_asleep);
  }
}

}  // namespace

void Input::refresh() {
  if (watch_ && !usable(watch_->display)) watch_->broken = true;
  if (watch_ && !watch_->broken) {
    look_at_displays(*watch_);
    return;
  }
  watch_.reset();
  auto watch = std::make_unique<Watch>();
  watch->display = open_display();
  if (watch->display == nullptr || !has_xi2(watch->display, &watch->opcode)) {
    reset_input_fields();
    return;
  }
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawButtonPress);
  XISetMask(bits, XI_RawMotion);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof(bits)), bits};
  XISelectEvents(watch->display, DefaultRootWindow(watch->display), &mask, 1);
  watch->synthetic = synthetic_devices(watch->display);
  XFlush(watch->display);
  watch->source = g_unix_fd_add(ConnectionNumber(watch->display),
                                static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_events, watch.get());
  watch_ = std::move(watch);
  std::lock_guard lock(state_lock());
  state_locked().input_tap_active = true;
}

}  // namespace tovu::native::linux_desktop
