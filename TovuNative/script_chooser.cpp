#include "TovuNative/script_chooser.h"

#include <gtk/gtk.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "TovuNative/main_queue.h"
#include "TovuNative/ui_text.h"
#include "TovuNative/windows.h"
#include "base/json/value.h"
#include "base/json/write.h"

namespace tovu::native {

namespace {

// The panel on screen; main thread only.
GtkFileChooserNative* open_panel = nullptr;

std::optional<std::string> present_script_panel() {
  if (!windows_available()) return std::nullopt;
  GtkFileChooserNative* panel = gtk_file_chooser_native_new(
      ui_text("选择要运行的脚本或程序").c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, ui_text("选择").c_str(), nullptr);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(panel), FALSE);
  open_panel = panel;
  const gint response = gtk_native_dialog_run(GTK_NATIVE_DIALOG(panel));
  open_panel = nullptr;
  std::optional<std::string> path;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(panel))) {
      path = chosen;
      g_free(chosen);
    }
  }
  g_object_unref(panel);
  return path;
}

char* answer(const std::optional<std::string>& path) {
  json::Value object = json::Value::object();
  object["path"] = path ? json::Value(*path) : json::Value(nullptr);
  const std::string text = json::write_compact(object);
  return ::strdup(text.c_str());
}

}  // namespace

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
    if (on_main_thread()) return answer(present_script_panel());
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::optional<std::string> path;
    post_main([&] {
      std::optional<std::string> chosen;
      try {
        chosen = present_script_panel();
      } catch (...) {
      }
      std::lock_guard lock(mutex);
      path = std::move(chosen);
      finished = true;
      done.notify_one();
    });
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished; });
    return answer(path);
  } catch (...) {
    return nullptr;
  }
}

}  // extern "C"
