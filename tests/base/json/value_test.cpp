/*
 * Checks how a Value picks its kind when built, what its accessors answer, and how [] and
 * push_back() grow a tree. The number kind is settled at construction, so equal integers compare
 * equal whatever C++ type they came from.
 */
#include "base/json/value.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace tovu::json {
namespace {

TEST(Value, NonNegativeIntegersAreAlwaysTheUnsignedKind) {
  EXPECT_EQ(Value(5).kind(), Kind::u64);
  EXPECT_EQ(Value(std::int64_t{0}).kind(), Kind::u64);
  EXPECT_EQ(Value(short{7}).kind(), Kind::u64);
  EXPECT_EQ(Value(-1).kind(), Kind::i64);
  EXPECT_EQ(Value(std::numeric_limits<std::uint64_t>::max()).as_u64(),
            std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(Value(5), Value(std::uint64_t{5}));
  // Integers and floats stay apart.
  EXPECT_NE(Value(1), Value(1.0));
  EXPECT_EQ(Value(1.0).kind(), Kind::f64);
}

TEST(Value, FloatsThatAreNotFiniteBecomeNull) {
  EXPECT_TRUE(Value(std::numeric_limits<double>::infinity()).is_null());
  EXPECT_TRUE(Value(std::nan("")).is_null());
  EXPECT_TRUE(Value(-std::numeric_limits<float>::infinity()).is_null());
  // The float is widened, not re-read as decimal, so the result is 1.1f as a double and not 1.1.
  EXPECT_EQ(Value(1.1f).as_f64(), static_cast<double>(1.1f));
}

TEST(Value, AccessorsAnswerOnlyForTheirKind) {
  const Value text("x");
  EXPECT_EQ(*text.as_string(), "x");
  EXPECT_FALSE(text.as_bool());
  EXPECT_FALSE(text.as_u64());
  EXPECT_EQ(text.as_array(), nullptr);
  EXPECT_EQ(Value(-3).as_i64(), -3);
  EXPECT_FALSE(Value(-3).as_u64());
  EXPECT_EQ(Value(3).as_i64(), 3);
  // An unsigned value is given as signed when it fits: 3 does, 2^64 - 1 does not.
  EXPECT_FALSE(Value(std::numeric_limits<std::uint64_t>::max()).as_i64());
  EXPECT_EQ(Value(-3).as_f64(), -3.0);
  EXPECT_EQ(Value(true).as_bool(), true);
  EXPECT_TRUE(Value(nullptr).is_null());
}

TEST(Value, BuildsObjectsAndArrays) {
  // Starts out null; [] turns a null into an object and push_back() turns one into an array.
  Value v;
  v["b"] = 1;
  v["a"]["nested"] = "x";
  v["list"].push_back(1);
  v["list"].push_back("two");
  ASSERT_TRUE(v.is_object());
  EXPECT_EQ(v.as_object()->begin()->first, "a");  // byte order, not insertion order
  ASSERT_NE(v.find("a"), nullptr);
  EXPECT_EQ(*v.find("a")->find("nested")->as_string(), "x");
  EXPECT_EQ(v.find("missing"), nullptr);
  EXPECT_EQ(Value(1).find("a"), nullptr);
  EXPECT_EQ(*v.find("list"), Value::array({1, "two"}));
  EXPECT_EQ(Value::object(), Value(Object{}));
  EXPECT_NE(Value::object(), Value::array());
}

}  // namespace
}  // namespace tovu::json
