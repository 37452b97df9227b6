/*
 * Builds TOML trees in memory, writes them and checks the text in two ways. Golden strings fix the
 * exact layout, and a round trip parses the text with toml++ and compares each value with the tree
 * it came from. The comparison walks both trees together through expect_table and expect_value,
 * which call each other for nested data. The cases move from a whole configuration document to
 * empty tables, key quoting, arrays and the number forms of 32-bit and 64-bit floats.
 */
#include "base/toml/write.h"

#include <gtest/gtest.h>
#include <toml++/toml.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

using tovu::toml::Array;
using tovu::toml::Float;
using tovu::toml::Table;
using tovu::toml::TableArray;
using tovu::toml::Value;

// Compares bits, because == would accept 0.0 for -0.0. NaN is handled first, since its bits may
// differ after reading and it never equals itself.
bool same_float(double ours, double theirs, bool is_f32) {
  // toml++ drops the sign of "-nan"; the golden texts check that we write it.
  if (std::isnan(ours)) return std::isnan(theirs);
  // A 32-bit value is written in its own short form, and toml++ reads that as a double. 1.1f is
  // held as 1.100000023841858 but reads back as 1.1; narrowing both sides to float makes them
  // equal again.
  if (is_f32) ours = static_cast<float>(ours), theirs = static_cast<float>(theirs);
  return std::memcmp(&ours, &theirs, sizeof ours) == 0;
}

// Declared ahead because expect_value and expect_table call each other.
void expect_table(const Table& ours, const ::toml::table& theirs, const std::string& path);

// Compares one value of our tree with what toml++ read back from our text.
void expect_value(const Value& ours, const ::toml::node& theirs, const std::string& path) {
  // Adds the path to failure messages from this call and from the calls nested in it.
  SCOPED_TRACE(path);
  if (const auto* text = std::get_if<std::string>(&ours.data)) {
    // The as_... calls of toml++ return null for another type, so each branch checks the type with
    // a fatal assertion before dereferencing. That assertion leaves this call alone; the caller
    // goes on with the next value.
    ASSERT_TRUE(theirs.is_string());
    EXPECT_EQ(*text, theirs.as_string()->get());
  } else if (const auto* number = std::get_if<std::int64_t>(&ours.data)) {
    ASSERT_TRUE(theirs.is_integer());
    EXPECT_EQ(*number, theirs.as_integer()->get());
  } else if (const auto* number = std::get_if<Float>(&ours.data)) {
    ASSERT_TRUE(theirs.is_floating_point());
    EXPECT_TRUE(same_float(number->value, theirs.as_floating_point()->get(), number->is_f32))
        << number->value << " read back as " << theirs.as_floating_point()->get();
  } else if (const auto* flag = std::get_if<bool>(&ours.data)) {
    ASSERT_TRUE(theirs.is_boolean());
    EXPECT_EQ(*flag, theirs.as_boolean()->get());
  } else if (const auto* array = std::get_if<Array>(&ours.data)) {
    ASSERT_TRUE(theirs.is_array());
    const auto& read = *theirs.as_array();
    ASSERT_EQ(array->values.size(), read.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
      expect_value(array->values[i], *read.get(i), path + "[" + std::to_string(i) + "]");
    }
  } else if (const auto* table = std::get_if<Table>(&ours.data)) {
    ASSERT_TRUE(theirs.is_table());
    expect_table(*table, *theirs.as_table(), path);
  } else if (const auto* tables = std::get_if<TableArray>(&ours.data)) {
    // toml++ has no separate type for an array of tables. It reads back as an array, and the loop
    // checks that each element is a table.
    ASSERT_TRUE(theirs.is_array());
    const auto& read = *theirs.as_array();
    ASSERT_EQ(tables->tables.size(), read.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
      ASSERT_TRUE(read.get(i)->is_table());
      expect_table(tables->tables[i], *read.get(i)->as_table(),
                   path + "[" + std::to_string(i) + "]");
    }
  }
}

void expect_table(const Table& ours, const ::toml::table& theirs, const std::string& path) {
  // The loop below looks up our keys alone, so the equal sizes are what rule out extra keys in the
  // text that was read.
  ASSERT_EQ(ours.entries.size(), theirs.size()) << path;
  for (const auto& entry : ours.entries) {
    const ::toml::node* read = theirs.get(entry.key);
    ASSERT_NE(read, nullptr) << path << " lacks key \"" << entry.key << "\"";
    expect_value(entry.value, *read, path + "." + entry.key);
  }
}

// Writes the document, parses the text with toml++ and compares every value.
void expect_round_trip(const Table& document) {
  const std::string text = tovu::toml::write(document);
  // toml++ reports a syntax error by throwing. Catching it here puts the refused text into the
  // failure message.
  try {
    const ::toml::table read = ::toml::parse(text);
    expect_table(document, read, "");
  } catch (const ::toml::parse_error& error) {
    FAIL() << "toml++ refused our text: " << error.description() << "\n" << text;
  }
}

Table rule(const char* word, const char* pronunciation) {
  Table t;
  t.set("word", word);
  t.set("pronunciation", pronunciation);
  t.set("scope", "all");
  return t;
}

// A configuration document shaped like config.toml: plain keys, nested
// sections, arrays of tables at two depths, tables inside array elements.
Table config_document() {
  Table doc;
  doc.set("schema", 1);
  // set_table returns a reference into the document, so later calls on it fill the document
  // itself. In this function each such reference is used for the last time before its parent gets
  // another entry; keep that order when adding keys, as an insertion may move the stored entries.
  Table& settings = doc.set_table("settings");
  settings.set("output_language", "zh");
  Table& speech = settings.set_table("speech");
  speech.set("provider", "minimax");
  // The f suffix matters: the value is marked as 32-bit and prints as 1.1. The same number marked
  // as a double would print 1.100000023841858.
  speech.set("speed", 1.1f);
  speech.set("pitch", -1);
  speech.set("volume", 1.0f);
  Table& dict = speech.set_table("pronunciation_dict");
  dict.set("tone", Array{{"TOVU/Tovu"}});
  dict.set("rules", TableArray{{rule("TOVU", "Tovu"), rule("API", "A P I")}});
  // Holds nothing but tables, so the text has no [settings.speech.profiles] header, just those of
  // en and zh.
  Table& profiles = speech.set_table("profiles");
  Table& en = profiles.set_table("en");
  en.set("voice_id", "coral");
  en.set("speed", 1.1f);
  profiles.set_table("zh").set("pitch", 0);
  settings.set("muted", false);  // after the sections: still written with the plain keys
  settings.set("retention_days", 30);

  Table local;
  local.set("revision", 0);
  local.set("id", "local-ui");
  // Unlike a table that holds only sections, an empty one keeps its header; without it the key
  // would be lost on reading.
  local.set_table("config");
  Table mail;
  mail.set("id", "mail-1");
  Table& config = mail.set_table("config");
  config.set("host", "imap.example.com");
  config.set("port", 993);
  config.set("exclude_keywords", Array{});
  mail.set("created_at", std::int64_t{1700000000000});
  // Both elements write a [sources.config] header. TOML attaches it to the latest [[sources]]
  // above it, so each element must be finished before the next one begins.
  doc.set("sources", TableArray{{local, mail}});
  return doc;
}

TEST(TomlWrite, ConfigDocumentGolden) {
  // A key in TOML belongs to the header above it. That is why muted and retention_days, though set
  // last, must come before [settings.speech].
  EXPECT_EQ(tovu::toml::write(config_document()),
            R"(schema = 1

[settings]
output_language = "zh"
muted = false
retention_days = 30

[settings.speech]
provider = "minimax"
speed = 1.1
pitch = -1
volume = 1.0

[settings.speech.pronunciation_dict]
tone = ["TOVU/Tovu"]

[[settings.speech.pronunciation_dict.rules]]
word = "TOVU"
pronunciation = "Tovu"
scope = "all"

[[settings.speech.pronunciation_dict.rules]]
word = "API"
pronunciation = "A P I"
scope = "all"

[settings.speech.profiles.en]
voice_id = "coral"
speed = 1.1

[settings.speech.profiles.zh]
pitch = 0

[[sources]]
revision = 0
id = "local-ui"

[sources.config]

[[sources]]
id = "mail-1"
created_at = 1700000000000

[sources.config]
host = "imap.example.com"
port = 993
exclude_keywords = []
)");
  // The golden text fixes the layout; this shows that another parser finds the same values in it.
  expect_round_trip(config_document());
}

TEST(TomlWrite, EmptyDocumentsAndTables) {
  EXPECT_EQ(tovu::toml::write(Table{}), "");

  Table doc;
  doc.set_table("a").set_table("b");        // a holds only a section: no [a] header
  doc.set("rules", TableArray{});           // an empty array of tables is a plain key
  doc.set("list", TableArray{{Table{}}});   // an empty element still opens [[list]]
  // "rules" was set after "a" but moves to the front, because below a header it would become part
  // of that section.
  EXPECT_EQ(tovu::toml::write(doc), "rules = []\n\n[a.b]\n\n[[list]]\n");
  expect_round_trip(doc);
}

// Setting an existing key replaces its value in place, even with one of another type, and adds no
// second entry, which TOML would refuse as a duplicate key.
TEST(TomlWrite, SetKeepsFirstPosition) {
  Table doc;
  doc.set("a", 1);
  doc.set("b", 2);
  doc.set("a", "again");
  EXPECT_EQ(tovu::toml::write(doc), "a = \"again\"\nb = 2\n");
}

TEST(TomlWrite, KeysAndStrings) {
  struct Case {
    std::string key;
    std::string key_text;
    std::string value;
    std::string value_text;
  };
  const Case cases[] = {
      {"plain_Key-09", "plain_Key-09", "", R"("")"},
      {"", R"("")", "quote \" and back\\slash", R"("quote \" and back\\slash")"},
      {"a.b", R"("a.b")", "line\nnext\r\ttab", R"("line\nnext\r\ttab")"},
      {"with space", R"("with space")", "\b\f", R"("\b\f")"},
      {"键", R"("键")", "中文 / slash", R"("中文 / slash")"},
      {"new\nline", R"("new\nline")", std::string("nul\0esc\x1b del\x7f", 13),
       R"("nul\u0000esc\u001B del\u007F")"},
      {"'single'", R"("'single'")", "emoji 😀", R"("emoji 😀")"},
  };
  Table all;
  for (const Case& c : cases) {
    Table doc;
    doc.set(c.key, c.value);
    EXPECT_EQ(tovu::toml::write(doc), c.key_text + " = " + c.value_text + "\n");
    // Gathers the pairs, whose keys all differ, so that one round trip covers them together.
    all.set(c.key, c.value);
  }
  expect_round_trip(all);

  // Awkward keys in section headers and inside inline tables.
  Table doc;
  Table& section = doc.set_table("键 1");
  section.set("", 1);
  section.set_table("a.b").set("x\"y", true);
  // An element of a mixed array cannot have a header of its own, so tables in it are written in
  // braces on the same line, with the same key quoting.
  Table inline_table;
  inline_table.set("k e y", "v");
  doc.set("inline", Array{{Value(inline_table), Value(Table{}), Value(1)}});
  EXPECT_EQ(tovu::toml::write(doc),
            "inline = [{ \"k e y\" = \"v\" }, {}, 1]\n\n[\"键 1\"]\n\"\" = 1\n\n"
            "[\"键 1\".\"a.b\"]\n\"x\\\"y\" = true\n");
  expect_round_trip(doc);
}

TEST(TomlWrite, ScalarsAndArrays) {
  Table doc;
  doc.set("min", std::numeric_limits<std::int64_t>::min());
  doc.set("max", std::numeric_limits<std::int64_t>::max());
  // Must widen to a 64-bit integer without turning negative.
  doc.set("u32", std::uint32_t{4294967295u});
  doc.set("yes", true);
  // The outer braces make the Array and the inner ones fill its values, so Array{{1, 2}} has two
  // elements and Array{} has none.
  doc.set("nested", Array{{Array{{1, 2}}, Array{}, Array{{"x", 1.5}}}});
  Table element;
  element.set("a", 1);
  // t has no plain keys, so [[t.tables]] appears without a [t] header.
  doc.set_table("t").set("tables", TableArray{{element}});
  Table inner;
  // The same kind of value as t.tables, but inside an inline table, where [[...]] headers cannot
  // appear; it is written as an array of inline tables.
  inner.set("rows", TableArray{{element, element}});
  doc.set("inline_table", Array{{Value(inner)}});
  EXPECT_EQ(tovu::toml::write(doc),
            "min = -9223372036854775808\nmax = 9223372036854775807\nu32 = 4294967295\n"
            "yes = true\nnested = [[1, 2], [], [\"x\", 1.5]]\n"
            "inline_table = [{ rows = [{ a = 1 }, { a = 1 }] }]\n\n[[t.tables]]\na = 1\n");
  expect_round_trip(doc);
}

TEST(TomlWrite, Floats) {
  struct Case {
    Value value;
    const char* text;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Whole numbers keep ".0" so that they read back as floats, not integers. Large values switch to
  // an exponent at 1e16 for doubles and 1e13 for 32-bit floats; among small ones, 1e-5 and 1e-6f
  // stay plain and 1e-7 does not. The last two rows show that the is_f32 flag picks the form: 1.1f
  // widened and marked as a double prints all its digits.
  const Case cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {0.1, "0.1"},
      {-2.5, "-2.5"},
      {100.0, "100.0"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {1e21, "1e21"},
      {1e-5, "0.00001"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {1.234e33, "1.234e33"},
      {123456.789, "123456.789"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {nan, "nan"},
      {-nan, "-nan"},
      {inf, "inf"},
      {-inf, "-inf"},
      // 32-bit floats print their own shortest form.
      {1.1f, "1.1"},
      {1.0f, "1.0"},
      {0.0f, "0.0"},
      {0.55f, "0.55"},
      {16777216.0f, "16777216.0"},
      {1e13f, "1e13"},
      {1e12f, "1000000000000.0"},
      {1e-6f, "0.000001"},
      {1e-7f, "1e-7"},
      {3.4028235e38f, "3.4028235e38"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
      {Float{1.1, false}, "1.1"},
      {Float{static_cast<double>(1.1f), false}, "1.100000023841858"},
  };
  Table all;
  int i = 0;
  for (const Case& c : cases) {
    Table doc;
    doc.set("x", c.value);
    EXPECT_EQ(tovu::toml::write(doc), std::string("x = ") + c.text + "\n");
    // Numbered keys keep the values apart, since a repeated key would replace the one before.
    all.set("x" + std::to_string(i++), c.value);
  }
  // same_float does the comparing here, so the sign of -0.0 is checked after reading, while the
  // sign of -nan rests on the text check above.
  expect_round_trip(all);
}

}  // namespace
