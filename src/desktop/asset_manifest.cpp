/*
 * Turns a JSON manifest into a sorted map from asset key to file, and scans a file's text with
 * regular expressions for references the page may not hold. read_manifest looks only at the
 * manifest and the file system, check_asset only at the text it is given; neither calls the other,
 * so a caller has to combine them. Both stop at the first problem and return it as the failure.
 * The scan does not parse the languages: a match inside a comment counts like one in code.
 */
#include "desktop/asset_manifest.h"

#include <fstream>
#include <iterator>
#include <regex>

#include "base/json/parse.h"

namespace tovu::desktop {

namespace fs = std::filesystem;

namespace {

// A leading "//" takes its scheme from the page and names another host, so it is outside although
// it looks like a path.
bool outside(std::string_view address) {
  return address.starts_with("http:") || address.starts_with("https:") || address.starts_with("//");
}

bool bare(std::string_view specifier) {
  return !specifier.starts_with("./") && !specifier.starts_with("../") && !specifier.starts_with("/");
}

Error refused(std::string_view key, std::string_view what, std::string_view found) {
  return Error{std::string(key) + ": " + std::string(what) + " " + std::string(found)};
}

// Every match of `pattern`'s first group.
template <class F>
Result<void> each(std::string_view text, const std::regex& pattern, F check) {
  // The regex iterator keeps iterators into the string it searches, so the copy has to live as
  // long as the loop.
  const std::string copy(text);
  for (auto it = std::sregex_iterator(copy.begin(), copy.end(), pattern); it != std::sregex_iterator(); ++it) {
    if (auto checked = check((*it)[1].str()); !checked) return checked;
  }
  return {};
}

Result<void> check_script(std::string_view key, std::string_view text) {
  // import x from "s"; export … from "s"; import "s"; import("s")
  static const std::regex kStatic(R"((?:^|[;\n}])\s*(?:import|export)\s[^'"`;]*?from\s*['"]([^'"]*)['"])");
  // The form without "from", which is loaded only for its effects; kStatic cannot match it.
  static const std::regex kPlain(R"((?:^|[;\n}])\s*import\s*['"]([^'"]*)['"])");
  static const std::regex kDynamic(R"(\bimport\s*\(\s*['"`]([^'"`]*)['"`])");
  // Pattern by pattern, not in text order: with several bad imports the one reported need not be
  // the first in the file.
  for (const std::regex* pattern : {&kStatic, &kPlain, &kDynamic}) {
    auto checked = each(text, *pattern, [&](const std::string& specifier) -> Result<void> {
      // Tested before bare(), which also holds for a full address; the other order would report it
      // as a bare import.
      if (outside(specifier)) return fail(refused(key, "imports an outside address", specifier));
      if (bare(specifier)) return fail(refused(key, "has a bare import", specifier));
      return {};
    });
    if (!checked) return checked;
  }
  return {};
}

Result<void> check_style(std::string_view key, std::string_view text) {
  // The quote is optional: url("a.png") and url(a.png) both give a.png.
  static const std::regex kUrl(R"(url\(\s*['"]?([^'")\s]*))");
  static const std::regex kImport(R"(@import\s+['"]([^'"]*)['"])");
  // There is no bare() test here, since in a style sheet "a.css" is an ordinary relative address.
  for (const std::regex* pattern : {&kUrl, &kImport}) {
    auto checked = each(text, *pattern, [&](const std::string& address) -> Result<void> {
      if (outside(address)) return fail(refused(key, "refers to an outside address", address));
      return {};
    });
    if (!checked) return checked;
  }
  return {};
}

Result<void> check_document(std::string_view key, std::string_view text) {
  static const std::regex kReference(R"(\b(?:src|href|action|poster|srcset)\s*=\s*['"]?([^'"\s>]*))",
                                     std::regex::icase);
  // The group takes the tag's attributes, not its body, so that the check below can look for a src
  // among them.
  static const std::regex kScript(R"(<script\b([^>]*)>)", std::regex::icase);
  static const std::regex kHandler(R"(<[^>]*\s(on[a-z]+)\s*=)", std::regex::icase);
  auto checked = each(text, kReference, [&](const std::string& address) -> Result<void> {
    if (outside(address)) return fail(refused(key, "refers to an outside address", address));
    return {};
  });
  if (!checked) return checked;
  checked = each(text, kScript, [&](const std::string& attributes) -> Result<void> {
    static const std::regex kSource(R"(\bsrc\s*=)", std::regex::icase);
    if (!std::regex_search(attributes, kSource)) return fail(refused(key, "has an inline script", "<script>"));
    return {};
  });
  if (!checked) return checked;
  // Any match is already a refusal; the group only supplies the name for the message, such as
  // "onclick".
  return each(text, kHandler, [&](const std::string& handler) -> Result<void> {
    return fail(refused(key, "has an inline event handler", handler));
  });
}

// A file that cannot be opened gives an empty text, not an error.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

Result<std::map<std::string, fs::path>> read_manifest(const fs::path& manifest) {
  auto parsed = json::parse(read_text(manifest));
  // A text that does not parse and a value of another type share one message.
  if (!parsed || !parsed->is_object()) return fail(manifest.string() + ": not a JSON object");
  const fs::path root = manifest.parent_path();
  std::map<std::string, fs::path> files;
  const json::Value* listed = parsed->find("files");
  if (!listed || !listed->as_array()) return fail(manifest.string() + ": no list of files");
  for (const json::Value& entry : *listed->as_array()) {
    if (!entry.as_string()) return fail(manifest.string() + ": a file entry is not a text");
    const fs::path path = root / *entry.as_string();
    std::error_code error;
    if (fs::is_regular_file(path, error)) {
      // The key is the entry as the manifest writes it. emplace keeps an existing key, so a file
      // listed twice, or also found below a listed folder, is no error.
      files.emplace(*entry.as_string(), path);
      continue;
    }
    if (!fs::is_directory(path, error)) return fail("missing file " + *entry.as_string());
    // With the error_code overloads a failed step ends the loop instead of throwing; the test
    // after the loop tells that from a normal end.
    for (auto it = fs::recursive_directory_iterator(path, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
      // The key is relative to the manifest's folder, with forward slashes: for the entry "src",
      // the file src/a/b.js gets "src/a/b.js".
      if (it->is_regular_file()) files.emplace(fs::relative(it->path(), root).generic_string(), it->path());
    }
    if (error) return fail("cannot read " + *entry.as_string());
  }
  // The vendor part is optional. Its keys are free names, unlike those above, which follow from
  // the path.
  if (const json::Value* vendor = parsed->find("vendor")) {
    if (!vendor->as_object()) return fail(manifest.string() + ": vendor is not an object");
    for (const auto& [key, file] : *vendor->as_object()) {
      if (!file.as_string()) return fail(manifest.string() + ": vendor " + key + " is not a text");
      const fs::path path = root / *file.as_string();
      std::error_code error;
      if (!fs::is_regular_file(path, error)) return fail("missing vendor file " + *file.as_string());
      // Replaces an entry of the same key from "files", so the vendor mapping wins.
      files.insert_or_assign(key, path);
    }
  }
  return files;
}

Result<void> check_asset(std::string_view key, std::string_view text) {
  // ".mjs" needs its own test, because "x.mjs" does not end with ".js".
  if (key.ends_with(".js") || key.ends_with(".mjs")) return check_script(key, text);
  if (key.ends_with(".css")) return check_style(key, text);
  if (key.ends_with(".html")) return check_document(key, text);
  // Other kinds, such as images and fonts, pass unread.
  return {};
}

}  // namespace tovu::desktop
