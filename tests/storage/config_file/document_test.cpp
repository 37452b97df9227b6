/*
 * Checks the in-memory side of config.toml: the rules a document must satisfy, its encoding as
 * TOML, and reading that text back. Documents are either built in code or obtained through read,
 * which parses the text and then converts the tree. No test here opens a file. Errors are compared
 * by their full message, so the fixed wording is part of what is being kept.
 */
#include "storage/config_file/document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/parse.h"

namespace {

namespace cf = tovu::storage::config_file;
using tovu::domain::model::jobs::Source;
using tovu::json::Value;

// A text that does not parse is reported, and a default Value lets the test carry on.
Value json(const std::string& text) {
  auto value = tovu::json::parse(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : Value();
}

// Leaves revision and token_hint at their defaults; tests that need them set them afterwards.
Source source(std::string id, std::string kind, const std::string& config = "{}") {
  Source s;
  s.id = std::move(id);
  s.name = "Name " + s.id;
  s.kind = std::move(kind);
  s.enabled = true;
  s.sensitivity = "normal";
  s.config = json(config);
  s.created_at = 1700000000000;
  return s;
}

std::string checked(const cf::Document& document) {
  auto result = cf::check(document);
  return result ? "ok" : result.error().message;
}

// Either stage can fail, and its message is passed on unchanged. The rules in cf::check are not
// called from here.
tovu::Result<cf::Document> read(const std::string& text) {
  auto root = cf::parse_text(text);
  if (!root) return tovu::fail(root.error().message);
  return cf::Document::from_toml(*root);
}

std::string read_outcome(const std::string& text) {
  auto document = read(text);
  return document ? "ok" : document.error().message;
}

// An id has 1 to 128 bytes, contains no dot and is unique across kinds: the repeated "a" is a
// local source once and a mail source once.
TEST(ConfigDocument, ChecksInOrder) {
  struct Case {
    const char* name;
    std::vector<Source> sources;
    const char* answer;
  };
  // A variable has one owner, whatever the kinds: two mail sources managing
  // TOVU_WORK_MAIL_PASSWORD clash, and so do a webhook and a mail source on TOVU_SHARED. With
  // credential_mode set to reference, the second source only borrows the name and both pass.
  const Case cases[] = {
      {"sources of every kind", {source("a", "sms"), source("b", "mail"), source("c", "local"),
                                 source("d", "webhook"), source("e", "notification")},
       "ok"},
      {"two sms sources", {source("a", "sms"), source("b", "sms")}, "只能配置一个本机短信来源"},
      {"notification options", {source("n", "notification", R"({"sender_only":"yes"})")},
       "通知播报选项须为开关值"},
      {"empty id", {source("", "local")}, "config.toml 来源标识、类型或配置无效；未修改文件"},
      {"id with a dot", {source("a.b", "local")}, "config.toml 来源标识、类型或配置无效；未修改文件"},
      {"id of 129 bytes", {source(std::string(129, 'a'), "local")},
       "config.toml 来源标识、类型或配置无效；未修改文件"},
      {"id of 128 bytes", {source(std::string(128, 'a'), "local")}, "ok"},
      {"repeated id", {source("a", "local"), source("a", "mail")},
       "config.toml 来源标识、类型或配置无效；未修改文件"},
      {"unknown kind", {source("a", "fax")}, "config.toml 来源标识、类型或配置无效；未修改文件"},
      {"config not an object", {source("a", "local", "[1]")},
       "config.toml 来源标识、类型或配置无效；未修改文件"},
      {"variable without prefix", {source("h", "webhook", R"({"token_env":"HOOK_TOKEN"})")},
       "来源变量引用无效或重复；未保存"},
      {"variable with a dash", {source("h", "webhook", R"({"token_env":"TOVU_A-B"})")},
       "来源变量引用无效或重复；未保存"},
      {"two managed mail passwords in one variable",
       {source("m1", "mail", R"({"secret_env":"TOVU_WORK_MAIL_PASSWORD"})"),
        source("m2", "mail", R"({"secret_env":"TOVU_WORK_MAIL_PASSWORD"})")},
       "来源变量引用无效或重复；未保存"},
      {"a webhook and a mail source in one variable",
       {source("h", "webhook", R"({"token_env":"TOVU_SHARED"})"),
        source("m", "mail", R"({"secret_env":"TOVU_SHARED"})")},
       "来源变量引用无效或重复；未保存"},
      {"one of the two only references it",
       {source("m1", "mail", R"({"secret_env":"TOVU_WORK_MAIL_PASSWORD"})"),
        source("m2", "mail",
               R"({"secret_env":"TOVU_WORK_MAIL_PASSWORD","credential_mode":"reference"})")},
       "ok"},
      {"a variable that is not a text passes", {source("h", "webhook", R"({"token_env":7})")},
       "ok"},
      {"a secret in the config", {source("m", "mail", R"({"api_key":"x"})")},
       "来源秘密不能直接写入 config.toml，请使用 .env 变量引用"},
      {"a token in a local source's config", {source("l", "local", R"({"token":"x"})")},
       "来源秘密不能直接写入 config.toml，请使用 .env 变量引用"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The default version and settings pass the check, so the sources alone decide the answer.
    cf::Document document;
    document.sources = c.sources;
    EXPECT_EQ(checked(document), c.answer);
  }

  cf::Document version;
  version.schema_version = 2;
  EXPECT_EQ(checked(version), "config.toml 版本不受支持；未修改文件");
  cf::Document settings;
  settings.settings.theme = "blue";
  EXPECT_EQ(checked(settings), "外观设置无效");
  cf::Document many;
  // Ids run from s0 to s1000 and do not repeat, so the count is the one rule broken. Dropping the
  // last source leaves exactly 1000, which is allowed.
  for (int i = 0; i < 1001; ++i) many.sources.push_back(source("s" + std::to_string(i), "local"));
  EXPECT_EQ(checked(many), "来源数量超出限制");
  many.sources.pop_back();
  EXPECT_EQ(checked(many), "ok");
}

TEST(ConfigDocument, EncodesWhatReadsBackEqual) {
  cf::Document document;
  document.client_theme_pending = true;
  document.settings.theme = "dark";
  // An action without a shortcut has to come back as none. If reading filled the gap with the
  // default, the comparison below would fail.
  document.settings.shortcuts.toggle_mute.reset();
  document.mail_ai_default_migrated = true;
  document.sources = {source("hook", "webhook", R"({"token_env":"TOVU_SOURCE_HOOK_TOKEN",
                                                   "nested":{"list":[1,2.5,"x"],"flag":true}})"),
                      source("mail", "mail", R"({"host":"imap.example.com","port":993})")};
  document.sources[0].token_hint = "abcd";
  document.sources[0].revision = 7;  // revisions stay in the database
  auto text = cf::encode(document);
  ASSERT_TRUE(text) << text.error().message;
  auto back = read(*text);
  ASSERT_TRUE(back) << back.error().message;
  // The 7 was not written, so the document read back has revision 0. The original is brought in
  // line before comparing everything else.
  document.sources[0].revision = 0;
  EXPECT_EQ(*back, document);

  // The key matters on opening: a config.toml without it is refused if the database holds a source
  // other than the built-in one.
  cf::Document empty;
  auto empty_text = cf::encode(empty);
  ASSERT_TRUE(empty_text);
  // An empty list is still written, so the file says it has sources.
  EXPECT_NE(empty_text->find("sources = []"), std::string::npos) << *empty_text;
}

TEST(ConfigDocument, RefusesWhatTomlCannotHold) {
  // TOML has no null, and 9223372036854775808 is one more than a signed 64-bit integer can hold.
  // The last case hides the null in a list, so nested values have to be examined too.
  const char* configs[] = {R"({"a":null})", R"({"a":9223372036854775808})", R"({"a":[null]})"};
  for (const char* config : configs) {
    SCOPED_TRACE(config);
    cf::Document document;
    document.sources = {source("l", "local", config)};
    auto text = cf::encode(document);
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().message, "无法编码 config.toml；配置包含不支持的类型");
  }
  // The largest signed 64-bit value itself still fits.
  cf::Document largest;
  largest.sources = {source("l", "local", R"({"a":9223372036854775807})")};
  EXPECT_TRUE(cf::encode(largest));

  cf::Document huge;
  huge.sources = {source("l", "local")};
  // The name alone takes 8388608 bytes, so with the keys around it the text is longer than 8 MiB.
  // All its values are of types TOML can hold, which leaves size as the reason.
  huge.sources[0].name = std::string(8 * 1024 * 1024, 'x');
  auto text = cf::encode(huge);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().message, "config.toml 超出大小限制；未保存");
}

TEST(ConfigDocument, ReadsWithDefaultsAndFixedMessages) {
  struct Case {
    const char* name;
    std::string text;
    const char* answer;
  };
  // Unknown keys are ignored, while a wrong type gives the same message at the root, in the
  // settings and in a source, without naming the key. The invalid byte sits in a TOML comment, so
  // the encoding is checked over the whole text.
  const Case cases[] = {
      {"empty file", "", "ok"},
      {"unknown keys", "colour = 'red'\n[extra]\na = 1\n", "ok"},
      {"not UTF-8", "schema_version = 1\n# \xff\n", "config.toml 必须为 UTF-8"},
      {"syntax error", "schema_version = \n", "config.toml 语法无效；未修改文件，内容已隐藏"},
      {"a key given twice", "schema_version = 1\nschema_version = 1\n",
       "config.toml 语法无效；未修改文件，内容已隐藏"},
      {"wrong type at the root", "client_theme_pending = 'yes'\n",
       "config.toml 字段类型无效；未修改文件"},
      {"negative version", "schema_version = -1\n", "config.toml 字段类型无效；未修改文件"},
      {"wrong type in the settings", "[settings]\nretention_days = 'week'\n",
       "config.toml 字段类型无效；未修改文件"},
      {"a source without its keys", "[[sources]]\nid = 'a'\n", "config.toml 字段类型无效；未修改文件"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_outcome(c.text), c.answer);
  }
  auto defaults = read("");
  ASSERT_TRUE(defaults);
  // Missing keys take the defaults of Document, so an empty file equals a default document.
  EXPECT_EQ(*defaults, cf::Document{});
}

TEST(ConfigDocument, AnEmptyShortcutsTableMeansTheDefaultShortcuts) {
  using tovu::domain::model::settings::ShortcutSettings;
  // The header alone, without entries, stands for the defaults and not for a table with every
  // action removed.
  auto empty = read("[settings.shortcuts]\n");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->settings.shortcuts, ShortcutSettings{});

  // A table with any entry is read key by key: actions left out have none.
  auto partial = read("[settings.shortcuts]\nenabled = false\n");
  ASSERT_TRUE(partial);
  EXPECT_FALSE(partial->settings.shortcuts.enabled);
  // The default shortcuts do include this action, so an empty value shows that they were not
  // merged into the partial table.
  EXPECT_FALSE(partial->settings.shortcuts.toggle_mute.has_value());
  EXPECT_FALSE(partial->settings.shortcuts.check_and_speak.has_value());
}

}  // namespace
