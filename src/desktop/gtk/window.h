// The GUI's window shell on GTK 3 and WebKitGTK: one GtkApplication (a
// second start reopens the window), one window "TOVU" showing the embedded
// page under its content policy, the page's bridge, and the quit.
#ifndef TOVU_DESKTOP_GTK_WINDOW_H_
#define TOVU_DESKTOP_GTK_WINDOW_H_

namespace tovu::desktop {

// Builds and runs the application; answers the process exit status.
int run();

}  // namespace tovu::desktop

#endif  // TOVU_DESKTOP_GTK_WINDOW_H_
