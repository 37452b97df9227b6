/*
 * These tests cover the text form of the launch metadata in both directions. Field lists are
 * turned into object or positional JSON by the support helpers, decoded, and compared by value or
 * by error message. The public decoder gives one general message for all the bad input here, so
 * the last test calls the record reader directly to see the exact reason and position.
 */
#include "platform/launch/launch_spec.h"

#include <gtest/gtest.h>

#include <string>

#include "domain/record/record.h"
#include "support/record_text.h"

namespace {

using tovu::platform::launch::LaunchSpec;
using tovu::testing::array_text;
using tovu::testing::Fields;
using tovu::testing::object_text;
using tovu::testing::outcome;
using tovu::testing::repeated;
using tovu::testing::with;
using tovu::testing::without;

// The order matters: it is the order of the values in the positional form and the order in which
// the encoder writes the keys. The values are raw JSON, hence the inner quotes.
const Fields kSpec = {
    {"data_dir", "\"/home/ana/.tovu\""},
    {"resources", "\"/home/ana/Applications/TOVU.app/Contents/Resources\""},
    {"service_binary", "\"/home/ana/Applications/TOVU.app/Contents/MacOS/tovu-service\""},
    {"gui_app", "\"/home/ana/Applications/TOVU.app/Contents/Helpers/TOVUClient.app\""},
    {"installed", "true"},
};

const std::string kInvalid = "Invalid launch metadata";

TEST(LaunchSpec, WritesIndentedTextAndReadsItBack) {
  auto spec = LaunchSpec::decode(object_text(kSpec));
  ASSERT_TRUE(spec) << spec.error().message;
  EXPECT_EQ(spec->service_binary, "/home/ana/Applications/TOVU.app/Contents/MacOS/tovu-service");
  EXPECT_EQ(spec->encode(),
            "{\n"
            "  \"data_dir\": \"/home/ana/.tovu\",\n"
            "  \"resources\": \"/home/ana/Applications/TOVU.app/Contents/Resources\",\n"
            "  \"service_binary\": \"/home/ana/Applications/TOVU.app/Contents/MacOS/"
            "tovu-service\",\n"
            "  \"gui_app\": \"/home/ana/Applications/TOVU.app/Contents/Helpers/TOVUClient.app\",\n"
            "  \"installed\": true\n"
            "}");
  // Decoding the encoder's own output must give an equal value, so a field dropped on either side
  // would show up here.
  auto again = LaunchSpec::decode(*spec->encode());
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *spec);
}

TEST(LaunchSpec, NoGuiApplicationIsWrittenAsNull) {
  // The optional application and the installed flag are left at their defaults, which come out as
  // null and false.
  LaunchSpec spec;
  spec.data_dir = "/srv/fixture data";
  spec.resources = "/srv/res";
  spec.service_binary = "/srv/bin/tovu-service";
  EXPECT_EQ(spec.encode(),
            "{\n"
            "  \"data_dir\": \"/srv/fixture data\",\n"
            "  \"resources\": \"/srv/res\",\n"
            "  \"service_binary\": \"/srv/bin/tovu-service\",\n"
            "  \"gui_app\": null,\n"
            "  \"installed\": false\n"
            "}");
  // A lone 0x80 byte is not valid UTF-8, so the path cannot be written as JSON text and encoding
  // has to fail.
  spec.resources = "/srv/\x80";
  EXPECT_EQ(outcome(spec.encode()), "Cannot encode launch metadata");
}

TEST(LaunchSpec, DecodingTable) {
  // Drops the last entry, "installed", leaving four values that are each in their right position.
  Fields four = kSpec;
  four.pop_back();
  struct Case {
    const char* what;
    std::string text;
    std::string outcome;
  };
  // The object form may leave out gui_app, but the positional form may not: without it, "true"
  // would move into the fourth place and the fifth would be absent. The positional form therefore
  // needs exactly five values, with null standing for no application.
  const Case cases[] = {
      {"without gui_app", object_text(without(kSpec, "gui_app")), "ok"},
      {"gui_app null", object_text(with(kSpec, "gui_app", "null")), "ok"},
      {"relative paths are not judged", object_text(with(kSpec, "data_dir", "\"data\"")), "ok"},
      {"positional, five values", array_text(kSpec), "ok"},
      {"positional, gui_app null", array_text(with(kSpec, "gui_app", "null")), "ok"},
      {"positional, gui_app left off", array_text(without(kSpec, "gui_app")), kInvalid},
      {"positional, four values", array_text(four), kInvalid},
      {"positional, six values", array_text(with(kSpec, "extra", "1")), kInvalid},
      {"without installed", object_text(without(kSpec, "installed")), kInvalid},
      {"installed null", object_text(with(kSpec, "installed", "null")), kInvalid},
      {"installed as text", object_text(with(kSpec, "installed", "\"true\"")), kInvalid},
      {"data_dir null", object_text(with(kSpec, "data_dir", "null")), kInvalid},
      {"gui_app as number", object_text(with(kSpec, "gui_app", "0")), kInvalid},
      {"extra key", object_text(with(kSpec, "pid", "1")), kInvalid},
      {"repeated key", object_text(repeated(kSpec, "resources")), kInvalid},
      {"key in another case", object_text(with(without(kSpec, "installed"), "Installed", "true")),
       kInvalid},
      {"trailing text", object_text(kSpec) + ",", kInvalid},
      {"empty", "", kInvalid},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(LaunchSpec::decode(c.text)), c.outcome) << c.what;
  }
  // The "ok" in the table says nothing about the value, so this confirms that an omitted key
  // decodes to an empty optional.
  auto without_gui = LaunchSpec::decode(object_text(without(kSpec, "gui_app")));
  ASSERT_TRUE(without_gui);
  EXPECT_FALSE(without_gui->gui_app);
}

// Goes around LaunchSpec::decode, which would replace these messages with the general one.
TEST(LaunchSpec, ReaderMessages) {
  using tovu::platform::launch::launch_spec_table;
  struct Case {
    std::string text;
    std::string message;
  };
  // Columns count from 1 in compact text. Four values of 17, 52, 61 and 65 characters, three
  // commas and two brackets make 200, the closing bracket. With "true" added the fifth value ends
  // at 204, the comma is 205 and the surplus "1" is 206. In the object, column 272 is the closing
  // quote of "pid". Changing a path in kSpec moves all three.
  const Case cases[] = {
      {object_text(with(kSpec, "pid", "1")),
       "unknown field `pid`, expected one of `data_dir`, `resources`, `service_binary`, "
       "`gui_app`, `installed` at line 1 column 272"},
      {array_text(without(kSpec, "installed")),
       "invalid length 4, expected struct LaunchSpec with 5 elements at line 1 column 200"},
      {array_text(with(kSpec, "extra", "1")), "trailing characters at line 1 column 206"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(tovu::domain::record::from_text(c.text, launch_spec_table())), c.message);
  }
}

}  // namespace
