// Payload decoding: keyed archives and plain property lists in both forms,
// the keys and their preference, the depth and entry limits, and the node
// budget that keeps crafted payloads (shared objects, cycles, wide trees)
// from expanding.
#include "platform/notifications/payload.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/notification_payloads.h"

namespace {

namespace n = tovu::platform::notifications;
namespace t = tovu::testing;
using n::PlistValue;

PlistValue text(std::string s) { return PlistValue{std::move(s)}; }
PlistValue ref(std::uint64_t i) { return PlistValue{n::PlistReference{i}}; }
PlistValue array(n::PlistArray items) { return PlistValue{std::move(items)}; }
PlistValue dict(n::PlistDictionary members) { return PlistValue{std::move(members)}; }

// `levels` dictionaries, each holding the next under "x", around `inner`.
PlistValue nested(int levels, PlistValue inner) {
  for (int i = 0; i < levels; ++i) inner = dict({{"x", std::move(inner)}});
  return inner;
}

struct FieldsCase {
  std::string name;
  std::vector<std::uint8_t> payload;
  n::PayloadFields expected;
};

TEST(PayloadTest, DecodesTheFieldsOfArchivesAndPlainDictionaries) {
  const std::vector<FieldsCase> cases = {
      {"archive, binary", t::keyed_archive({{"titl", "Hello"}, {"body", "World"}}), {"Hello", {}, "World", {}, {}}},
      {"archive, XML", t::keyed_archive({{"titl", "Hello"}, {"body", "World"}}, t::PlistForm::xml),
       {"Hello", {}, "World", {}, {}}},
      {"plain dictionary", t::plain_payload({{"title", "A"}, {"message", "B"}}), {"A", {}, "B", {}, {}}},
      {"plain, XML", t::plain_payload({{"subtitle", "S"}, {"app", "com.x"}}, t::PlistForm::xml),
       {{}, "S", {}, "com.x", {}}},
      {"short keys win", t::plain_payload({{"title", "long"}, {"titl", "short"}, {"subtitle", "s2"}, {"subt", "s1"}}),
       {"short", "s1", {}, {}, {}}},
      {"an empty text still wins", t::plain_payload({{"titl", ""}, {"title", "T"}}), {"", {}, {}, {}, {}}},
      {"body before message", t::keyed_archive({{"message", "m"}, {"body", "b"}}), {{}, {}, "b", {}, {}}},
      {"source keys in order",
       t::plain_payload({{"sectionID", "sec"}, {"bundleID", "bid"}, {"bundleIdentifier", "bi"}}),
       {{}, {}, {}, "bi", {}}},
      {"section id last", t::plain_payload({{"sectionID", "sec"}}), {{}, {}, {}, "sec", {}}},
      {"sender names", t::plain_payload({{"senderDisplayName", "D"}, {"senderName", "N"}}), {{}, {}, {}, {}, "N"}},
      {"display name alone", t::keyed_archive({{"senderDisplayName", "D"}}), {{}, {}, {}, {}, "D"}},
  };
  for (const auto& c : cases) {
    auto fields = n::decode_payload(c.payload);
    ASSERT_TRUE(fields) << c.name;
    EXPECT_EQ(fields->title, c.expected.title) << c.name;
    EXPECT_EQ(fields->subtitle, c.expected.subtitle) << c.name;
    EXPECT_EQ(fields->body, c.expected.body) << c.name;
    EXPECT_EQ(fields->source, c.expected.source) << c.name;
    EXPECT_EQ(fields->sender, c.expected.sender) << c.name;
  }
}

TEST(PayloadTest, ArchiveRootComesFromTopOrIsNotUsed) {
  auto archive = [](plist_t top, plist_t extra_key) {
    plist_t objects = plist_new_array();
    plist_array_append_item(objects, plist_new_string("$null"));
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "titl", plist_new_string("archived"));
    plist_array_append_item(objects, root);
    plist_t payload = plist_new_dict();
    plist_dict_set_item(payload, "$objects", objects);
    plist_dict_set_item(payload, "$top", top);
    if (extra_key) plist_dict_set_item(payload, "title", extra_key);
    return t::plist_bytes(payload);
  };
  // Without "root", the first entry of $top names the root.
  plist_t first = plist_new_dict();
  plist_dict_set_item(first, "other", plist_new_uid(1));
  EXPECT_EQ(n::decode_payload(archive(first, nullptr))->title, "archived");
  // An empty $top: the payload as parsed, so the outer title is found.
  EXPECT_EQ(n::decode_payload(archive(plist_new_dict(), plist_new_string("outer")))->title, "outer");
  // $top of another kind: the same.
  EXPECT_EQ(n::decode_payload(archive(plist_new_array(), plist_new_string("outer")))->title, "outer");
}

TEST(PayloadTest, FindTextPrefersTextValuesAndStopsBelowDepth12) {
  EXPECT_EQ(n::find_text(dict({{"titl", PlistValue{std::int64_t{7}}}, {"title", text("T")}}), {"titl", "title"}, 0),
            "T");
  EXPECT_EQ(n::find_text(array({dict({{"a", text("x")}}), dict({{"body", text("B")}})}), {"body", "message"}, 0),
            "B");
  EXPECT_EQ(n::find_text(nested(12, dict({{"body", text("deep")}})), {"body", "message"}, 0), "deep");
  EXPECT_EQ(n::find_text(nested(13, dict({{"body", text("deep")}})), {"body", "message"}, 0), std::nullopt);
  EXPECT_EQ(n::find_text(text("body"), {"body", "message"}, 0), std::nullopt);
}

TEST(PayloadTest, ResolveFollowsReferencesWithinItsLimits) {
  // NS.keys of 300 texts: 256 members.
  n::PlistArray objects;
  n::PlistArray keys, values;
  for (int i = 0; i < 300; ++i) {
    objects.push_back(text("k" + std::to_string(i)));
    keys.push_back(ref(objects.size() - 1));
    values.push_back(text("v"));
  }
  auto resolved = n::resolve_archived(dict({{"NS.keys", array(keys)}, {"NS.objects", array(values)}}), objects, 0);
  EXPECT_EQ(std::get<n::PlistDictionary>(resolved.value).size(), 256u);

  // A key that is not a text drops its pair; a later equal key replaces the value.
  auto pairs = n::resolve_archived(
      dict({{"NS.keys", array({text("a"), PlistValue{std::int64_t{1}}, text("a")})},
            {"NS.objects", array({text("1"), text("2"), text("3")})},
            {"$class", ref(0)}}),
      {}, 0);
  EXPECT_EQ(pairs, dict({{"a", text("3")}}));

  // $class is dropped from other dictionaries, and does not count among the 256.
  n::PlistDictionary wide = {{"$class", ref(0)}};
  for (int i = 0; i < 300; ++i) wide.push_back({"m" + std::to_string(i), text("v")});
  auto members = std::get<n::PlistDictionary>(n::resolve_archived(dict(wide), {}, 0).value);
  EXPECT_EQ(members.size(), 256u);
  EXPECT_EQ(members.front().key, "m0");

  // A chain of n references ends in its text while the text is at most 24 deep.
  auto chain = [](std::uint64_t links) {
    n::PlistArray objects;
    for (std::uint64_t i = 0; i < links; ++i) objects.push_back(ref(i + 1));
    objects.push_back(text("end"));
    return n::resolve_archived(ref(0), objects, 0);
  };
  EXPECT_EQ(chain(23), text("end"));
  EXPECT_EQ(chain(24), text(""));
  EXPECT_EQ(n::resolve_archived(ref(0), {ref(0)}, 0), text(""));  // a loop
  EXPECT_EQ(n::resolve_archived(ref(1), {text("only")}, 0), text(""));  // index = length
  EXPECT_EQ(n::resolve_archived(array({ref(0), PlistValue{2.5}}), {text("a")}, 0), array({text("a"), PlistValue{2.5}}));
}

TEST(PayloadTest, BytesThatAreNotAPropertyListFail) {
  for (std::string bad : {"", "hello", "<plist><dict><key>a</key>", "bplist00", "bplist00garbage-that-is-long-enough-"
                                                                               "for-a-trailer-of-32-bytes"}) {
    auto decoded = n::decode_payload(std::vector<std::uint8_t>(bad.begin(), bad.end()));
    ASSERT_FALSE(decoded) << bad;
    EXPECT_EQ(decoded.error().message, n::kNotPropertyList);
  }
}

TEST(PayloadTest, PayloadsOverTheNodeBudgetAreRefusedBeforeTheyExpand) {
  struct Case {
    std::string name;
    std::vector<std::uint8_t> payload;
    bool accepted;
  };
  std::vector<t::BinaryObject> cycle = {std::vector<std::uint16_t>{1}, std::vector<std::uint16_t>{0}};
  auto dictionary = [](t::BinaryObject key) {
    return std::vector<t::BinaryObject>{t::BinaryDictionary{{1}, {2}}, std::move(key), std::string("v")};
  };
  std::vector<t::BinaryObject> array_key = {t::BinaryDictionary{{1}, {2}}, std::vector<std::uint16_t>{},
                                            std::string("v")};
  std::string wide_xml = "<plist><array>";
  for (int i = 0; i < 9'998; ++i) wide_xml += "<true/>";
  const std::string within_xml = wide_xml + "</array></plist>";
  const std::string over_xml = wide_xml + "<true/></array></plist>";
  const std::vector<Case> cases = {
      // 256 references to the next object, 24 times: 256^24 leaves.
      {"shared chain 256 x 24", t::binary_plist(t::reference_chain(256, 24)), false},
      {"shared chain 256 x 2", t::binary_plist(t::reference_chain(256, 2)), false},
      {"shared chain 256 x 1", t::binary_plist(t::reference_chain(256, 1)), true},
      {"9,841 nodes", t::binary_plist(t::reference_chain(3, 8)), true},
      {"29,524 nodes", t::binary_plist(t::reference_chain(3, 9)), false},
      {"a cycle", t::binary_plist(cycle), false},
      {"a dictionary", t::binary_plist(dictionary(std::string("title"))), true},
      {"a UTF-16 key", t::binary_plist(dictionary(std::u16string(u"t\u00EFtle"))), true},
      // The parser would abort the process on this key, and cut the next.
      {"a UTF-16 key with a NUL character", t::binary_plist(dictionary(std::u16string(u"ti\0le", 5))), false},
      {"a key with a NUL character", t::binary_plist(dictionary(std::string("ti\0le", 5))), false},
      {"a key that is not a text", t::binary_plist(array_key), false},
      {"10,000 XML elements", std::vector<std::uint8_t>(within_xml.begin(), within_xml.end()), true},
      {"10,001 XML elements", std::vector<std::uint8_t>(over_xml.begin(), over_xml.end()), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(n::parse_plist(c.payload).has_value(), c.accepted) << c.name;
  }
  // Sharing within the budget expands as the parser would.
  auto shared = n::parse_plist(t::binary_plist(t::reference_chain(3, 1)));
  ASSERT_TRUE(shared);
  EXPECT_EQ(*shared, array({text("leaf"), text("leaf"), text("leaf")}));
}

TEST(PayloadTest, ResolutionAndSearchStopAtTheNodeBudget) {
  // 256 arrays of 256 texts: 65,793 nodes; past 10,000 the rest is empty.
  n::PlistArray rows(256, array(n::PlistArray(256, text("t"))));
  auto resolved = std::get<n::PlistArray>(n::resolve_archived(array(rows), {}, 0).value);
  ASSERT_EQ(resolved.size(), 256u);
  EXPECT_EQ(resolved.front(), rows.front());
  EXPECT_EQ(resolved.back(), text(""));

  // The title after 9,000 and after 12,000 members that hold none.
  for (auto [before, found] : {std::pair{9'000, true}, std::pair{12'000, false}}) {
    n::PlistArray items(before, dict({}));
    items.push_back(dict({{"title", text("X")}}));
    EXPECT_EQ(n::find_text(array(items), {"titl", "title"}, 0).has_value(), found) << before;
  }
}

}  // namespace
