/*
 * Checks that std::filesystem::path members travel as plain JSON strings. One table drives both
 * directions: text or a parsed value is read into a struct, compared and written back, while a
 * number is refused with its position.
 */
#include "domain/record/file_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "domain/record/record.h"

namespace {

namespace record = tovu::domain::record;
namespace fs = std::filesystem;

struct Place {
  fs::path root;
  std::optional<fs::path> extra;
};

const record::Table<Place>& place_table() {
  static const record::Table<Place> table{
      "Place",
      record::Unknown::refuse,
      {record::required("root", &Place::root), record::optional("extra", &Place::extra)}};
  return table;
}

TEST(FilePath, ReadsAndWritesPathsAsStrings) {
  // Text is written in declaration order with the empty optional as null, so the input needs
  // exactly this layout to equal the output byte for byte.
  const std::string text = "{\"root\":\"/srv/数据/a b\",\"extra\":null}";
  auto place = record::from_text(text, place_table());
  ASSERT_TRUE(place) << place.error().message;
  EXPECT_EQ(place->root, fs::path("/srv/数据/a b"));
  EXPECT_FALSE(place->extra);
  EXPECT_EQ(record::to_text(*place, place_table()), text);

  auto value = tovu::json::parse("{\"extra\":\"rel/x\",\"root\":\"/\"}");
  ASSERT_TRUE(value);
  auto from_value = record::from_value(*value, place_table());
  ASSERT_TRUE(from_value);
  EXPECT_EQ(from_value->extra, fs::path("rel/x"));
  // The table declares `root` first, but an object value orders its keys by bytes, so `extra`
  // comes out ahead of it here.
  EXPECT_EQ(tovu::json::write_compact(record::to_value(*from_value, place_table())),
            "{\"extra\":\"rel/x\",\"root\":\"/\"}");
}

TEST(FilePath, RefusesWhatIsNotAString) {
  auto place = record::from_text("{\"root\":1}", place_table());
  ASSERT_FALSE(place);
  EXPECT_EQ(place.error().message,
            "invalid type: integer `1`, expected a string at line 1 column 9");
}

}  // namespace
