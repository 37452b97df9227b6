// What a window manager would do, for tests on a bare X display.
#ifndef TOVU_TESTS_DESKTOP_X_WINDOW_H_
#define TOVU_TESTS_DESKTOP_X_WINDOW_H_

namespace tovu::testing {

// Sends WM_DELETE_WINDOW to the top-level window with this title, as a
// window manager does for the close button. False when there is none.
bool close_window_titled(const char* title);

// The mean brightness (0 to 255) of the top `rows` pixel rows of the
// top-level window with this title, where GTK draws the window's own menu
// strip; a negative value when there is no such window.
double top_rows_brightness(const char* title, int rows);

}  // namespace tovu::testing

#endif  // TOVU_TESTS_DESKTOP_X_WINDOW_H_
