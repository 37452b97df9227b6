// Global hot keys on X: each combination is grabbed on the root window
// with and without the lock modifiers (Caps Lock, Num Lock), since a grab
// matches the modifier state exactly. A grab another client holds fails
// with BadAccess, which only shows once the request reached the server, so
// every grab is followed by a round trip under an error trap.
#include "TovuNative/shortcuts.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <glib-unix.h>
#include <glib.h>

#include <array>
#include <cstdlib>
#include <map>

namespace tovu::native {
namespace {

constexpr std::array<unsigned int, 4> kLockVariants = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
constexpr unsigned int kRelevant = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

unsigned int x_modifiers(std::uint32_t bits) {
  unsigned int mask = 0;
  if (bits & kHotKeyAlt) mask |= Mod1Mask;
  if (bits & kHotKeyControl) mask |= ControlMask;
  if (bits & kHotKeyShift) mask |= ShiftMask;
  if (bits & kHotKeyCommand) mask |= Mod4Mask;
  return mask;
}

// The error trap: Xlib's error handler is process-wide, and the main
// thread is the only one that grabs, so one flag is enough.
bool trapped_access = false;
int trap(Display*, XErrorEvent* error) {
  if (error->error_code == BadAccess) trapped_access = true;
  return 0;
}

class X11HotKeys final : public HotKeys {
 public:
  X11HotKeys(Display* display, HotKeyEvents events) : display_(display), events_(std::move(events)) {
    root_ = DefaultRootWindow(display_);
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display_, True, &supported);
    // A lost server must not end the process (Xlib's default exits).
    XSetIOErrorExitHandler(display_, &X11HotKeys::lost, this);
    watch_ = g_unix_fd_add(ConnectionNumber(display_), G_IO_IN, &X11HotKeys::readable, this);
  }
  ~X11HotKeys() override {
    if (watch_ != 0) g_source_remove(watch_);
    if (drain_ != 0) g_source_remove(drain_);
    if (lost_) return;  // Xlib forbids any further call on the connection
    for (const auto& [id, grab] : grabs_) ungrab(grab);
    XSync(display_, False);
    XCloseDisplay(display_);
  }

  bool grab(std::uint32_t id, const HotKey& key) override {
    if (lost_ || grabs_.contains(id)) return false;
    const KeySym sym = XStringToKeysym(key.keysym.c_str());
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
    if (code == 0) return false;
    const Grab grab{code, x_modifiers(key.modifiers)};
    XSync(display_, False);
    trapped_access = false;
    auto* previous = XSetErrorHandler(trap);
    for (unsigned int lock : kLockVariants) {
      XGrabKey(display_, grab.code, grab.modifiers | lock, root_, False, GrabModeAsync, GrabModeAsync);
    }
    XSync(display_, False);
    const bool refused = trapped_access;
    if (refused) {
      ungrab(grab);
      XSync(display_, False);
    }
    XSetErrorHandler(previous);
    schedule_drain();
    if (refused) return false;
    grabs_.emplace(id, grab);
    return true;
  }

  bool release(std::uint32_t id) override {
    const auto found = grabs_.find(id);
    if (lost_ || found == grabs_.end()) return false;
    ungrab(found->second);
    grabs_.erase(found);
    XSync(display_, False);
    schedule_drain();
    return true;
  }

 private:
  struct Grab {
    KeyCode code;
    unsigned int modifiers;
  };

  void ungrab(const Grab& grab) {
    for (unsigned int lock : kLockVariants) XUngrabKey(display_, grab.code, grab.modifiers | lock, root_);
  }

  // Events a round trip read into Xlib's queue do not wake the watch.
  void schedule_drain() {
    if (drain_ == 0) drain_ = g_idle_add(&X11HotKeys::drained, this);
  }
  static gboolean drained(gpointer self) {
    auto* keys = static_cast<X11HotKeys*>(self);
    keys->drain_ = 0;
    keys->dispatch();
    return G_SOURCE_REMOVE;
  }
  static gboolean readable(gint, GIOCondition, gpointer self) {
    auto* keys = static_cast<X11HotKeys*>(self);
    keys->dispatch();
    if (!keys->lost_) return G_SOURCE_CONTINUE;
    keys->watch_ = 0;
    return G_SOURCE_REMOVE;
  }
  static void lost(Display*, void* self) { static_cast<X11HotKeys*>(self)->lost_ = true; }

  void dispatch() {
    while (!lost_ && XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type != KeyPress && event.type != KeyRelease) continue;
      const unsigned int modifiers = event.xkey.state & kRelevant;
      for (const auto& [id, grab] : grabs_) {
        if (grab.code != event.xkey.keycode) continue;
        // The release of a modifier-carrying key reports the state before
        // it, so only the key code decides for releases.
        if (event.type == KeyPress && grab.modifiers != modifiers) continue;
        if (events_) events_(id, event.type == KeyPress);
      }
    }
  }

  Display* display_;
  Window root_;
  HotKeyEvents events_;
  std::map<std::uint32_t, Grab> grabs_;
  guint watch_ = 0;
  guint drain_ = 0;
  bool lost_ = false;
};

}  // namespace

std::unique_ptr<HotKeys> make_x11_hotkeys(HotKeyEvents events) {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return nullptr;
  XInitThreads();
  XSetIOErrorHandler([](Display*) { return 0; });
  Display* display = XOpenDisplay(name);
  if (display == nullptr) return nullptr;
  return std::make_unique<X11HotKeys>(display, std::move(events));
}

}  // namespace tovu::native
