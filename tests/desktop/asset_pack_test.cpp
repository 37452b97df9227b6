// The page asset generator: keys in byte order, brotli-compressed contents
// with their sizes, and the same bytes for the same files wherever they lie.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "desktop/asset_manifest.h"
#include "support/service_process.h"

namespace tovu {
namespace {

// Creates the missing parent directories and replaces an existing file, which the manifest test
// uses to change its input between runs. Binary mode keeps the bytes, and so the expected sizes,
// exact.
void write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Returns the generator's exit code, or -1 when it could not be run or ended without one.
int pack(const std::filesystem::path& dir, const std::filesystem::path& out, bool manifest = false) {
  process::Command command;
  command.program = testing::program_path("tovu-asset-pack");
  command.arguments = {dir.string(), out.string()};
  // The option goes before the two paths. With it, `dir` is the path of the manifest file and no
  // longer a directory.
  if (manifest) command.arguments.insert(command.arguments.begin(), "--manifest");
  command.output = process::Capture{};
  command.error = process::Capture{};
  auto outcome = process::run(command, std::chrono::seconds(30));
  return outcome && outcome->exit.code ? *outcome->exit.code : -1;
}

TEST(AssetPack, KeysInByteOrderAndTheSameBytesForTheSameFiles) {
  testing::ShortTempDir one;
  testing::ShortTempDir two;
  // The two roots differ in name and depth, so a path that leaked into the output would make the
  // files differ.
  for (const auto& root : {one.path() / "page", two.path() / "elsewhere/page"}) {
    write(root / "index.html", "<!doctype html><p>hi</p>");
    write(root / "assets/app.js", std::string(5000, 'a'));
    // The empty file pins an edge case: its row below holds one stored byte, `{kAsset0, 1}`, and a
    // decoded size of 0.
    write(root / "B.css", "");
    // The quotes in this name must come out escaped, or the generated C++ would not compile.
    write(root / "icons/\"q\".png", "png");
  }
  ASSERT_EQ(pack(one.path() / "page", one.path() / "out.cpp"), 0);
  ASSERT_EQ(pack(two.path() / "elsewhere/page", two.path() / "out.cpp"), 0);
  const std::string text = testing::read_file(one.path() / "out.cpp");
  EXPECT_EQ(text, testing::read_file(two.path() / "out.cpp"));
  const auto at = [&](const char* row) { return text.find(row); };
  ASSERT_NE(at(R"({"B.css", "text/css; charset=utf-8", {kAsset0, 1}, 0})"), std::string::npos) << text;
  // Byte order puts capitals first: "B" is 0x42 and "a" is 0x61. Further on, "icons" sorts before
  // "index" because "c" is less than "n". The kAsset numbers follow the same order.
  EXPECT_LT(at(R"({"B.css")"), at(R"({"assets/app.js", "text/javascript; charset=utf-8", {kAsset1, )"));
  EXPECT_LT(at(R"({"assets/app.js")"), at(R"({"icons/\"q\".png", "image/png", {kAsset2, )"));
  EXPECT_LT(at(R"({"icons/)"), at(R"({"index.html", "text/html; charset=utf-8", {kAsset3, )"));
  EXPECT_NE(at("}, 5000},"), std::string::npos);  // the decoded size
  // The output must not name the directory it was built from.
  EXPECT_EQ(text.find(one.path().string()), std::string::npos);
  EXPECT_NE(pack(one.path() / "missing", one.path() / "none.cpp"), 0);
}

TEST(AssetPack, PageFilesThatWouldFetchFromOutsideAreRefused) {
  struct Case {
    const char* key;
    const char* text;
    bool accepted;
  };
  // The extension of the key decides which rules apply: the same kind of URL is refused in a CSS
  // `url()` and ignored in a PNG. In scripts only import and export sources count, so a URL in a
  // plain string passes, while a bare name such as 'preact' is refused because it is no relative
  // path. HTML may not carry inline scripts or event handlers either.
  const Case cases[] = {
      {"src/a.js", "import {h} from '../vendor/htm/preact/standalone.mjs';\nimport './b.js';", true},
      {"src/a.js", "const url = 'https://api.example.com/v1'; // a value, not a fetch", true},
      {"src/a.js", "import {h} from 'preact';", false},
      {"src/a.js", "export {x} from \"lib\";", false},
      {"src/a.js", "import 'https://cdn.example.com/x.js';", false},
      {"src/a.js", "const m = await import('//cdn.example.com/x.js');", false},
      {"src/a.js", "const m = await import(`./late.js`);", true},
      {"styles/a.css", ".a { background: url(../icons/a.png); }", true},
      {"styles/a.css", ".a { background: url('https://example.com/a.png'); }", false},
      {"styles/a.css", "@import \"//fonts.example.com/a.css\";", false},
      {"index.html", "<link rel=stylesheet href=\"styles/app.css\"><script type=module src=\"src/main.js\"></script>", true},
      {"index.html", "<script src=\"https://cdn.example.com/a.js\"></script>", false},
      {"index.html", "<script>alert(1)</script>", false},
      {"index.html", "<button onclick=\"go()\">x</button>", false},
      {"icons/a.png", "https://example.com", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(desktop::check_asset(c.key, c.text).has_value(), c.accepted) << c.key << ": " << c.text;
  }

  testing::ShortTempDir dir;
  write(dir.path() / "index.html", "<!doctype html><script type=module src=\"src/main.js\"></script>");
  // Seen from src/, this import resolves to vendor/lib.mjs, the key that the manifest gives to the
  // file under node_modules.
  write(dir.path() / "src/main.js", "import {h} from '../vendor/lib.mjs';");
  write(dir.path() / "node_modules/lib/lib.mjs", "export const h = 1;");
  // "src" is a directory and brings in the files below it. Each `vendor` entry maps a page key to
  // the file that supplies its contents.
  write(dir.path() / "assets.json",
        R"({"files":["index.html","src"],"vendor":{"vendor/lib.mjs":"node_modules/lib/lib.mjs"}})");
  ASSERT_EQ(pack(dir.path() / "assets.json", dir.path() / "out.cpp", true), 0);
  const std::string text = testing::read_file(dir.path() / "out.cpp");
  // Vendor files are sorted in with the others by their page key; where they came from does not
  // matter.
  EXPECT_LT(text.find(R"({"index.html")"), text.find(R"({"src/main.js")"));
  EXPECT_LT(text.find(R"({"src/main.js")"), text.find(R"({"vendor/lib.mjs", "text/javascript; charset=utf-8")"));
  // A missing vendor file, and a refused file, fail the build.
  write(dir.path() / "assets.json", R"({"files":["index.html"],"vendor":{"vendor/x.mjs":"node_modules/x.mjs"}})");
  // node_modules/x.mjs was never written, so the entry has no source.
  EXPECT_NE(pack(dir.path() / "assets.json", dir.path() / "out.cpp", true), 0);
  write(dir.path() / "src/main.js", "import {h} from 'lib';");
  // Lists only src, whose script now imports a bare name, so the refused import is what makes this
  // run fail.
  write(dir.path() / "assets.json", R"({"files":["src"]})");
  EXPECT_NE(pack(dir.path() / "assets.json", dir.path() / "out.cpp", true), 0);
}

}  // namespace
}  // namespace tovu
