// The installed-application list read from fixture data folders.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "TovuNative/applications.h"
#include "TovuNative/bridge.h"
#include "TovuNative/testing.h"
#include "TovuNative/ui_language.h"
#include "base/base64.h"
#include "base/json/parse.h"
#include "base/json/value.h"

namespace {

namespace fs = std::filesystem;
namespace native = tovu::native;
using tovu::json::Value;

// A 2 x 2 red PNG.
constexpr std::string_view kPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAEUlEQVR4nGP4z8DwH4QZYAwAR8oH+WdZbrcAAAAASUVORK5CYII=";

// Each test gets an empty folder tree and points the scan at its home and system parts, in that
// order, which decides who wins when both have the same id.
class Applications : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time apart. Leftovers of an earlier
    // process with that id are removed next.
    root_ = fs::temp_directory_path() / ("tovu-apps-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    native::testing::set_application_folders(std::vector<std::string>{home(), system()});
  }
  void TearDown() override {
    // The override goes before the folders do, so the scan is not left pointing at a deleted tree.
    native::testing::set_application_folders(std::nullopt);
    fs::remove_all(root_);
  }
  std::string home() const { return (root_ / "home").string(); }
  std::string system() const { return (root_ / "system").string(); }

  static void write(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so the file is closed by the end of this statement and complete
    // when the scan reads it.
    std::ofstream(path, std::ios::binary) << text;
  }
  // Adds the group header, so the body starts with its first key. The file may include a
  // subfolder, which is created as needed.
  static void entry(const std::string& folder, const std::string& file, std::string_view body) {
    write(fs::path(folder) / "applications" / file, "[Desktop Entry]\n" + std::string(body));
  }
  static void png(const fs::path& path) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(tovu::base64::decode_append(kPng, bytes));
    write(path, std::string(bytes.begin(), bytes.end()));
  }

  // The C interface hands over an allocated string, which must be released with tovu_native_free,
  // and only after parsing has read it.
  static Value list() {
    char* text = tovu_installed_applications();
    EXPECT_NE(text, nullptr);
    if (text == nullptr) return {};
    auto value = tovu::json::parse(text);
    tovu_native_free(text);
    EXPECT_TRUE(value && value->is_array());
    return value ? *value : Value{};
  }
  // Keeps the order of the list, so it can check sorting too. Every application must have the key
  // as a string.
  static std::vector<std::string> field(const Value& apps, const char* key) {
    std::vector<std::string> values;
    for (const Value& app : *apps.as_array()) values.push_back(*app.find(key)->as_string());
    return values;
  }
  // The result points into the list passed in, so that list must outlive it. Null when no
  // application has the id.
  static const Value* app(const Value& apps, std::string_view id) {
    for (const Value& app : *apps.as_array()) {
      if (*app.find("bundle_id")->as_string() == id) return &app;
    }
    return nullptr;
  }

  fs::path root_;
};

TEST_F(Applications, FirstIdWinsAndOnlyVisibleApplicationsCount) {
  entry(home(), "org.example.Editor.desktop", "Type=Application\nName=Home Editor\n");
  entry(system(), "org.example.Editor.desktop", "Type=Application\nName=System Editor\n");
  // A hidden copy in the data home hides the system's entry of that id.
  entry(home(), "org.example.Gone.desktop", "Type=Application\nName=Gone\nHidden=true\n");
  entry(system(), "org.example.Gone.desktop", "Type=Application\nName=Gone\n");
  entry(system(), "org.example.Quiet.desktop", "Type=Application\nName=Quiet\nNoDisplay=true\n");
  // Only entries of the type Application count, so a link is left out.
  entry(system(), "org.example.Link.desktop", "Type=Link\nName=Link\nURL=https://example.org\n");
  // The repeated header and the last line, a key without a value, make the file malformed. It is
  // dropped whole, although its first lines alone would be a good entry.
  entry(system(), "broken.desktop", "Type=Application\nName=Broken\n[Desktop Entry]\nName");
  // Subfolders give the id its prefix.
  entry(system(), "kde/viewer.desktop", "Type=Application\nName=Viewer\n");

  const Value apps = list();
  EXPECT_EQ(field(apps, "bundle_id"), (std::vector<std::string>{"org.example.Editor", "kde-viewer"}));
  EXPECT_EQ(field(apps, "name"), (std::vector<std::string>{"Home Editor", "Viewer"}));
}

TEST_F(Applications, ChineseNameLeadsAndAliasesHoldEveryName) {
  // The aliases start with the displayed name, then the plain Name, the id and an English name.
  // One translation is taken per language: zh_CN goes before zh and en before en_GB, so 笔记 and
  // "Notes GB" do not appear.
  entry(system(), "com.example.Notes.desktop",
        "Type=Application\nName=Notes\nName[zh_CN]=备忘录\nName[zh]=笔记\nName[en]=Notes EN\nName[en_GB]=Notes GB\n");
  // A name of blanks counts as missing, so the plain Name leads. Without an en name, the en_GB one
  // serves as the English alias.
  entry(system(), "com.example.Plain.desktop", "Type=Application\nName=Plain\nName[zh_CN]=  \nName[en_GB]=Plain GB\n");
  // With no name at all, the id takes its place.
  entry(system(), "com.example.Nameless.desktop", "Type=Application\n");

  const Value apps = list();
  const Value* notes = app(apps, "com.example.Notes");
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(*notes->find("name")->as_string(), "备忘录");
  EXPECT_EQ(*notes->find("aliases"), Value(tovu::json::Array{"备忘录", "Notes", "com.example.Notes", "Notes EN"}));
  const Value* plain = app(apps, "com.example.Plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(*plain->find("name")->as_string(), "Plain");
  EXPECT_EQ(*plain->find("aliases"), Value(tovu::json::Array{"Plain", "com.example.Plain", "Plain GB"}));
  const Value* nameless = app(apps, "com.example.Nameless");
  ASSERT_NE(nameless, nullptr);
  EXPECT_EQ(*nameless->find("name")->as_string(), "com.example.Nameless");
}

TEST_F(Applications, TheNameFollowsTheInterfaceLanguage) {
  entry(system(), "chromium.desktop",
        "Type=Application\nName=Chromium Web Browser\nName[zh_CN]=Chromium 网页浏览器\nName[en_GB]=Chromium Web Browser\n");
  entry(system(), "com.example.Only.desktop", "Type=Application\nName=\nName[zh]=只有中文\n");
  // Returns copies, since the list they are found in is gone when the lambda ends.
  const auto names = [] {
    const Value apps = list();
    return std::pair(*app(apps, "chromium")->find("aliases"), *app(apps, "com.example.Only")->find("name")->as_string());
  };
  // The en_GB name equals the plain Name, so it is listed once. The second application has only a
  // Chinese name, which is shown in either language.
  EXPECT_EQ(names(), std::pair(Value(tovu::json::Array{"Chromium 网页浏览器", "Chromium Web Browser", "chromium"}),
                               std::string("只有中文")));
  // A list kept in Chinese is not served in English, nor the other way round.
  tovu_ui_set_language(R"({"language":"en","strings":{}})");
  EXPECT_EQ(names(), std::pair(Value(tovu::json::Array{"Chromium Web Browser", "chromium", "Chromium 网页浏览器"}),
                               std::string("只有中文")));
  // The language outlives the fixture, so the test ends with Chinese set again, which is also what
  // the tests on Chinese names expect.
  tovu_ui_set_language(R"({"language":"zh","strings":{}})");
  EXPECT_EQ(*app(list(), "chromium")->find("name")->as_string(), "Chromium 网页浏览器");
}

TEST_F(Applications, NamesSortIgnoringCaseAndByNumberValue) {
  // The file names run against the expected order, so sorting by id would fail. Comparing bytes
  // would put "Beta" before "alpha" and "Item 10" before "Item 2".
  entry(system(), "a.desktop", "Type=Application\nName=Item 10\n");
  entry(system(), "b.desktop", "Type=Application\nName=item 3\n");
  entry(system(), "c.desktop", "Type=Application\nName=Item 2\n");
  entry(system(), "d.desktop", "Type=Application\nName=Beta\n");
  entry(system(), "e.desktop", "Type=Application\nName=alpha\n");
  EXPECT_EQ(field(list(), "name"), (std::vector<std::string>{"alpha", "Beta", "Item 2", "item 3", "Item 10"}));
}

TEST_F(Applications, ScanIsKeptForThirtySeconds) {
  entry(system(), "first.desktop", "Type=Application\nName=First\n");
  const Value before = list();
  entry(system(), "second.desktop", "Type=Application\nName=Second\n");
  // The second entry is already on disk, so an equal list proves that the kept scan was served.
  EXPECT_EQ(list(), before);
  native::testing::age_application_cache(29);
  EXPECT_EQ(list(), before);
  // The ages add up: 29 + 1.5 is 30.5 seconds, just past the limit, and the next call scans again.
  native::testing::age_application_cache(1.5);
  EXPECT_EQ(field(list(), "bundle_id"), (std::vector<std::string>{"first", "second"}));
}

TEST_F(Applications, IconsBecomeSixtyFourPixelDataUrls) {
  // The picture is 2 x 2 whatever its folder says, so the 64 pixels checked below can only come
  // from scaling.
  png(fs::path(system()) / "icons/hicolor/48x48/apps/themed.png");
  png(root_ / "absolute.png");
  write(root_ / "not-png.svg", "<svg/>");
  entry(system(), "themed.desktop", "Type=Application\nName=Themed\nIcon=themed\n");
  // An icon is given either as a theme name, looked up under icons, or as an absolute path that is
  // read directly.
  entry(system(), "absolute.desktop", "Type=Application\nName=Absolute\nIcon=" + (root_ / "absolute.png").string() + "\n");
  entry(system(), "vector.desktop", "Type=Application\nName=Vector\nIcon=" + (root_ / "not-png.svg").string() + "\n");
  entry(system(), "unknown.desktop", "Type=Application\nName=Unknown\nIcon=no-such-icon\n");

  const Value apps = list();
  for (const char* id : {"themed", "absolute"}) {
    SCOPED_TRACE(id);
    const Value* icon = app(apps, id)->find("icon");
    ASSERT_NE(icon, nullptr);
    const std::string_view url = *icon->as_string();
    const std::string_view prefix = "data:image/png;base64,";
    ASSERT_TRUE(url.starts_with(prefix));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(tovu::base64::decode_append(url.substr(prefix.size()), bytes));
    // Makes sure that the bytes up to index 25 can be read below.
    ASSERT_GT(bytes.size(), 26u);
    // PNG stores its numbers with the highest byte first. The signature takes 8 bytes and the
    // chunk's length and type 8 more, so the IHDR data starts at 16: the width, the height at 20,
    // the bit depth at 24 and the colour type at 25.
    const auto be32 = [&](std::size_t at) {
      return (std::uint32_t{bytes[at]} << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
    };
    EXPECT_EQ(be32(16), 64u);  // IHDR width
    EXPECT_EQ(be32(20), 64u);  // and height
    EXPECT_EQ(bytes[25], 6);   // RGBA
  }
  // An icon that cannot be used leaves the member out, and the application itself stays in the
  // list.
  EXPECT_EQ(app(apps, "vector")->find("icon"), nullptr);
  EXPECT_EQ(app(apps, "unknown")->find("icon"), nullptr);
}

TEST_F(Applications, IdForNameFoldsCase) {
  entry(system(), "org.example.Straße.desktop", "Type=Application\nName=Straße\n");
  entry(system(), "org.example.Mail.desktop", "Type=Application\nName=Mail\n");
  entry(system(), "org.example.Mail2.desktop", "Type=Application\nName=mail\n");
  // Full case folding turns ß into ss, so both sides become "strasse"; lowering the letters one by
  // one would not match them.
  EXPECT_EQ(native::application_id_for_name("STRASSE"), "org.example.Straße");
  // Two applications match here once case is folded, and a single id is returned, that of
  // org.example.Mail.
  EXPECT_EQ(native::application_id_for_name("MAIL"), "org.example.Mail");
  // The whole name has to match; a beginning is not enough.
  EXPECT_EQ(native::application_id_for_name("Mai"), std::nullopt);
}

TEST_F(Applications, FixedAnswerStandsInForTheScan) {
  native::testing::set_applications_answer(R"([{"bundle_id":"x","name":"X","aliases":["X"]}])");
  EXPECT_EQ(field(list(), "bundle_id"), (std::vector<std::string>{"x"}));
  native::testing::set_applications_answer(std::nullopt);
  // Taking the answer back restores the scan. This test wrote no entries, so the list is an empty
  // array and not null.
  EXPECT_TRUE(list().as_array()->empty());
}

}  // namespace
