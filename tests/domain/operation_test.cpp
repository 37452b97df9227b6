#include "domain/operation.h"

#include <gtest/gtest.h>

#include "base/json/parse.h"

namespace tovu::domain::operation {
namespace {

json::Value parsed(std::string_view text) { return *json::parse(text); }

TEST(Fingerprint, HashesTheCompactCanonicalArray) {
  EXPECT_EQ(canonical_text("k", json::Value()), R"(["k",null])");
  EXPECT_EQ(fingerprint("k", json::Value()),
            "9b88f2b110061dd9c0125c5e570a5ea6abd870208fa1c12db64d0678fda78edb");
  EXPECT_EQ(canonical_text("k", json::Value::object()), R"(["k",{}])");
  EXPECT_EQ(fingerprint("k", json::Value::object()),
            "a625ea4aec2974800551002881712413a46d84016b2f30b42b3a783748c9e03f");
}

TEST(Fingerprint, IgnoresKeyOrderAtEveryDepth) {
  const json::Value a = parsed(R"({"b":1,"a":{"y":[1,{"q":2,"p":3}],"x":null}})");
  const json::Value b = parsed(R"({"a":{"x":null,"y":[1,{"p":3,"q":2}]},"b":1})");
  EXPECT_EQ(fingerprint("settings.effective", a), fingerprint("settings.effective", b));
  EXPECT_EQ(canonical_text("m", a), R"(["m",{"a":{"x":null,"y":[1,{"p":3,"q":2}]},"b":1}])");
  EXPECT_NE(fingerprint("settings.effective", a), fingerprint("automation.rule", a));
}

TEST(Fingerprint, KeepsArrayOrderAndNumberKinds) {
  EXPECT_NE(fingerprint("k", parsed("[1,2]")), fingerprint("k", parsed("[2,1]")));
  EXPECT_NE(fingerprint("k", json::Value(1)), fingerprint("k", json::Value(1.0)));
  EXPECT_EQ(canonical_text("k", json::Value(1.0)), R"(["k",1.0])");
  EXPECT_EQ(canonical_text("k", json::Value(1e21)), R"(["k",1e21])");
  EXPECT_EQ(canonical_text("k", json::Value(0.1)), R"(["k",0.1])");
}

TEST(Fingerprint, EscapesControlsAndWritesOtherTextAsItIs) {
  EXPECT_EQ(canonical_text("k\"", json::Value("a\nb\x01/中")), "[\"k\\\"\",\"a\\nb\\u0001/中\"]");
}

}  // namespace
}  // namespace tovu::domain::operation
