#include "platform/package/manifest.h"

#include <gtest/gtest.h>

#include <string>

#include "base/json/write.h"
#include "domain/record/record.h"
#include "support/record_text.h"

namespace {

using tovu::platform::package::check_build_identity;
using tovu::platform::package::kManifestLimit;
using tovu::platform::package::Manifest;
using tovu::testing::array_text;
using tovu::testing::Fields;
using tovu::testing::object_text;
using tovu::testing::outcome;
using tovu::testing::repeated;
using tovu::testing::with;
using tovu::testing::without;

const Fields kManifest = {
    {"schema", "1"},
    {"layout", "\"user-session-service\""},
    {"contract", "1"},
    {"installation_contract", "1"},
    {"identifier", "\"com.vantorq.tovu.release\""},
    {"client_identifier", "\"com.vantorq.tovu.release.client\""},
    {"build_id", "\"2026.11.14-3f9c2e1\""},
    {"version", "\"1.4.0\""},
    {"development", "false"},
    {"service", "\"Contents/MacOS/tovu-service\""},
    {"cli", "\"Contents/MacOS/tovu\""},
    {"client", "\"Contents/Helpers/TOVUClient.app\""},
    {"resources", "\"Contents/Resources\""},
    {"supported_database_schemas", "[1,2,3,4,5,6]"},
};

std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

const std::string kCannotDecode = "Cannot decode package manifest";

TEST(Manifest, DecodesAndWritesAllFourteenKeys) {
  const std::string text = object_text(kManifest);
  auto manifest = Manifest::decode(text);
  ASSERT_TRUE(manifest) << manifest.error().message;
  EXPECT_EQ(manifest->build_id, "2026.11.14-3f9c2e1");
  EXPECT_EQ(manifest->supported_database_schemas, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(manifest->write_json(), text);
  EXPECT_EQ(tovu::json::write_compact(manifest->to_json_value()),
            "{\"build_id\":\"2026.11.14-3f9c2e1\",\"cli\":\"Contents/MacOS/tovu\","
            "\"client\":\"Contents/Helpers/TOVUClient.app\","
            "\"client_identifier\":\"com.vantorq.tovu.release.client\",\"contract\":1,"
            "\"development\":false,\"identifier\":\"com.vantorq.tovu.release\","
            "\"installation_contract\":1,\"layout\":\"user-session-service\","
            "\"resources\":\"Contents/Resources\",\"schema\":1,"
            "\"service\":\"Contents/MacOS/tovu-service\","
            "\"supported_database_schemas\":[1,2,3,4,5,6],\"version\":\"1.4.0\"}");
  EXPECT_EQ(outcome(check_build_identity(*manifest, false)), "ok");
}

TEST(Manifest, DecodingTable) {
  struct Case {
    const char* what;
    std::string text;
    std::string outcome;
  };
  Fields short_array = kManifest;
  short_array.pop_back();
  const Case cases[] = {
      {"positional form", array_text(kManifest), "ok"},
      {"keys in another order", object_text({kManifest.rbegin(), kManifest.rend()}), "ok"},
      {"whitespace around", " \n\t" + object_text(kManifest) + " \r\n", "ok"},
      {"no installation_contract", object_text(without(kManifest, "installation_contract")), "ok"},
      {"extra key", object_text(with(kManifest, "note", "\"harmless\"")), kCannotDecode},
      {"key in another case", object_text(with(without(kManifest, "cli"), "CLI", "\"x\"")),
       kCannotDecode},
      {"repeated key", object_text(repeated(kManifest, "version")), kCannotDecode},
      {"missing key", object_text(without(kManifest, "client")), kCannotDecode},
      {"null installation_contract", object_text(with(kManifest, "installation_contract", "null")),
       kCannotDecode},
      {"null development", object_text(with(kManifest, "development", "null")), kCannotDecode},
      {"schema 1.0", object_text(with(kManifest, "schema", "1.0")), kCannotDecode},
      {"schema -1", object_text(with(kManifest, "schema", "-1")), kCannotDecode},
      {"schema as text", object_text(with(kManifest, "schema", "\"1\"")), kCannotDecode},
      {"contract above u32", object_text(with(kManifest, "contract", "4294967296")), kCannotDecode},
      {"schemas element fraction",
       object_text(with(kManifest, "supported_database_schemas", "[1,2.5]")), kCannotDecode},
      {"schemas not a list", object_text(with(kManifest, "supported_database_schemas", "6")),
       kCannotDecode},
      {"development as 0", object_text(with(kManifest, "development", "0")), kCannotDecode},
      {"short array", array_text(short_array), kCannotDecode},
      {"long array", array_text(with(kManifest, "extra", "1")), kCannotDecode},
      {"trailing value", object_text(kManifest) + "x", kCannotDecode},
      {"not an object", "\"manifest\"", kCannotDecode},
      {"empty", "", kCannotDecode},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(Manifest::decode(c.text)), c.outcome) << c.what;
  }
}

TEST(Manifest, SizeLimitCountsTheWholeFile) {
  const std::string text = object_text(kManifest);
  std::string at_limit = text + std::string(kManifestLimit - text.size(), ' ');
  ASSERT_EQ(at_limit.size(), 16384u);
  EXPECT_EQ(outcome(Manifest::decode(at_limit)), "ok");
  EXPECT_EQ(outcome(Manifest::decode(at_limit + " ")), "Package manifest exceeds its limit");
}

TEST(Manifest, ValidationTable) {
  const std::string identity = "Unsupported Service package identity, layout or contract";
  const std::string build = "Invalid package build identity";
  const std::string development =
      "Development packages cannot be installed as a production release";
  const std::string schemas = "Unsupported package database contract";
  struct Case {
    const char* what;
    Fields fields;
    std::string production;   // development packages not allowed
    std::string development;  // allowed
  };
  const std::string b128(128, 'b');
  const Case cases[] = {
      {"valid", kManifest, "ok", "ok"},
      {"no installation_contract", without(kManifest, "installation_contract"), identity, identity},
      {"schema 2", with(kManifest, "schema", "2"), identity, identity},
      {"contract 0", with(kManifest, "contract", "0"), identity, identity},
      {"layout with a blank", with(kManifest, "layout", "\"user-session-service \""), identity,
       identity},
      {"other identifier", with(kManifest, "identifier", "\"com.vantorq.tovu\""), identity,
       identity},
      {"other client path", with(kManifest, "client", "\"Contents/Helpers/Other.app\""), identity,
       identity},
      {"resources with a slash", with(kManifest, "resources", "\"Contents/Resources/\""), identity,
       identity},
      // Identity is judged before the build texts.
      {"identity first", with(with(kManifest, "schema", "2"), "version", "\"\""), identity,
       identity},
      {"build_id of 128 bytes", with(kManifest, "build_id", "\"" + b128 + "\""), "ok", "ok"},
      {"build_id of 129 bytes", with(kManifest, "build_id", "\"" + b128 + "b\""), build, build},
      {"128 bytes of Chinese", with(kManifest, "version", "\"v2" + repeat("版", 42) + "\""), "ok",
       "ok"},
      {"129 bytes of Chinese", with(kManifest, "version", "\"v23" + repeat("版", 42) + "\""), build,
       build},
      {"version tab", with(kManifest, "version", "\"1.4\\t0\""), build, build},
      {"version U+0085", with(kManifest, "version", "\"1.4\\u0085\""), build, build},
      {"version DEL", with(kManifest, "version", "\"1.4\\u007f\""), build, build},
      {"empty version", with(kManifest, "version", "\"\""), build, build},
      {"development build", with(kManifest, "development", "true"), development, "ok"},
      {"build_id development", with(kManifest, "build_id", "\"development\""), development, "ok"},
      {"build_id Development", with(kManifest, "build_id", "\"Development\""), "ok", "ok"},
      {"no schemas", with(kManifest, "supported_database_schemas", "[]"), schemas, schemas},
      {"schema 7 beside 6", with(kManifest, "supported_database_schemas", "[6,7]"), schemas,
       schemas},
      {"schema 0", with(kManifest, "supported_database_schemas", "[0,1]"), schemas, schemas},
      {"repeated schemas", with(kManifest, "supported_database_schemas", "[6,6,1]"), "ok", "ok"},
      // Development is judged before the schemas.
      {"development first",
       with(with(kManifest, "development", "true"), "supported_database_schemas", "[]"),
       development, schemas},
  };
  for (const Case& c : cases) {
    auto manifest = Manifest::decode(object_text(c.fields));
    ASSERT_TRUE(manifest) << c.what;
    EXPECT_EQ(outcome(check_build_identity(*manifest, false)), c.production) << c.what;
    EXPECT_EQ(outcome(check_build_identity(*manifest, true)), c.development) << c.what;
  }
}

TEST(Manifest, ReaderMessages) {
  using tovu::platform::package::manifest_table;
  Fields thirteen = kManifest;
  thirteen.pop_back();
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {object_text(with(kManifest, "note", "1")),
       "unknown field `note`, expected one of `schema`, `layout`, `contract`, "
       "`installation_contract`, `identifier`, `client_identifier`, `build_id`, `version`, "
       "`development`, `service`, `cli`, `client`, `resources`, `supported_database_schemas` "
       "at line 1 column 440"},
      {array_text(thirteen),
       "invalid length 13, expected struct Manifest with 14 elements at line 1 column 233"},
      {object_text(repeated(kManifest, "cli")), "duplicate field `cli` at line 1 column 439"},
      {object_text(without(kManifest, "schema")), "missing field `schema` at line 1 column 423"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(tovu::domain::record::from_text(c.text, manifest_table())), c.message);
  }
}

}  // namespace
