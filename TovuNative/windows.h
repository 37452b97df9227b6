// What the bridge's own windows need from the toolkit: GTK 3 on the main
// thread when a display is there, text measured with Pango (also without
// one), the work area under the pointer, the CLIPBOARD selection and the
// desktop's reduce-motion setting. Every window is drawn by the toolkit
// side from the state of its controller (code_alerts.h, caption_hud.h).
//
//   if (tovu::native::windows_available()) window = tovu::native::make_code_panel(view);
#ifndef TOVU_NATIVE_WINDOWS_H_
#define TOVU_NATIVE_WINDOWS_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovu::native {

// A rectangle in screen pixels, y downwards.
struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool contains(double px, double py) const { return px >= x && px < x + width && py >= y && py < y + height; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct TextSize {
  double width = 0;
  double height = 0;
};

// A font of the system's families, its size in pixels.
struct Font {
  double size = 13;
  int weight = 400;  // 500 medium, 600 semibold
  bool monospace = false;
  double letter_spacing = 0;  // pixels between characters
};

// The laid-out size of `text`; with a wrap width it wraps at words, and a
// positive line limit cuts it there. Main thread; no display needed.
TextSize measure_text(std::string_view text, const Font& font, double wrap_width = -1, int max_lines = 0);

// GTK is initialised on the main thread (once) when a display is there.
bool windows_available();
// The work area of the monitor under the pointer; none without a display.
std::optional<Rect> work_area_under_pointer();
// The pointer's position on screen; none without a display.
std::optional<std::pair<double, double>> pointer_position();
// The desktop asks for less motion (GSettings, off without the schema).
bool reduce_motion();
// Puts the text on the CLIPBOARD selection; false when that fails.
bool set_clipboard_text(const std::string& text);

// One of the bridge's windows: placed, shown, hidden and redrawn by its
// controller, drawn from the controller's state.
class Window {
 public:
  virtual ~Window() = default;
  virtual void place(const Rect& frame) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void redraw() = 0;
  virtual void set_opacity(double alpha) = 0;
  // May take the keyboard focus (the caption, while choosing a time).
  virtual void set_focusable(bool focusable) = 0;
};

class CodeAlertView;
class CaptionView;
std::unique_ptr<Window> make_code_panel(CodeAlertView& view);
// The caption panel draws whichever view `current` answers (none: nothing).
std::unique_ptr<Window> make_caption_panel(std::function<CaptionView*()> current);
// Draws the caption into an image of its size, as its window draws it.
void paint_caption_offscreen(const CaptionView& view);

// Premultiplied ARGB pixels, row by row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
};
// The code panel as its window draws it (no display needed).
Picture paint_code_panel_offscreen(const CodeAlertView& view);

}  // namespace tovu::native

#endif  // TOVU_NATIVE_WINDOWS_H_
