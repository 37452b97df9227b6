/*
 * Runs the GUI as one GTK window whose web view loads embedded assets through the page's own URI
 * scheme. GTK and the web view are used on the main thread; commands run as coroutines on the
 * runtime and hand their results back through post_main. App is the state both sides share: it
 * lives on run()'s stack, and its address goes to the signal handlers, the shell and the desktop
 * object. run() sets the runtime, data directory and shell, on_startup the rest; after the loop
 * the quit step, the client and the runtime end in that order.
 */
#include "desktop/gtk/window.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/commands/commands.h"
#include "app/gui_client/gui_client.h"
#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/log.h"
#include "base/runtime/runtime.h"
#include "control/shared_client.h"
#include "desktop/assets.h"
#include "desktop/dock.h"
#include "desktop/page.h"
#include "desktop/quit.h"
#include "desktop/shell.h"
#include "platform/native/language.h"
#include "platform/native/links.h"
#include "TovuNative/bridge.h"
#include "TovuNative/main_queue.h"
#include "TovuNative/script_chooser.h"

namespace tovu::desktop {

namespace {

using app::gui_client::GuiClient;
using app::gui_client::WindowState;

constexpr int kWidth = 1100;
constexpr int kHeight = 760;
constexpr int kMinWidth = 1000;
constexpr int kMinHeight = 680;
constexpr std::string_view kQuitAction = "quit-tovu";
// Served in place of index.html when no such asset is registered, so that the window is not left
// with a load error.
constexpr std::string_view kMissingPage = "<!doctype html><meta charset=utf-8><title>TOVU</title>"
                                          "<p>The TOVU page is not part of this build.</p>";

struct App;

// The shell as the client and the quit task see it: calls from any thread
// go to the main thread; the window state is the last one the main thread saw.
class GtkShell : public app::gui_client::Shell {
 public:
  explicit GtkShell(App* app) : app_(app) {}
  void emit(std::string_view event, json::Value payload) override;
  std::optional<WindowState> window_state() override {
    // The main thread writes the state while other threads ask for it; the caller gets a copy, so
    // nothing is shared after the lock is released.
    std::lock_guard lock(mutex_);
    return state_;
  }
  void show_and_focus() override;
  void request_exit(int code) override;
  void record(WindowState state) {
    std::lock_guard lock(mutex_);
    state_ = state;
  }

 private:
  // Not owned: App holds this shell, and the pointer only leads back to it.
  App* app_;
  std::mutex mutex_;
  WindowState state_{.visible = true, .focused = false, .minimized = false};
};

// The local work of the page's commands: folders and links by xdg-open,
// the script chooser of the native bridge, the paste into the web view,
// and the Dock preference.
class GtkDesktop : public app::commands::Desktop {
 public:
  explicit GtkDesktop(App* app) : app_(app) {}
  Result<void> open_folder(const std::filesystem::path& path) override { return app::commands::open_folder(path); }
  Result<void> open_link(std::string_view url) override { return platform::native::open_external_link(url); }
  boost::asio::awaitable<Result<json::Value>> choose_script() override;
  boost::asio::awaitable<Result<void>> paste() override;
  void set_dock_preference(bool show_in_dock) override;

 private:
  App* app_;
};

// window and view are null until build_window, client, dock, quit and desktop until later in
// on_startup. Code that can run before that, or in a process where startup never happens, has to
// test them. Members are destroyed in reverse order, so the runtime goes after the client.
struct App {
  GtkApplication* application = nullptr;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  std::unique_ptr<runtime::Runtime> runtime;
  std::filesystem::path data_dir;
  std::shared_ptr<GuiClient> client;
  std::shared_ptr<GtkShell> shell;
  std::shared_ptr<DockState> dock;
  std::shared_ptr<Quit> quit;
  std::shared_ptr<GtkDesktop> desktop;
  // Set by request_exit; run() returns it unless the main loop itself reports a failure.
  int status = 0;
};

// ---- window ----

WindowState read_window(const App& app) {
  WindowState state;
  state.visible = gtk_widget_get_visible(GTK_WIDGET(app.window));
  state.focused = gtk_window_is_active(app.window);
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(app.window));
  // A widget has no GdkWindow until it is realized; such a window counts as minimized.
  state.minimized = surface == nullptr || (gdk_window_get_state(surface) & GDK_WINDOW_STATE_ICONIFIED) != 0;
  return state;
}

// The client is taken by value: the coroutine's frame then keeps it alive for as long as the call
// is pending.
boost::asio::awaitable<void> beat_once(std::shared_ptr<GuiClient> client) {
  auto sent = co_await client->heartbeat();
  (void)sent;  // the heartbeat loop tries again
}

void observe(App& app, WindowState state) {
  // Recorded before the client is looked at, so window_state() is current even while there is no
  // client.
  app.shell->record(state);
  // The client is still null when build_window first shows the window. Later its answer decides
  // whether this change is worth a heartbeat ahead of the regular ones.
  if (app.client && app.client->observe_window(state, app.shell.get())) {
    app.runtime->spawn(beat_once(app.client), "window-heartbeat");
  }
}

void show_window(App& app) {
  native::assert_main_thread();
  gtk_widget_show(GTK_WIDGET(app.window));
  gtk_window_present(app.window);
}

// Closing the window leaves the application running. Returning TRUE keeps GTK from destroying the
// window, which App goes on pointing to.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  App& app = *static_cast<App*>(data);
  gtk_widget_hide(GTK_WIDGET(app.window));
  // Cleared before the call below, which reads it: with show_in_dock set the icon stays, otherwise
  // it is hidden and looked at again after 1.1 s.
  app.dock->window_open.store(false);
  apply_dock_visibility(app.dock, *app.runtime);
  WindowState state = read_window(app);
  // Set by hand, so the report does not depend on whether the toolkit has already taken note of
  // the lost focus.
  state.visible = false;
  state.focused = false;
  observe(app, state);
  return TRUE;  // the window is only ever hidden
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  App& app = *static_cast<App*>(data);
  // show_window does not set window_open, so a window brought back by show_and_focus gets its flag
  // here. The exchange lets only the first focus after a close apply it; switching between windows
  // later changes nothing.
  if (gtk_widget_get_visible(GTK_WIDGET(app.window)) && !app.dock->window_open.exchange(true)) {
    apply_dock_visibility(app.dock, *app.runtime);
  }
  observe(app, read_window(app));
  return FALSE;
}

// Serves focus loss, state changes, moves and resizes alike, by reading the whole state again.
// FALSE lets GTK's own handling go on.
gboolean on_window_event(GtkWidget*, GdkEvent*, gpointer data) {
  App& app = *static_cast<App*>(data);
  observe(app, read_window(app));
  return FALSE;
}

// "show" and "hide" carry no event and want no result, hence a handler of its own.
void on_shown_or_hidden(GtkWidget*, gpointer data) {
  App& app = *static_cast<App*>(data);
  observe(app, read_window(app));
}

// ---- page ----

void answer(WebKitURISchemeRequest* request, std::string body, const std::string& mime_type) {
  // Copies the body, so the stream stays valid after this function returns and the string is gone.
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  webkit_uri_scheme_response_set_content_type(response, mime_type.c_str());
  // The response takes ownership of the headers, so they are not released below as the other
  // objects are.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // The policy travels with each answer, the substitute page included.
  soup_message_headers_append(headers, "Content-Security-Policy", std::string(content_security_policy()).c_str());
  soup_message_headers_append(headers, "Content-Type", mime_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void refuse(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void on_page_request(WebKitURISchemeRequest* request, gpointer) {
  native::assert_main_thread();
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  if (!is_page_uri(uri)) return refuse(request);
  std::string key = webkit_uri_scheme_request_get_path(request);
  // "/assets/app.js" becomes "assets/app.js", and "/" becomes empty and then "index.html".
  if (!key.empty() && key.front() == '/') key.erase(0, 1);
  if (key.empty()) key = "index.html";
  const EmbeddedAsset* asset = find_asset(key);
  if (!asset) {
    // Only the entry page has a substitute; any other unknown key is answered as not found.
    if (key == "index.html") return answer(request, std::string(kMissingPage), "text/html; charset=utf-8");
    return refuse(request);
  }
  std::string body = decode_asset(*asset);
  // decode_asset returns an empty text both for a failure and for an empty file; the recorded size
  // tells them apart.
  if (body.empty() && asset->decoded_size != 0) return refuse(request);
  answer(request, std::move(body), std::string(asset->mime_type));
}

// Navigation stays on the page; nothing opens a window.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    WebKitURIRequest* target = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(target);
    // A missing address is refused like a foreign one.
    if (!uri || !is_page_uri(uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  // FALSE leaves the decision to WebKit's default: navigation within the page and the responses to
  // it go ahead.
  return FALSE;
}

// Only the page itself may read the clipboard; nothing else is granted.
gboolean on_permission(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  // The address of the view's main page; it is null before anything was loaded.
  const char* uri = webkit_web_view_get_uri(view);
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request) && uri && is_page_uri(uri)) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

// Owns one reference to the reply and one to the script context. It is copied freely between
// closures without counting, so each pending reply has to reach send_reply exactly once, which
// gives both back.
struct PendingReply {
  App* app;
  WebKitScriptMessageReply* reply;
  JSCContext* context;
};

// Main thread. A reply for a web view that is gone is dropped.
void send_reply(PendingReply pending, const json::Value& reply) {
  native::assert_main_thread();
  if (pending.app->view != nullptr) {
    const std::string text = json::write_compact(reply);
    // The value is built in the context the message came from, which is why that context is kept
    // with the reply.
    JSCValue* value = jsc_value_new_from_json(pending.context, text.c_str());
    webkit_script_message_reply_return_value(pending.reply, value);
    g_object_unref(value);
  }
  // Released on both paths, also when the view is gone and nothing is sent.
  g_object_unref(pending.context);
  webkit_script_message_reply_unref(pending.reply);
}

boost::asio::awaitable<void> command_task(app::commands::Context context, std::string name, json::Value args,
                                          PendingReply pending) {
  // Runs on the runtime, where the web view may not be touched; only the finished JSON goes back
  // to the main thread.
  auto outcome = co_await run_command(std::move(context), std::move(name), std::move(args));
  json::Value reply = bridge_reply(outcome);
  native::post_main([pending, reply = std::move(reply)] { send_reply(pending, reply); });
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  native::assert_main_thread();
  App& app = *static_cast<App*>(data);
  // The handler returns long before most commands end, so it takes its own references to the reply
  // and its context.
  PendingReply pending{&app, webkit_script_message_reply_ref(reply),
                       JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)))};
  const char* page = webkit_web_view_get_uri(app.view);
  char* text = jsc_value_to_json(message, 0);
  // A message with no JSON form gives a null text; it becomes a failed parse and is refused below
  // like malformed input.
  auto parsed = text ? json::parse(text) : Result<json::Value>(fail("no message"));
  g_free(text);
  const json::Value* name = parsed ? parsed->find("cmd") : nullptr;
  // The sender has to be the page itself and the service client has to exist. A refusal is still
  // sent as a reply, so the page's call does not stay open.
  if (!page || !is_page_uri(page) || !name || !name->as_string() || !app.client) {
    send_reply(pending, bridge_reply(fail("Command refused")));
    return TRUE;
  }
  const json::Value* args = parsed->find("args");
  // A command sent without args runs with an empty object, so it need not tell the two apart.
  const json::Value no_args = json::Value::object();
  // The failure report is answered here, before the handler returns.
  if (*name->as_string() == "report_operation_failure") {
    send_reply(pending, bridge_reply(app::commands::report_failure(args ? *args : no_args)));
    return TRUE;
  }
  app::commands::Context context{.core = app.client, .desktop = app.desktop, .follow_language = [](std::string_view language) {
    // The bridge's strings start out Chinese; they change only with the language.
    if (platform::native::ui_language() != (language == "en" ? "en" : "zh")) platform::native::set_ui_language(language);
  }};
  // Name and arguments are passed by value, because the parsed message ends with this handler
  // while the task runs on.
  app.runtime->spawn(command_task(std::move(context), *name->as_string(), args ? *args : no_args, pending),
                     "page-command");
  // TRUE tells WebKit that the reply is taken care of, here or later.
  return TRUE;
}

// The page reports its theme; the window's own parts (the menu strip) take
// the matching variant of the GTK theme.
void on_theme(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  App& app = *static_cast<App*>(data);
  const char* page = webkit_web_view_get_uri(app.view);
  if (!page || !is_page_uri(page)) return;
  // Converts by JavaScript's truth rules, so a message that is no boolean still gives an answer.
  const gboolean dark = jsc_value_to_boolean(webkit_javascript_result_get_js_value(result));
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
}

gchar** languages_for_page() {
  const std::vector<std::string> tags = preferred_languages([](const char* name) { return std::getenv(name); });
  // One zeroed slot more than there are tags ends the list: two tags take three slots. The caller
  // frees it with g_strfreev.
  gchar** list = g_new0(gchar*, tags.size() + 1);
  for (std::size_t i = 0; i < tags.size(); ++i) list[i] = g_strdup(tags[i].c_str());
  return list;
}

WebKitWebView* make_view(App& app) {
  // Without a compositor the page is drawn in software (below); the
  // renderer that shares GPU buffers with the web process would still set
  // up EGL here, a quarter second before the web process could even start.
  GdkScreen* display_screen = gdk_screen_get_default();
  // Without a default screen the view is treated as not composited.
  const bool composited = display_screen != nullptr && gdk_screen_is_composited(display_screen);
  // Set before any web process can start, since that process inherits the environment. The final
  // FALSE leaves a value the user has set.
  if (!composited) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  WebKitWebContext* context = webkit_web_context_new();
  gchar** languages = languages_for_page();
  webkit_web_context_set_preferred_languages(context, languages);
  g_strfreev(languages);
  const std::string scheme(kPageScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_page_request, &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Treats the scheme like https, so the page may use what WebKit offers only in a secure context.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "tovu", nullptr);
  // The detail after "::" has to equal the registered handler name, or the signal never arrives.
  g_signal_connect(content, "script-message-with-reply-received::tovu", G_CALLBACK(on_message), &app);
  webkit_user_content_manager_register_script_message_handler(content, "tovuTheme");
  g_signal_connect(content, "script-message-received::tovuTheme", G_CALLBACK(on_theme), &app);
  const std::string bridge(bridge_script());
  // Injected at document start, so the bridge exists before any of the page's own scripts run, and
  // into the top frame only, so an embedded frame does not get it.
  WebKitUserScript* script = webkit_user_script_new(bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  // Both properties can be given only at construction; the view then holds its own references, and
  // the two released below are ours.
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  g_object_unref(context);
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
#ifdef TOVU_DEVELOPMENT
  webkit_settings_set_enable_developer_extras(settings, TRUE);
#else
  webkit_settings_set_enable_developer_extras(settings, FALSE);
#endif
  // Without a compositor the X server hands back to the window what a
  // closing caption or code panel uncovered, to be drawn again; the
  // accelerated page leaves that area blank (the window's grey) until it
  // renders anew, the page drawn in software repaints it at once.
  if (!composited) webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &app);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission), &app);
  return view;
}

// ---- shell calls from tasks ----

void GtkShell::emit(std::string_view event, json::Value payload) {
  // Built on the calling thread, so that only a finished string crosses to the main one.
  std::string script = page_event_script(event, payload);
  App* app = app_;
  native::post_main([app, script = std::move(script)] {
    native::assert_main_thread();
    // Tested on the main thread, where the view's "destroy" handler clears it; the event is then
    // dropped.
    if (app->view == nullptr) return;
    webkit_web_view_evaluate_javascript(app->view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  });
}

void GtkShell::show_and_focus() {
  // The closure takes the App pointer instead of this, so it does not need the shell to be alive
  // when it runs.
  App* app = app_;
  native::post_main([app] { show_window(*app); });
}

// The window goes at once on "Quit TOVU"; a quit that fails brings it back
// (quit_task shows it again).
void hide_for_quit(App& app) {
  // Unlike a close by the user this leaves window_open as it is, so the Dock state does not
  // change.
  if (gtk_widget_get_visible(GTK_WIDGET(app.window))) gtk_widget_hide(GTK_WIDGET(app.window));
}

void exit_request(App& app) {
  native::assert_main_thread();
  // Without a Quit, set-up never got that far and the loop may end at once. Otherwise
  // on_exit_request decides: on false the loop keeps running behind the hidden window.
  const bool now = !app.quit || on_exit_request(app.quit);
  hide_for_quit(app);
  if (now) g_application_quit(G_APPLICATION(app.application));
}

void GtkShell::request_exit(int code) {
  App* app = app_;
  native::post_main([app, code] {
    // Set before the request, which may end the loop; run() reads the status after that.
    app->status = code;
    exit_request(*app);
  });
}

// ---- local work of the page's commands ----

// The panel runs on the main loop; its answer comes back through a one-shot
// channel, with no thread waiting for it.
boost::asio::awaitable<Result<json::Value>> GtkDesktop::choose_script() {
  // Two layers of optional: the inner one is empty when no path was chosen, the outer one when no
  // answer was ever sent.
  auto shot = runtime::make_oneshot<std::optional<std::string>>();
  // Shared, because the posted closure and the chooser's callback inside it both hold the one
  // sender.
  auto sender = std::make_shared<runtime::OneShotSender<std::optional<std::string>>>(std::move(shot.sender));
  native::post_main([sender] {
    native::choose_script([sender](std::optional<std::string> path) { sender->send(std::move(path)); });
  });
  std::optional<std::optional<std::string>> chosen = co_await shot.receiver.receive();
  if (!chosen) co_return fail("Native bridge returned no data");
  json::Value answer = json::Value::object();
  // A choice gives {"path": "/a/b.sh"}, none gives {"path": null}; neither is a failure.
  answer["path"] = *chosen ? json::Value(**chosen) : json::Value(nullptr);
  co_return answer;
}

boost::asio::awaitable<Result<void>> GtkDesktop::paste() {
  auto shot = runtime::make_oneshot<bool>();
  auto sender = std::make_shared<runtime::OneShotSender<bool>>(std::move(shot.sender));
  App* app = app_;
  native::post_main([app, sender] {
    native::assert_main_thread();
    if (app->view == nullptr) {
      sender->send(false);
      return;
    }
    GtkWidget* view = GTK_WIDGET(app->view);
    GtkWidget* focus = gtk_window_get_focus(app->window);
    // The paste goes to whatever has the focus, so the window has to be visible and active and the
    // focus on the view or inside it.
    const bool ready = gtk_widget_get_visible(GTK_WIDGET(app->window)) && gtk_window_is_active(app->window) &&
                       focus && (focus == view || gtk_widget_is_ancestor(focus, view));
    if (ready) webkit_web_view_execute_editing_command(app->view, WEBKIT_EDITING_COMMAND_PASTE);
    // Reports that the command was issued, not that the page has already taken in the text.
    sender->send(ready);
  });
  std::optional<bool> pasted = co_await shot.receiver.receive();
  // An empty optional also differs from true, so an answer that never came fails like a refused
  // paste.
  if (pasted != true) co_return fail(std::string(app::commands::kPasteUnavailable));
  co_return Result<void>{};
}

void GtkDesktop::set_dock_preference(bool show_in_dock) {
  if (!app_->dock) return;
  // Stored before the call below, which reads the flag.
  app_->dock->show_in_dock.store(show_in_dock);
  apply_dock_visibility(app_->dock, *app_->runtime);
}

// ---- application ----

void on_quit_action(GSimpleAction*, GVariant*, gpointer data) { exit_request(*static_cast<App*>(data)); }

// Ends the loop directly, without on_exit_request, so the client's stop is left to the steps after
// the loop in run().
gboolean on_termination(gpointer data) {
  // The final exit confirms the stop, after the loop.
  g_application_quit(G_APPLICATION(static_cast<App*>(data)->application));
  // Keeps the signal source installed, so a second signal is handled here too instead of meeting
  // the default action.
  return G_SOURCE_CONTINUE;
}

void install_menu(App& app) {
  const std::string action_name(kQuitAction);
  GSimpleAction* quit = g_simple_action_new(action_name.c_str(), nullptr);
  g_signal_connect(quit, "activate", G_CALLBACK(on_quit_action), &app);
  g_action_map_add_action(G_ACTION_MAP(app.application), G_ACTION(quit));
  g_object_unref(quit);
  // Actions of the application are addressed with the "app." prefix, giving "app.quit-tovu",
  // though they are added without it.
  const std::string detailed = "app." + action_name;
  const char* accelerators[] = {"<Primary>q", nullptr};
  gtk_application_set_accels_for_action(app.application, detailed.c_str(), accelerators);
  GMenu* menubar = g_menu_new();
  GMenu* section = g_menu_new();
  g_menu_append(section, "Quit TOVU", detailed.c_str());
  g_menu_append_submenu(menubar, "TOVU", G_MENU_MODEL(section));
  // GTK expects the menu bar during startup and before the first window, which is why on_startup
  // calls this first.
  gtk_application_set_menubar(app.application, G_MENU_MODEL(menubar));
  g_object_unref(section);
  g_object_unref(menubar);
}

void build_window(App& app) {
  // The window belongs to the application, and that keeps the main loop running even while it is
  // hidden.
  app.window = GTK_WINDOW(gtk_application_window_new(app.application));
  gtk_window_set_title(app.window, "TOVU");
  gtk_window_set_default_size(app.window, kWidth, kHeight);
  GdkGeometry geometry{};
  geometry.min_width = kMinWidth;
  geometry.min_height = kMinHeight;
  gtk_window_set_geometry_hints(app.window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  app.view = make_view(app);
  // Nothing reaches the web view once it is gone.
  g_signal_connect(app.view, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     // Main-thread closures that arrive afterwards find null and leave the web
                     // view alone.
                     static_cast<App*>(data)->view = nullptr;
                   }), &app);
  gtk_container_add(GTK_CONTAINER(app.window), GTK_WIDGET(app.view));
  g_signal_connect(app.window, "delete-event", G_CALLBACK(on_delete), &app);
  g_signal_connect(app.window, "focus-in-event", G_CALLBACK(on_focus_in), &app);
  g_signal_connect(app.window, "focus-out-event", G_CALLBACK(on_window_event), &app);
  g_signal_connect(app.window, "window-state-event", G_CALLBACK(on_window_event), &app);
  g_signal_connect(app.window, "configure-event", G_CALLBACK(on_window_event), &app);
  g_signal_connect(app.window, "show", G_CALLBACK(on_shown_or_hidden), &app);
  g_signal_connect(app.window, "hide", G_CALLBACK(on_shown_or_hidden), &app);
  // Comes after the handlers are connected, so the first request and the first events already find
  // them.
  webkit_web_view_load_uri(app.view, std::string(kPageEntry).c_str());
  // Emits "show" while the client does not exist yet; observe() then only records the state.
  gtk_widget_show_all(GTK_WIDGET(app.window));
}

// The set-up: menu, service client, Dock state, the client's tasks.
void on_startup(GApplication*, gpointer data) {
  App& app = *static_cast<App*>(data);
  install_menu(app);
  build_window(app);
  const WindowState initial{.visible = true, .focused = false, .minimized = false};
  // Replaces what the signals recorded while the window was built, so the shell and the client
  // start from the same state.
  app.shell->record(initial);
  app.client = GuiClient::create(*app.runtime, app.data_dir,
                                 app::gui_client::Options{.connect = control::shared_connector(*app.runtime)});
  // No shell is passed and the result is ignored: this only sets the starting point that later
  // changes are compared with.
  app.client->observe_window(initial, nullptr);
  app.dock = std::make_shared<DockState>();
  app.dock->window_open.store(initial.visible);
  // Built with new, since make_shared cannot pass designated initialisers on.
  app.quit.reset(new Quit{.runtime = *app.runtime, .client = app.client, .shell = app.shell, .dock = app.dock});
  app.desktop = std::make_shared<GtkDesktop>(&app);
  // Last, so the client's tasks begin only when the window, Dock state and Quit that their shell
  // calls lead to are in place.
  app.client->start(app.shell);
}

// The first activation shows the window; every later one (a second start)
// is the reopen request.
void on_activate(GApplication*, gpointer data) {
  App& app = *static_cast<App*>(data);
  static bool first = true;
  // on_startup has already shown the window, so the first activation only uses up the flag.
  if (std::exchange(first, false)) return;
  // Set before the window is shown, so the focus event that follows finds it set and does not
  // apply the Dock state again.
  app.dock->window_open.store(true);
  apply_dock_visibility(app.dock, *app.runtime);
  show_window(app);
}

// The application is built on a thread of its own with an 8 MiB stack.
bool run_on_big_stack(void* (*work)(void*), void* argument) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setstacksize(&attributes, 8 * 1024 * 1024);
  pthread_t thread;
  const bool started = pthread_create(&thread, &attributes, work, argument) == 0;
  pthread_attr_destroy(&attributes);
  // Waits at once, which is what allows the argument to live on the caller's stack.
  if (started) pthread_join(thread, nullptr);
  return started;
}

// The context of the application: its fixed configuration and the page.
struct Context {
  bool built = false;
  bool page = false;
};

void* build_context(void* context) {
  auto* built = static_cast<Context*>(context);
  built->page = find_asset("index.html") != nullptr;
  // Set last, so run() can tell a context that was built to the end from one that was not.
  built->built = true;
  return nullptr;
}

// The libraries' own teardown at exit (WebKit's, the toolkit's, the
// accessibility bridge's) may wait on other processes: a quit under load
// once spent 13 s there after everything of the GUI had ended. Nothing is
// left to save by then, so the process ends within a second regardless.
void bound_exit(int code) {
  // Detached, so nothing waits for it: a teardown that is quicker ends the process first. _Exit
  // runs no exit handlers or destructors, so it cannot be held up by the ones it cuts short.
  std::thread([code] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::_Exit(code);
  }).detach();
}

}  // namespace

int run() {
  auto data_dir = service_data_dir([](const char* name) { return std::getenv(name); });
  if (!data_dir) {
    log::to_standard_error(data_dir.error().message);
    return 1;
  }
  Context context;
  if (!run_on_big_stack(build_context, &context)) {
    log::to_standard_error("unable to create thread with 8MiB stack");
    return 1;
  }
  if (!context.built) {
    log::to_standard_error("the generated application context failed during creation");
    return 101;
  }
  auto created = runtime::Runtime::create();
  // GTK is not touched when the runtime failed. gtk_init_check returns false without a display,
  // where gtk_init would end the process.
  if (!created || !gtk_init_check(nullptr, nullptr)) {
    log::to_standard_error("TOVU GUI failed to start; details redacted");
    return 0;
  }
  App app;
  app.runtime = std::move(*created);
  app.data_dir = std::move(*data_dir);
  // Needed before the loop starts, because observe() uses the shell without a test as soon as the
  // window is shown.
  app.shell = std::make_shared<GtkShell>(&app);
  const std::string identifier(kIdentifier);
  app.application = gtk_application_new(identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(app.application, "startup", G_CALLBACK(on_startup), &app);
  g_signal_connect(app.application, "activate", G_CALLBACK(on_activate), &app);
  // GLib calls the handler from the main loop, not in signal context, so it may use the
  // application object.
  g_unix_signal_add(SIGTERM, on_termination, &app);
  g_unix_signal_add(SIGINT, on_termination, &app);
  char program[] = "TOVUClient";
  // The process's own arguments are not handed to GTK; it sees only this name. The array is
  // writable because the call takes a plain char**.
  char* argv[] = {program, nullptr};
  const int ran = g_application_run(G_APPLICATION(app.application), 1, argv);
  // A second start passes its activation to the running instance and never gets a startup of its
  // own, so quit and client are still null there.
  if (app.quit) on_final_exit(*app.quit);
  if (app.client) app.client->stop();
  // After the client has stopped, since its tasks run on this runtime; the wait for what is left
  // is limited to 5 s.
  app.runtime->shutdown(std::chrono::seconds(5));
  g_object_unref(app.application);
  // A failure of the loop wins: ran 0 with status 3 gives 3, ran 1 with status 3 gives 1.
  const int code = ran != 0 ? ran : app.status;
  // Started before the return, so the second also covers the destruction of App and the libraries'
  // exit handlers.
  bound_exit(code);
  return code;
}

}  // namespace tovu::desktop
