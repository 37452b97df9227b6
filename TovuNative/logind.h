// The login session as logind on the system bus describes it: the
// questions the session watch and a one-off check both ask. Only GIO is
// needed, so a program without the rest of the bridge can ask too.
#ifndef TOVU_NATIVE_LOGIND_H_
#define TOVU_NATIVE_LOGIND_H_

#include <cstdint>
#include <string>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;

namespace tovu::native::logind {

inline constexpr const char* kName = "org.freedesktop.login1";
inline constexpr const char* kManagerPath = "/org/freedesktop/login1";
inline constexpr const char* kManager = "org.freedesktop.login1.Manager";
inline constexpr const char* kSessionInterface = "org.freedesktop.login1.Session";
inline constexpr int kCallTimeoutMs = 1000;

struct SessionView {
  bool known = false;  // a session was found
  bool locked_hint = false;
  bool active = true;
  bool idle_hint = false;
  std::uint64_t idle_since_usec = 0;  // wall clock
};

// A private connection to the system or session bus (the shared one would
// end the process when the bus goes away); null when there is none.
GDBusConnection* open_bus(bool system_bus);

// The session of this process, else the one $XDG_SESSION_ID names, else the
// user's display session; empty when none is found.
std::string find_session(GDBusConnection* bus);

// The session's properties; unknown when the path is empty or unreadable.
SessionView read_view(GDBusConnection* bus, const std::string& path);

// Fills the view from a dictionary of session properties; true when the
// lock or the activity was among them.
bool apply_properties(SessionView& view, GVariant* properties);

// Locked or not the active session; an unknown session blocks nothing.
bool blocked(const SessionView& view);

// One question on a connection of its own, closed before it answers: no
// logind (a container, CI) answers false.
bool session_blocked_now();

}  // namespace tovu::native::logind

#endif  // TOVU_NATIVE_LOGIND_H_
