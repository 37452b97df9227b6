#include "TovuNative/script_chooser.h"

#include <gtk/gtk.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TovuNative/main_queue.h"
#include "TovuNative/ui_text.h"
#include "TovuNative/windows.h"
#include "base/json/value.h"
#include "base/json/write.h"

namespace tovu::native {

namespace {

// The panel on screen and who waits for its answer; main thread only. The
// panel is shown without a loop of its own: its answer comes as the
// "response" signal on the main loop, so nothing else the main loop serves
// (the web view, the main queue) runs nested inside a chooser.
GtkFileChooserNative* open_panel = nullptr;
std::vector<ScriptChosen> waiting;

void on_response(GtkNativeDialog* dialog, gint response, gpointer) {
  assert_main_thread();
  std::optional<std::string> path;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      path = chosen;
      g_free(chosen);
    }
    // The toolkit accepts a typed name that names no file: the panel stays
    // until an existing file is chosen or it is cancelled.
    if (!path || !g_file_test(path->c_str(), G_FILE_TEST_IS_REGULAR)) {
      gtk_native_dialog_show(dialog);
      return;
    }
  }
  if (GTK_FILE_CHOOSER_NATIVE(dialog) == open_panel) open_panel = nullptr;
  std::vector<ScriptChosen> told = std::exchange(waiting, {});
  gtk_native_dialog_destroy(dialog);
  g_object_unref(dialog);
  for (ScriptChosen& done : told) done(path);
}

char* answer(const std::optional<std::string>& path) {
  json::Value object = json::Value::object();
  object["path"] = path ? json::Value(*path) : json::Value(nullptr);
  const std::string text = json::write_compact(object);
  return ::strdup(text.c_str());
}

}  // namespace

void choose_script(ScriptChosen done) {
  assert_main_thread();
  if (!windows_available()) {
    done(std::nullopt);
    return;
  }
  waiting.push_back(std::move(done));
  if (open_panel != nullptr) {
    // Asked again while it is open: the same panel answers both.
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(open_panel));
    return;
  }
  open_panel = gtk_file_chooser_native_new(ui_text("选择要运行的脚本或程序").c_str(), nullptr,
                                           GTK_FILE_CHOOSER_ACTION_OPEN, ui_text("选择").c_str(), nullptr);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(open_panel), FALSE);
  g_signal_connect(open_panel, "response", G_CALLBACK(on_response), nullptr);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(open_panel));
}

void retitle_script_chooser() {
  if (open_panel == nullptr) return;
  gtk_native_dialog_set_title(GTK_NATIVE_DIALOG(open_panel), ui_text("选择要运行的脚本或程序").c_str());
  gtk_file_chooser_native_set_accept_label(open_panel, ui_text("选择").c_str());
}

}  // namespace tovu::native

extern "C" {

char* tovu_choose_script(void) {
  try {
    using namespace tovu::native;
    struct Wait {
      std::mutex mutex;
      std::condition_variable done;
      bool finished = false;
      std::optional<std::string> path;
    };
    auto wait = std::make_shared<Wait>();
    auto chosen = [wait](std::optional<std::string> path) {
      std::lock_guard lock(wait->mutex);
      wait->path = std::move(path);
      wait->finished = true;
      wait->done.notify_one();
    };
    if (on_main_thread()) {
      // The caller is the main thread: it runs its loop until the answer.
      const bool acquired = g_main_context_acquire(nullptr);
      choose_script(chosen);
      while (!wait->finished) g_main_context_iteration(nullptr, TRUE);
      if (acquired) g_main_context_release(nullptr);
      return answer(wait->path);
    }
    post_main([chosen] { choose_script(chosen); });
    std::unique_lock lock(wait->mutex);
    wait->done.wait(lock, [&] { return wait->finished; });
    return answer(wait->path);
  } catch (...) {
    return nullptr;
  }
}

}  // extern "C"
