// The toolkit side of the bridge's own windows: GTK 3, Cairo and Pango.
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "TovuNative/caption_hud.h"
#include "TovuNative/code_alerts.h"
#include "TovuNative/main_queue.h"
#include "TovuNative/monitor.h"
#include "TovuNative/windows.h"

namespace tovu::native {

namespace {

// Channels run from 0 to 1 and are not premultiplied; a colour given with three values is opaque.
struct Rgba {
  double r, g, b, a = 1;
};

// Code panel colours.
constexpr Rgba kCodeBackground{0.14, 0.135, 0.16};
constexpr Rgba kCodeBorder{0.35, 0.32, 0.40};
constexpr Rgba kPrimaryText{0.94, 0.92, 0.97};
constexpr Rgba kSecondaryText{0.73, 0.70, 0.79};
constexpr Rgba kAccent{0.82, 0.68, 0.97};
constexpr Rgba kOnAccent{0.13, 0.08, 0.19};
constexpr Rgba kSuccess{0.49, 0.89, 0.64};
constexpr Rgba kFailure{1.0, 0.61, 0.63};
// Caption colours.
constexpr Rgba kCaptionTint{0.075, 0.075, 0.095, 0.66};
constexpr Rgba kBodyText{0.95, 0.94, 0.98};
constexpr Rgba kNoticeText{0.72, 0.69, 0.79};

// `alpha` multiplies the colour's own: the caption tint at 0.5 would be drawn with 0.66 * 0.5 =
// 0.33.
void set_colour(cairo_t* cr, const Rgba& c, double alpha = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha); }

// Adds a closed rounded rectangle to the current path for the caller to fill or stroke. The radius
// is held to half the shorter side so that the arcs cannot overlap: a 20x10 box asked for 9 gets
// 5.
void rounded(cairo_t* cr, const Rect& r, double radius) {
  const double x = r.x, y = r.y, w = r.width, h = r.height;
  radius = std::min({radius, w / 2, h / 2});
  // Without a new sub-path, cairo_arc would first draw a line from the current point to the start
  // of the arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - radius, y + radius, radius, -G_PI / 2, 0);
  cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, G_PI / 2);
  cairo_arc(cr, x + radius, y + h - radius, radius, G_PI / 2, G_PI);
  cairo_arc(cr, x + radius, y + radius, radius, G_PI, 3 * G_PI / 2);
  cairo_close_path(cr);
}

// The caller frees the result. An absolute size is in device units times PANGO_SCALE (1024), so 13
// pixels is stored as 13312 and the screen's resolution does not scale it again.
PangoFontDescription* font_of(const Font& font) {
  PangoFontDescription* description = pango_font_description_from_string(font.monospace ? "Monospace" : "Sans");
  pango_font_description_set_absolute_size(description, font.size * PANGO_SCALE);
  pango_font_description_set_weight(description, static_cast<PangoWeight>(font.weight));
  return description;
}

// Used for both measuring and drawing, so that text wraps and is cut by the same rules in each.
// The caller owns the layout. A wrap width or line limit of zero or less means none.
PangoLayout* layout_of(PangoContext* context, std::string_view text, const Font& font, double wrap_width, int max_lines) {
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  PangoFontDescription* description = font_of(font);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  if (font.letter_spacing != 0) {
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_letter_spacing_new(static_cast<int>(font.letter_spacing * PANGO_SCALE)));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
  }
  if (wrap_width > 0) {
    pango_layout_set_width(layout, static_cast<int>(wrap_width * PANGO_SCALE));
    // Breaks between words, and inside a word just when it does not fit on a line by itself.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  if (max_lines > 0) {
    // A negative height counts lines per paragraph instead of Pango units, and has an effect only
    // while ellipsizing is on, so the two calls belong together.
    pango_layout_set_height(layout, -max_lines);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  }
  return layout;
}

// A Pango context that needs no display (measurement only).
PangoContext* measuring_context() {
  // One context made on first use and shared by later measurements; the default font options stand
  // in for those a screen would give.
  static PangoContext* context = [] {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* made = pango_font_map_create_context(map);
    cairo_font_options_t* options = cairo_font_options_create();
    pango_cairo_context_set_font_options(made, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(made, 96);
    return made;
  }();  // kept for the life of the process
  return context;
}

// Draws from the top left of `at`, wrapped to its width and clipped to it. Text limited to one
// line loses its middle when too long, text limited to more lines loses its end, and a limit of 0
// leaves the cutting to the clip.
void draw_text(cairo_t* cr, std::string_view text, const Font& font, const Rect& at, const Rgba& colour,
               bool centred = false, int max_lines = 1, PangoAttrList* extra = nullptr) {
  PangoLayout* layout = layout_of(pango_cairo_create_context(cr), text, font, at.width, max_lines);
  if (centred) pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  if (max_lines == 1) pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_MIDDLE);
  // This replaces the whole attribute list, including the letter spacing layout_of may have set,
  // so `extra` should go with a font without spacing, as the caption's body does.
  if (extra != nullptr) pango_layout_set_attributes(layout, extra);
  set_colour(cr, colour);
  cairo_save(cr);
  cairo_rectangle(cr, at.x, at.y, at.width, at.height);
  cairo_clip(cr);
  cairo_move_to(cr, at.x, at.y);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  // The path is not part of the saved state: the text's start point would
  // otherwise join the next shape (a stray line from here to an arc).
  cairo_new_path(cr);
  // pango_cairo_create_context gave us one reference and the layout holds another. Ours is dropped
  // first, while the layout can still name the context; freeing the layout then releases the last
  // one.
  g_object_unref(pango_layout_get_context(layout));
  g_object_unref(layout);
}

// A window of ours: undecorated, above the others, on every workspace, out
// of the taskbar and pager, never focused unless allowed.
class OwnWindow : public Window {
 public:
  // The draw and click handlers carry `this`, so the object must outlive the widget, which the
  // destructor sees to. The window is created hidden; place and show bring it up.
  OwnWindow(GdkWindowTypeHint hint, bool translucent) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(window_);
    gtk_window_set_decorated(window, FALSE);
    gtk_window_set_keep_above(window, TRUE);
    gtk_window_stick(window);
    gtk_window_set_skip_taskbar_hint(window, TRUE);
    gtk_window_set_skip_pager_hint(window, TRUE);
    gtk_window_set_accept_focus(window, FALSE);
    gtk_window_set_focus_on_map(window, FALSE);
    gtk_window_set_type_hint(window, hint);
    gtk_window_set_resizable(window, FALSE);
    // Leaves the background to the draw handler; GTK would otherwise paint the theme's over the
    // clear parts.
    gtk_widget_set_app_paintable(window_, TRUE);
    if (translucent) {
      GdkScreen* screen = gtk_widget_get_screen(window_);
      // The visual has to be set before the window is realised. Without an RGBA visual the default
      // one stays, and the window has no see-through parts.
      if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(window_, visual);
    }
    gtk_widget_add_events(window_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                       GDK_LEAVE_NOTIFY_MASK | GDK_FOCUS_CHANGE_MASK);
    g_signal_connect(window_, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer self) -> gboolean {
                       static_cast<OwnWindow*>(self)->draw(cr);
                       // TRUE ends the signal here, so GTK's default drawing does not run after
                       // ours.
                       return TRUE;
                     }),
                     this);
    g_signal_connect(window_, "button-release-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventButton* event, gpointer self) -> gboolean {
                       // Acts on the release of the primary button, with the position relative to
                       // the window, which is also what the layouts use.
                       if (event->button == 1) static_cast<OwnWindow*>(self)->clicked(event->x, event->y);
                       return TRUE;
                     }),
                     this);
    g_signal_connect(window_, "focus-in-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
                       report_client_active(true);
                       // FALSE lets GTK's own focus handling run as well; here and below the focus
                       // change is just passed on.
                       return FALSE;
                     }),
                     nullptr);
    g_signal_connect(window_, "focus-out-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
                       report_client_active(false);
                       return FALSE;
                     }),
                     nullptr);
  }
  // GTK keeps its own reference to a toplevel window, so dropping the C++ object alone would leave
  // it on screen.
  ~OwnWindow() override { gtk_widget_destroy(window_); }

  void place(const Rect& frame) override {
    // A window that is not resizable takes its size from the size request, so the resize by itself
    // would not be enough. Fractions are cut off: a width of 320.7 becomes 320.
    gtk_widget_set_size_request(window_, static_cast<int>(frame.width), static_cast<int>(frame.height));
    gtk_window_resize(GTK_WINDOW(window_), static_cast<int>(frame.width), static_cast<int>(frame.height));
    gtk_window_move(GTK_WINDOW(window_), static_cast<int>(frame.x), static_cast<int>(frame.y));
  }
  void show() override { gtk_widget_show(window_); }
  void hide() override { gtk_widget_hide(window_); }
  void redraw() override { gtk_widget_queue_draw(window_); }
  void set_opacity(double alpha) override { gtk_widget_set_opacity(window_, alpha); }
  void set_focusable(bool focusable) override {
    gtk_window_set_accept_focus(GTK_WINDOW(window_), focusable ? TRUE : FALSE);
    // Accepting focus does not fetch it, so a window already on screen is presented to receive the
    // keyboard. A hidden one is left hidden, and turning focus off does not take it away from a
    // window that has it.
    if (focusable && gtk_widget_get_visible(window_)) gtk_window_present(GTK_WINDOW(window_));
  }

 protected:
  // Called from the "draw" signal; the context belongs to GTK and is valid during the call only.
  virtual void draw(cairo_t* cr) = 0;
  virtual void clicked(double x, double y) = 0;
  GtkWidget* window_ = nullptr;
};

// The package's "code-alert-mark" picture (Contents/Resources beside the
// program's Contents/MacOS); none when it is missing or unreadable.
cairo_surface_t* logo() {
  // The result is kept even when it is null, so a picture that could not be read is not looked for
  // again at each drawing. Callers must not destroy the surface.
  static cairo_surface_t* mark = [] () -> cairo_surface_t* {
    gchar* program = g_file_read_link("/proc/self/exe", nullptr);
    if (program == nullptr) return nullptr;
    gchar* folder = g_path_get_dirname(program);
    gchar* path = g_build_filename(folder, "..", "Resources", "code-alert-mark.png", nullptr);
    cairo_surface_t* image = cairo_image_surface_create_from_png(path);
    g_free(path);
    g_free(folder);
    g_free(program);
    // Cairo answers a failed read with a surface in an error state, not with null, and that
    // surface has to be destroyed too.
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(image);
      return nullptr;
    }
    return image;
  }();  // kept for the life of the process
  return mark;
}

// The panel's corner radius, as drawn.
constexpr double kCodeCorner = 12;

class CodePanel final : public OwnWindow {
 public:
  // The view is held by reference and must outlive the panel.
  explicit CodePanel(CodeAlertView& view) : OwnWindow(GDK_WINDOW_TYPE_HINT_NOTIFICATION, true), view_(view) {
    gtk_window_set_title(GTK_WINDOW(window_), "TOVU verification code");
  }

  void place(const Rect& frame) override {
    OwnWindow::place(frame);
    shape(static_cast<int>(frame.width), static_cast<int>(frame.height));
  }

 protected:
  void draw(cairo_t* cr) override { paint(cr, view_, !gdk_screen_is_composited(gtk_widget_get_screen(window_))); }
  void clicked(double x, double y) override {
    // The layout is asked for again at each click, so the areas tested are those of the view's
    // present state. The copy button redraws because the copy can change the status shown.
    const CodeAlertView::Layout l = view_.layout();
    if (l.close.contains(x, y)) {
      view_.close_clicked();
    } else if (l.copy.contains(x, y)) {
      view_.copy_clicked();
      redraw();
    }
  }

 public:
  // `shaped`: the window is cut to the panel (see `shape`), so what lies
  // outside the rounded edge is the border's colour rather than clear, and
  // the edge's smoothed pixels blend into the border instead of into black.
  static void paint(cairo_t* cr, const CodeAlertView& view, bool shaped = false) {
    // SOURCE replaces the old pixels together with their alpha; under OVER, painting a clear
    // colour would change nothing and the previous drawing would remain.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (shaped) {
      set_colour(cr, kCodeBorder);
    } else {
      cairo_set_source_rgba(cr, 0, 0, 0, 0);
    }
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    const double w = view.width();
    const double h = view.preferred_height();
    // The half-pixel inset centres the 1-pixel border on pixel middles: the left edge at 0.5
    // covers exactly 0 to 1. On whole coordinates it would smear over two pixels.
    rounded(cr, {0.5, 0.5, w - 1, h - 1}, kCodeCorner);
    set_colour(cr, kCodeBackground);
    cairo_fill_preserve(cr);
    set_colour(cr, kCodeBorder);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    const CodeAlertView::Layout l = view.layout();
    if (cairo_surface_t* mark = logo()) {
      // The smaller ratio fits the whole picture into its box without distortion: a 96x48 picture
      // in a 24x24 box is scaled by min(0.25, 0.5) = 0.25 and drawn 24x12 at the top left.
      const double scale = std::min(l.logo.width / cairo_image_surface_get_width(mark),
                                    l.logo.height / cairo_image_surface_get_height(mark));
      cairo_save(cr);
      cairo_translate(cr, l.logo.x, l.logo.y);
      cairo_scale(cr, scale, scale);
      cairo_set_source_surface(cr, mark, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
    }
    draw_text(cr, view.source_text(), Font{13, 500}, l.source, kPrimaryText);
    draw_cross(cr, l.close, kSecondaryText);
    draw_text(cr, view.purpose_text(), Font{14, 500}, l.purpose, kSecondaryText, true, 2);
    // With no line limit the code is never shortened with dots. Text wider than its rectangle
    // would wrap, so 8 pixels are added as room.
    draw_text(cr, view.model().code, Font{l.code_size, 500, true, 2}, {l.code.x, l.code.y, l.code.width + 8, l.code.height},
              kAccent, false, 0);
    rounded(cr, l.copy, 9);
    set_colour(cr, kAccent);
    cairo_fill(cr);
    draw_text(cr, view.copy_title(), Font{13, 500}, {l.copy.x, l.copy.y + 7, l.copy.width, 20}, kOnAccent, true);
    if (!view.model().status.empty()) {
      const bool ok = view.model().copied;
      cairo_new_path(cr);
      // Centre line radius 7.5 and width 1.5 give an outer radius of 8.25, so the ring stays
      // inside an 18-pixel square around its centre.
      cairo_arc(cr, l.status_icon.x + 9, l.status_icon.y + 9, 7.5, 0, 2 * G_PI);
      set_colour(cr, ok ? kSuccess : kFailure);
      cairo_set_line_width(cr, 1.5);
      cairo_stroke(cr);
      draw_text(cr, view.model().status, Font{13, 400}, l.status, ok ? kSecondaryText : kFailure);
    }
    if (view.count_visible()) draw_text(cr, view.count_text(), Font{11, 400}, l.count, kSecondaryText, true);
  }

  // Two strokes of 9 by 9 pixels about the centre of `r`, whatever its size. The round line cap
  // stays set on the context afterwards, so the caption's ring, drawn next, has round ends too.
  static void draw_cross(cairo_t* cr, const Rect& r, const Rgba& colour) {
    const double mx = r.x + r.width / 2, my = r.y + r.height / 2;
    set_colour(cr, colour);
    cairo_set_line_width(cr, 1.8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, mx - 4.5, my - 4.5);
    cairo_line_to(cr, mx + 4.5, my + 4.5);
    cairo_move_to(cr, mx - 4.5, my + 4.5);
    cairo_line_to(cr, mx + 4.5, my - 4.5);
    cairo_stroke(cr);
  }

 private:
  // Without a compositor the see-through corners would show black: the
  // window itself is cut to the rounded panel then (the X shape), and
  // given its whole rectangle back when a compositor blends them.
  void shape(int width, int height) {
    if (gdk_screen_is_composited(gtk_widget_get_screen(window_))) {
      gtk_widget_shape_combine_region(window_, nullptr);
      return;
    }
    // A window shape knows just inside and outside, so the mask has one bit per pixel and is drawn
    // without smoothing. The image starts clear, which leaves the corners outside the region.
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A1, width, height);
    cairo_t* cr = cairo_create(mask);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    rounded(cr, {0, 0, static_cast<double>(width), static_cast<double>(height)}, kCodeCorner);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_region_t* region = gdk_cairo_region_create_from_surface(mask);
    gtk_widget_shape_combine_region(window_, region);
    cairo_region_destroy(region);
    cairo_surface_destroy(mask);
  }

  CodeAlertView& view_;
};

class CaptionPanel final : public OwnWindow {
 public:
  explicit CaptionPanel(std::function<CaptionView*()> current)
      : OwnWindow(GDK_WINDOW_TYPE_HINT_UTILITY, true), current_(std::move(current)) {
    gtk_window_set_title(GTK_WINDOW(window_), "TOVU caption");
  }

  // Static and free of any window, so the offscreen drawing runs the same code as the panel.
  static void paint(cairo_t* cr, const CaptionView& view) {
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    const double w = view.width(), h = view.height();
    rounded(cr, {0, 0, w, h}, 14);
    set_colour(cr, kCaptionTint);
    cairo_fill(cr);
    const CaptionView::Layout l = view.layout();
    draw_text(cr, view.source_text(), Font{12, 600}, l.source, kAccent);
    if (!view.notice_text().empty()) draw_text(cr, view.notice_text(), Font{11, 400}, l.notice, kNoticeText);
    // The body: each character's colour carries its reveal.
    PangoAttrList* attributes = pango_attr_list_new();
    const auto& glyphs = view.glyphs();
    const auto& alpha = view.glyph_alpha();
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      // Pango's alpha has 16 bits, so a reveal of 0.5 becomes 32768. The view must give one alpha
      // for each glyph, within 0 to 1, and glyph starts and lengths in bytes of the UTF-8 text,
      // because Pango's indices count bytes.
      PangoAttribute* a = pango_attr_foreground_alpha_new(static_cast<guint16>(std::lround(alpha[i] * 65535)));
      a->start_index = static_cast<guint>(glyphs[i].start);
      a->end_index = static_cast<guint>(glyphs[i].start + glyphs[i].length);
      // The list takes ownership of the attribute, so it is not freed here; only the list itself
      // is released after drawing.
      pango_attr_list_insert(attributes, a);
    }
    // The text wraps at the card's width less 34 pixels, and lines below the scroll area's height
    // are clipped.
    const Rect body{l.scroll.x, l.scroll.y, w - 34, l.scroll.height};
    draw_text(cr, view.payload().text, Font{15, 500}, body, kBodyText, false, 0, attributes);
    pango_attr_list_unref(attributes);
    // The close button and its ring.
    cairo_arc(cr, l.close.x + 14, l.close.y + 14, 11, 0, 2 * G_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
    cairo_fill(cr);
    CodePanel::draw_cross(cr, l.close, {1, 1, 1});
    if (view.ring() > 0) {
      cairo_new_path(cr);
      // Runs clockwise from the top, as y points down: a ring of 0.25 goes from -90 to 0 degrees
      // and ends at the right. The new path keeps a line from being drawn to its start.
      cairo_arc(cr, l.close.x + 14, l.close.y + 14, 11.5, -G_PI / 2, -G_PI / 2 + 2 * G_PI * view.ring());
      set_colour(cr, kAccent);
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    }
    const auto& t = view.titles();
    auto button = [&](const Rect& r, const std::string& title) {
      rounded(cr, r, 7);
      cairo_set_source_rgba(cr, 1, 1, 1, 0.14);
      cairo_fill(cr);
      draw_text(cr, title, Font{12, 400}, {r.x, r.y + 5, r.width, 18}, kBodyText, true);
    };
    if (view.editing()) {
      // The view's choice is used as an index without a check, so it must name an entry of the
      // titles' choices.
      button(l.choices, t.choices[static_cast<std::size_t>(view.choice())] + " ▾");
      button(l.cancel, t.cancel);
      button(l.confirm, t.confirm);
    } else {
      button(l.later, t.later);
      button(l.skip, t.skip);
      button(l.handled, t.handled);
    }
  }

 protected:
  void draw(cairo_t* cr) override {
    // The view is asked for at each drawing and not kept, because the caption shown can change or
    // go away between two of them.
    if (CaptionView* view = current_()) paint(cr, *view);
  }
  void clicked(double x, double y) override {
    CaptionView* view = current_();
    if (view == nullptr) return;
    // The view names the control under the point, or answers an empty string between controls.
    // "choices" is handled here because the menu needs the toolkit; other names go to the view
    // with the time of the click.
    const std::string control = view->hit(x, y);
    if (control.empty()) return;
    if (control == "choices") {
      popup_choices(*view, view->layout().choices);
      return;
    }
    // g_get_real_time counts microseconds since the Unix epoch; the view is given milliseconds.
    const std::int64_t now_ms = g_get_real_time() / 1000;
    view->click(control, now_ms);
    redraw();
  }

 private:
  // The reminder choices as a menu under their button.
  void popup_choices(CaptionView& view, const Rect& at) {
    GtkWidget* menu = gtk_menu_new();
    const auto& choices = view.titles().choices;
    for (std::size_t i = 0; i < choices.size(); ++i) {
      GtkWidget* item = gtk_menu_item_new_with_label(choices[i].c_str());
      // The entry's index travels on the menu item itself, so one handler serves all entries.
      g_object_set_data(G_OBJECT(item), "tovu-choice", GINT_TO_POINTER(static_cast<int>(i)));
      g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* item, gpointer self) {
                         auto* panel = static_cast<CaptionPanel*>(self);
                         // The current view is asked for again, not captured from the opening
                         // click: the caption may have changed while the menu was open.
                         if (CaptionView* shown = panel->current_()) {
                           shown->select_choice(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "tovu-choice")));
                         }
                         panel->redraw();
                       }),
                       this);
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    gtk_widget_show_all(menu);
    g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkMenuShell* shell, gpointer) {
                       // GTK closes the menu before it activates the chosen item, so destroying
                       // the menu right here would lose the choice. The idle callback runs once,
                       // after the event has been dealt with.
                       g_idle_add(+[](gpointer widget) -> gboolean {
                         gtk_widget_destroy(GTK_WIDGET(widget));
                         return G_SOURCE_REMOVE;
                       }, shell);
                     }),
                     nullptr);
    GdkRectangle rect{static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(at.width), static_cast<int>(at.height)};
    // Puts the menu's top left corner at the button's bottom left; the rectangle is in the
    // window's coordinates.
    gtk_menu_popup_at_rect(GTK_MENU(menu), gtk_widget_get_window(window_), &rect, GDK_GRAVITY_SOUTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, nullptr);
  }

  std::function<CaptionView*()> current_;
};

}  // namespace

TextSize measure_text(std::string_view text, const Font& font, double wrap_width, int max_lines) {
  PangoLayout* layout = layout_of(measuring_context(), text, font, wrap_width, max_lines);
  PangoRectangle logical{};
  // The logical extents include line height and spacing, not just the inked pixels, which suits
  // stacking text. Pango units are divided by 1024, so 13312 becomes 13; the result can be
  // fractional and is not rounded up.
  pango_layout_get_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  return {static_cast<double>(logical.width) / PANGO_SCALE, static_cast<double>(logical.height) / PANGO_SCALE};
}

bool windows_available() {
  // Comes before the static below, so a call from another thread gets false without starting GTK
  // there or fixing the answer for later calls on the main thread.
  if (!on_main_thread()) return false;
  static const bool available = [] {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return false;
    // Has an effect only before GTK is initialised, so it must stay ahead of gtk_init_check.
    gdk_set_allowed_backends("x11");
    if (gtk_init_check(nullptr, nullptr) == FALSE) return false;
    // A change of the screens places the code panel again.
    if (GdkScreen* screen = gdk_screen_get_default()) {
      for (const char* change : {"monitors-changed", "size-changed"}) {
        g_signal_connect(screen, change, G_CALLBACK(+[](GdkScreen*, gpointer) { code_alerts().reposition(); }), nullptr);
      }
    }
    return true;
  }();
  return available;
}

std::optional<std::pair<double, double>> pointer_position() {
  if (!windows_available()) return std::nullopt;
  // A display may have no seat, and a seat no pointer; either case gives no position.
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display != nullptr ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr) return std::nullopt;
  gint x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  return std::pair<double, double>{x, y};
}

std::optional<Rect> work_area_under_pointer() {
  if (!windows_available()) return std::nullopt;
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return std::nullopt;
  GdkMonitor* monitor = nullptr;
  // Falls back in steps: the pointer's monitor, then the primary one, which a desktop need not
  // have named, then the first in the list.
  if (auto pointer = pointer_position()) {
    monitor = gdk_display_get_monitor_at_point(display, static_cast<int>(pointer->first), static_cast<int>(pointer->second));
  }
  if (monitor == nullptr) monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return std::nullopt;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return Rect{static_cast<double>(area.x), static_cast<double>(area.y), static_cast<double>(area.width),
              static_cast<double>(area.height)};
}

bool reduce_motion() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) return false;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
  if (schema == nullptr) return false;
  // g_settings_new ends the program when the schema is not installed, and so does reading a key it
  // lacks. Both are therefore looked up first, and the settings object is made only once they are
  // known to exist.
  const bool has_key = g_settings_schema_has_key(schema, "enable-animations");
  g_settings_schema_unref(schema);
  if (!has_key) return false;
  static GSettings* settings = g_settings_new("org.gnome.desktop.interface");  // kept for the process
  return g_settings_get_boolean(settings, "enable-animations") == FALSE;
}

bool set_clipboard_text(const std::string& text) {
  if (!windows_available()) return false;
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (clipboard == nullptr) return false;
  gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
  // Asks the desktop's clipboard manager to keep the text, since an X11 selection otherwise goes
  // with the program that owns it.
  gtk_clipboard_store(clipboard);
  return true;
}

std::unique_ptr<Window> make_code_panel(CodeAlertView& view) { return std::make_unique<CodePanel>(view); }

std::unique_ptr<Window> make_caption_panel(std::function<CaptionView*()> current) {
  return std::make_unique<CaptionPanel>(std::move(current));
}

// Paints with `shaped` left false, so the corners outside the panel stay clear. Fractions of the
// view's size are cut off.
Picture paint_code_panel_offscreen(const CodeAlertView& view) {
  Picture picture{static_cast<int>(view.width()), static_cast<int>(view.preferred_height()), {}};
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height);
  cairo_t* cr = cairo_create(surface);
  CodePanel::paint(cr, view);
  cairo_destroy(cr);
  // Drawing still pending in Cairo must reach the memory before the pixels are read directly.
  cairo_surface_flush(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  picture.argb.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    // Rows start `stride` bytes apart, which Cairo may pad beyond width * 4, so they are copied
    // one by one into the packed picture.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    std::copy(row, row + picture.width, picture.argb.begin() + static_cast<std::ptrdiff_t>(y) * picture.width);
  }
  cairo_surface_destroy(surface);
  return picture;
}

// One caption drawn once into an image the size of the card (the
// benchmark's measure of a tick's drawing).
void paint_caption_offscreen(const CaptionView& view) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(view.width()),
                                                        static_cast<int>(view.height()));
  cairo_t* cr = cairo_create(surface);
  CaptionPanel::paint(cr, view);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace tovu::native

#if defined(__SANITIZE_ADDRESS__)
// fontconfig and the toolkit keep their caches (font patterns, type
// classes) for the life of the process without a reference the leak
// checker can follow; they are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer calls this function by its fixed name; each line hides leaks whose allocation
  // stack passes through the library named.
  return "leak:libfontconfig.so\nleak:libgtk-3.so\nleak:libgdk-3.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n";
}
#endif
