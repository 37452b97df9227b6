/*
 * Looks up windows by title on an X display and closes them, measures them or reads their pixels.
 * Each public function opens its own connection and closes it before returning, so no state is
 * shared between calls. The searches cover only the root's direct children, which is where
 * application windows sit while no window manager puts them into frames. Failures come back as
 * false, a negative number or an empty list.
 */
#include "x_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace tovu::testing {

namespace {

// The first top-level window of `display` with this title, or 0.
Window window_titled(Display* display, const char* title) {
  Window found = 0;
  Window root = DefaultRootWindow(display);
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // XQueryTree lists children from the bottom of the stack up, so of two windows with the same
  // title the lower one is found.
  if (XQueryTree(display, root, &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count && !found; ++i) {
      char* name = nullptr;
      // XFetchName gives nothing for a window without a name. A name it does give belongs to the
      // caller and is freed below.
      if (XFetchName(display, children[i], &name) && name) {
        if (std::string(name) == title) found = children[i];
        XFree(name);
      }
    }
    if (children) XFree(children);
  }
  return found;
}

}  // namespace

bool close_window_titled(const char* title) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  bool sent = false;
  if (Window window = window_titled(display, title)) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // With format 32 Xlib takes the data as longs, even where a long has 64 bits.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers to the client that created the window. A
    // nonzero result means that the event was sent, not that the window has closed.
    sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
  }
  XFlush(display);
  XCloseDisplay(display);
  return sent;
}

double top_rows_brightness(const char* title, int rows) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return -1;
  double brightness = -1;
  XWindowAttributes attributes{};
  Window window = window_titled(display, title);
  // The checks on width and rows also keep the later division away from zero.
  if (window && XGetWindowAttributes(display, window, &attributes) && attributes.width > 0 && rows > 0) {
    const int height = rows < attributes.height ? rows : attributes.height;
    if (XImage* image = XGetImage(display, window, 0, 0, attributes.width, height, AllPlanes, ZPixmap)) {
      double sum = 0;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
          const unsigned long pixel = XGetPixel(image, x, y);
          // The weights add up to 1, so white gives 255 and pure red about 54. The shifts expect
          // pixels laid out as 0xRRGGBB.
          sum += 0.2126 * ((pixel >> 16) & 0xff) + 0.7152 * ((pixel >> 8) & 0xff) + 0.0722 * (pixel & 0xff);
        }
      }
      brightness = sum / (static_cast<double>(attributes.width) * height);
      XDestroyImage(image);
    }
  }
  XCloseDisplay(display);
  return brightness;
}

bool window_shown(const char* title) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  bool shown = false;
  Window root = DefaultRootWindow(display);
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, root, &root, &parent, &children, &count)) {
    // Unlike window_titled, this matches part of a title and goes on past a match that is not
    // viewable, because a hidden window can keep its title.
    for (unsigned int i = 0; i < count && !shown; ++i) {
      char* name = nullptr;
      if (XFetchName(display, children[i], &name) && name) {
        XWindowAttributes attributes{};
        if (std::string(name).find(title) != std::string::npos &&
            XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
          shown = true;
        }
        XFree(name);
      }
    }
    if (children) XFree(children);
  }
  XCloseDisplay(display);
  return shown;
}

std::vector<std::uint32_t> screen_pixels(int x, int y, int width, int height) {
  std::vector<std::uint32_t> pixels;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return pixels;
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image) {
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < width; ++column) {
        // The mask drops whatever lies above the colour, so 0xff102030 becomes 0x102030. The pixel
        // at (column, row) lands at row * width + column: with width 4, column 1 of row 2 is entry
        // 9.
        pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, column, row)) & 0xffffffu);
      }
    }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return pixels;
}

}  // namespace tovu::testing
