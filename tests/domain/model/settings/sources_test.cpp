// The `sources` list of config.toml.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/json/parse.h"
#include "base/toml/read.h"
#include "base/toml/write.h"
#include "domain/model/settings/sources.h"
#include "support/record_text.h"

namespace tovu::domain::model::settings {
namespace {

using tovu::testing::outcome;

// Converts job sources into a TOML array of tables, writes it as text, and reads it back to
// compare with the originals. The revision is not carried into TOML, so a source read back has
// revision 0, while the list order and the other fields survive. This helper builds a source from
// an id, a revision and a JSON config; a config that does not parse is recorded as a test failure
// and leaves the field at its default.
jobs::Source source(std::string id, std::uint64_t revision, std::string_view config) {
  jobs::Source out;
  out.revision = revision;
  out.id = std::move(id);
  // The name is built from the stored id because the parameter has already been moved from.
  out.name = "Name " + out.id;
  out.kind = "webhook";
  out.enabled = true;
  out.sensitivity = "normal";
  out.created_at = 1700000000000;
  Result<json::Value> value = json::parse(config);
  EXPECT_TRUE(value) << config;
  if (value) out.config = std::move(*value);
  return out;
}

TEST(SourcesList, WrittenWithoutRevisionsInListOrder) {
  // The ids are out of alphabetical order, so sorting would show up as a changed list. The
  // revisions run from 0 to the largest signed 64-bit integer, and none of them may appear in the
  // output.
  const std::vector<jobs::Source> sources = {
      source("b", 0, "{}"),
      source("a", 7, R"({"token_env":"TOVU_A","keys":["x","y"],"nested":{"n":1}})"),
      source("c", static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()), "{}"),
  };
  const Result<toml::TableArray> tables = sources_to_toml(sources);
  ASSERT_TRUE(tables) << tables.error().message;
  ASSERT_EQ(tables->tables.size(), 3u);
  for (const toml::Table& table : tables->tables) {
    EXPECT_EQ(table.find("revision"), nullptr);
    ASSERT_FALSE(table.entries.empty());
    EXPECT_EQ(table.entries.front().key, "id");
  }

  toml::Table document;
  document.set("sources", *tables);
  const std::string text = toml::write(document);
  EXPECT_EQ(text.find("revision"), std::string::npos) << text;
  // `source` does not set summary_enabled, so the false here is the default, written out all the
  // same.
  EXPECT_TRUE(text.starts_with("[[sources]]\nid = \"b\"\nname = \"Name b\"\nkind = \"webhook\"\n"
                               "enabled = true\nsensitivity = \"normal\"\n"
                               "summary_enabled = false\ncreated_at = 1700000000000\n"))
      << text;

  // Read back, each source has revision 0 and is otherwise the same.
  const Result<json::Value> parsed = toml::parse(text);
  ASSERT_TRUE(parsed) << parsed.error().message;
  const json::Array& read = *parsed->find("sources")->as_array();
  // Equal sizes are required before the loop uses one index for both lists.
  ASSERT_EQ(read.size(), sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    jobs::Source expected = sources[i];
    expected.revision = 0;
    EXPECT_EQ(jobs::Source::from_value(read[i]), expected) << sources[i].id;
  }
}

TEST(SourcesList, EmptyListAndFailures) {
  const Result<toml::TableArray> none = sources_to_toml({});
  ASSERT_TRUE(none);
  toml::Table document;
  document.set("sources", *none);
  // An empty list still writes its key, since without any source there is no [[sources]] header to
  // show it.
  EXPECT_EQ(toml::write(document), "sources = []\n");

  // One source that TOML cannot hold fails the whole list with its error.
  const std::vector<jobs::Source> sources = {source("a", 1, "{}"),
                                             source("b", 2, R"({"secret_env":null})")};
  // The first source converts, but the null in the second has no TOML form. The result is then an
  // error, not a list holding only the first source.
  const Result<toml::TableArray> failed = sources_to_toml(sources);
  ASSERT_FALSE(failed);
  EXPECT_EQ(outcome(failed), outcome(sources[1].to_toml()));
}

}  // namespace
}  // namespace tovu::domain::model::settings
