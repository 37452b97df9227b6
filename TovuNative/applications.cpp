#include "TovuNative/applications.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <time.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "TovuNative/testing.h"
#include "TovuNative/ui_text.h"
#include "base/base64.h"
#include "base/json/parse.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"

namespace tovu::native {

namespace {

namespace fs = std::filesystem;

constexpr double kCacheSeconds = 30.0;
constexpr int kIconSize = 64;
constexpr const char* kGroup = "Desktop Entry";
constexpr const char* kChineseKeys[] = {"Name[zh_CN]", "Name[zh]"};
constexpr const char* kEnglishKeys[] = {"Name[en]", "Name[en_GB]"};
// Theme sizes tried for an icon name, the ones nearest the drawn size first.
constexpr const char* kIconSizes[] = {"64x64", "96x96", "128x128", "256x256", "512x512",
                                      "48x48", "32x32", "24x24", "22x22", "16x16"};

struct Application {
  std::string bundle_id;
  std::string name;
  std::vector<std::string> aliases;
  std::optional<std::string> icon;
};

struct Cache {
  std::mutex mutex;
  std::optional<std::string> text;
  double made_at = 0;
  bool english = false;  // the language the text's names are in
  // Test seams (TovuNative/testing.h).
  std::optional<std::vector<std::string>> folders;
  std::optional<std::string> answer;
};

Cache& cache() {
  static Cache* instance = new Cache;  // lives until the process ends
  return *instance;
}

double monotonic_seconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The XDG data folders: the data home first, then the system's.
std::vector<std::string> xdg_data_folders() {
  std::vector<std::string> folders{g_get_user_data_dir()};
  for (const gchar* const* dir = g_get_system_data_dirs(); *dir != nullptr; ++dir) folders.emplace_back(*dir);
  return folders;
}

struct KeyFileDeleter {
  void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
struct ObjectDeleter {
  void operator()(void* object) const { g_object_unref(object); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileDeleter>;
using Pixbuf = std::unique_ptr<GdkPixbuf, ObjectDeleter>;

std::optional<std::string> string_value(GKeyFile* file, const char* key) {
  gchar* value = g_key_file_get_string(file, kGroup, key, nullptr);
  if (value == nullptr) return std::nullopt;
  std::string text(value);
  g_free(value);
  return text;
}

bool is_true(GKeyFile* file, const char* key) {
  return g_key_file_get_boolean(file, kGroup, key, nullptr) == TRUE;
}

// The first of `keys` whose value is not blank, as it stands.
std::vector<std::string> localized_names(GKeyFile* file, const auto& keys) {
  for (const char* key : keys) {
    auto value = string_value(file, key);
    if (value && !text::trim(*value).empty()) return {std::move(*value)};
  }
  return {};
}

bool ends_with_png(std::string_view path) {
  return path.size() > 4 && text::ascii_lower(path.substr(path.size() - 4)) == ".png";
}

std::optional<std::string> icon_file(std::string_view icon, const std::vector<std::string>& folders) {
  if (icon.empty()) return std::nullopt;
  if (icon.front() == '/') return ends_with_png(icon) ? std::optional<std::string>(icon) : std::nullopt;
  if (icon.find('/') != std::string_view::npos) return std::nullopt;
  std::string name(icon);
  if (ends_with_png(name)) name.resize(name.size() - 4);
  for (const std::string& folder : folders) {
    for (const char* size : kIconSizes) {
      std::string path = folder + "/icons/hicolor/" + size + "/apps/" + name + ".png";
      std::error_code error;
      if (fs::is_regular_file(path, error)) return path;
    }
  }
  return std::nullopt;
}

// The PNG at `path` drawn at 64 x 64 with alpha, as a data URL.
std::optional<std::string> icon_data_url(const std::string& path) {
  Pixbuf loaded(gdk_pixbuf_new_from_file(path.c_str(), nullptr));
  if (!loaded) return std::nullopt;
  Pixbuf scaled(gdk_pixbuf_scale_simple(loaded.get(), kIconSize, kIconSize, GDK_INTERP_BILINEAR));
  if (!scaled) return std::nullopt;
  if (!gdk_pixbuf_get_has_alpha(scaled.get())) {
    scaled.reset(gdk_pixbuf_add_alpha(scaled.get(), FALSE, 0, 0, 0));
    if (!scaled) return std::nullopt;
  }
  gchar* bytes = nullptr;
  gsize size = 0;
  if (!gdk_pixbuf_save_to_buffer(scaled.get(), &bytes, &size, "png", nullptr, nullptr)) return std::nullopt;
  std::string url = "data:image/png;base64," + base64::encode(std::string_view(bytes, size));
  g_free(bytes);
  return url;
}

// One entry as an application; none when it is not a visible one.
std::optional<Application> read_entry(const fs::path& path, const std::string& id,
                                      const std::vector<std::string>& folders, bool english_names) {
  KeyFile file(g_key_file_new());
  if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_KEEP_TRANSLATIONS, nullptr)) return std::nullopt;
  if (string_value(file.get(), "Type") != "Application") return std::nullopt;
  if (is_true(file.get(), "NoDisplay") || is_true(file.get(), "Hidden")) return std::nullopt;

  Application app;
  app.bundle_id = id.substr(0, id.size() - std::strlen(".desktop"));
  std::string display = app.bundle_id;
  if (gchar* shown = g_key_file_get_locale_string(file.get(), kGroup, "Name", nullptr, nullptr)) {
    if (*shown != '\0') display = shown;
    g_free(shown);
  }
  const std::vector<std::string> chinese = localized_names(file.get(), kChineseKeys);
  const std::vector<std::string> english = localized_names(file.get(), kEnglishKeys);
  std::vector<std::string> plain;
  if (auto name = string_value(file.get(), "Name"); name && !name->empty()) plain.push_back(std::move(*name));
  // The name in the interface's language leads: the Chinese name, or in
  // English the plain Name; then the other, then the display name.
  const std::vector<std::string>& first = english_names ? plain : chinese;
  const std::vector<std::string>& second = english_names ? chinese : plain;
  app.name = !first.empty() ? first.front() : !second.empty() ? second.front() : display;

  std::vector<std::string> names{app.name, display, path.stem().string()};
  for (const auto& group : {chinese, english, plain}) names.insert(names.end(), group.begin(), group.end());
  std::set<std::string> seen;
  for (std::string& name : names) {
    if (!name.empty() && seen.insert(name).second) app.aliases.push_back(std::move(name));
  }
  if (auto icon = string_value(file.get(), "Icon")) {
    if (auto found = icon_file(*icon, folders)) app.icon = icon_data_url(*found);
  }
  return app;
}

// Every desktop entry under `root` with its desktop-file id (the path
// below the applications folder, "/" read as "-"), in name order.
std::vector<std::pair<fs::path, std::string>> entries_under(const fs::path& root) {
  std::vector<std::pair<fs::path, std::string>> entries;
  std::error_code error;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
  if (error) return entries;
  for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
    if (error) break;
    const fs::path& path = it->path();
    if (path.filename().string().starts_with(".")) {
      if (it->is_directory(error)) it.disable_recursion_pending();
      continue;
    }
    if (path.extension() != ".desktop" || !it->is_regular_file(error)) continue;
    std::string id = path.lexically_relative(root).string();
    std::replace(id.begin(), id.end(), '/', '-');
    entries.emplace_back(path, std::move(id));
  }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return entries;
}

std::vector<Application> scan(const std::vector<std::string>& folders, bool english_names) {
  std::vector<Application> apps;
  std::set<std::string> ids;
  for (const std::string& folder : folders) {
    for (const auto& [path, id] : entries_under(fs::path(folder) / "applications")) {
      // The first entry of an id stands for it, even when it hides it.
      if (!ids.insert(id).second) continue;
      if (auto app = read_entry(path, id, folders, english_names)) apps.push_back(std::move(*app));
    }
  }
  // The POSIX locale's order puts every capital first; it names no language,
  // so the root order stands in for it.
  icu::Locale locale = icu::Locale::getDefault();
  if (std::string_view(locale.getName()) == "en_US_POSIX") locale = icu::Locale::getRoot();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
  if (U_SUCCESS(status)) {
    collator->setStrength(icu::Collator::SECONDARY);
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
  }
  if (U_SUCCESS(status)) {
    std::stable_sort(apps.begin(), apps.end(), [&](const Application& a, const Application& b) {
      UErrorCode compared = U_ZERO_ERROR;
      return collator->compareUTF8(a.name, b.name, compared) == UCOL_LESS;
    });
  } else {
    std::stable_sort(apps.begin(), apps.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  }
  return apps;
}

std::optional<std::string> encode(const std::vector<Application>& apps) {
  json::Array list;
  for (const Application& app : apps) {
    json::Object record;
    record["bundle_id"] = app.bundle_id;
    record["name"] = app.name;
    json::Array aliases;
    for (const std::string& alias : app.aliases) aliases.emplace_back(alias);
    record["aliases"] = std::move(aliases);
    if (app.icon) record["icon"] = *app.icon;
    list.emplace_back(std::move(record));
  }
  std::string text = json::write_compact(json::Value(std::move(list)));
  if (!text::is_valid_utf8(text)) return std::nullopt;
  return text;
}

icu::UnicodeString folded(std::string_view text) {
  icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  unicode.foldCase(U_FOLD_CASE_DEFAULT);
  return unicode;
}

}  // namespace

std::optional<std::string> application_id_for_name(std::string_view app_name) {
  char* text = tovu_installed_applications();
  if (text == nullptr) return std::nullopt;
  auto list = json::parse(text);
  std::free(text);
  if (!list || !list->is_array()) return std::nullopt;
  const icu::UnicodeString wanted = folded(app_name);
  for (const json::Value& app : *list->as_array()) {
    const json::Value* name = app.find("name");
    const json::Value* id = app.find("bundle_id");
    if (name == nullptr || id == nullptr || !name->is_string() || !id->is_string()) continue;
    if (folded(*name->as_string()) == wanted) return std::string(*id->as_string());
  }
  return std::nullopt;
}

namespace testing {

void set_application_folders(std::optional<std::vector<std::string>> folders) {
  std::lock_guard lock(cache().mutex);
  cache().folders = std::move(folders);
  cache().text.reset();
}

void set_applications_answer(std::optional<std::string> json_text) {
  std::lock_guard lock(cache().mutex);
  cache().answer = std::move(json_text);
  cache().text.reset();
}

void age_application_cache(double seconds) {
  std::lock_guard lock(cache().mutex);
  cache().made_at -= seconds;
}

}  // namespace testing

}  // namespace tovu::native

extern "C" char* tovu_installed_applications(void) {
  using namespace tovu::native;
  // The names follow the interface's language; a list kept in the other
  // language is not served.
  const bool english = ui_language_english();
  std::vector<std::string> folders;
  {
    std::lock_guard lock(cache().mutex);
    if (cache().answer) return ::strdup(cache().answer->c_str());
    if (cache().text && cache().english == english && monotonic_seconds() - cache().made_at < kCacheSeconds) {
      return ::strdup(cache().text->c_str());
    }
    folders = cache().folders ? *cache().folders : xdg_data_folders();
  }
  // The scan runs unlocked: two stale callers both scan, the later one's text stays.
  std::optional<std::string> text = encode(scan(folders, english));
  if (!text) return nullptr;
  {
    std::lock_guard lock(cache().mutex);
    cache().text = *text;
    cache().made_at = monotonic_seconds();
    cache().english = english;
  }
  return ::strdup(text->c_str());
}
