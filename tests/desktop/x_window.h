// What a window manager would do, for tests on a bare X display.
#ifndef TOVU_TESTS_DESKTOP_X_WINDOW_H_
#define TOVU_TESTS_DESKTOP_X_WINDOW_H_

#include <cstdint>
#include <vector>

namespace tovu::testing {

// Sends WM_DELETE_WINDOW to the top-level window with this title, as a
// window manager does for the close button. False when there is none.
bool close_window_titled(const char* title);

// The mean brightness (0 to 255) of the top `rows` pixel rows of the
// top-level window with this title, where GTK draws the window's own menu
// strip; a negative value when there is no such window.
double top_rows_brightness(const char* title, int rows);

// Whether a top-level window whose title holds `title` is mapped (viewable).
bool window_shown(const char* title);

// The screen's pixels in the rectangle (0xRRGGBB each, row by row), empty
// when they cannot be read.
std::vector<std::uint32_t> screen_pixels(int x, int y, int width, int height);

}  // namespace tovu::testing

#endif  // TOVU_TESTS_DESKTOP_X_WINDOW_H_
