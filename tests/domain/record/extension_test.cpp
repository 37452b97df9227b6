// The ways later records extend the framework: hand-written readers from the
// same pieces, records whose keys are shared out to another record, and
// reading with the path of the failing value, from JSON text and from TOML.
#include <gtest/gtest.h>

#include "base/toml/read.h"
#include "helpers.h"
#include "records.h"

namespace tovu::domain::record::testing {
namespace {

// A document with rules of its own, read by hand: absent keys keep the
// default document, unknown keys are skipped, a key repeated in text is
// refused, and an over-long array names its length from text too.
struct Document {
  std::string theme = "system";
  bool muted = false;
  std::optional<std::int64_t> muted_until;
  bool operator==(const Document&) const = default;
};

class DocumentReader {
 public:
  using value_type = Document;
  using by_reference = void;

  Result<void> read(Source& source, Document& out) const {
    out = Document{};
    auto shape = source.peek();
    if (!shape) return fail(std::move(shape.error()));
    if (*shape == Shape::array) return read_positions(source, out);
    if (*shape != Shape::object) return fail(source.invalid_type("struct Settings"));
    if (auto entered = source.enter_object(); !entered) return entered;
    bool seen[3] = {};
    for (;;) {
      auto key = source.next_key();
      if (!key) return fail(std::move(key.error()));
      if (!*key) break;
      const int field = field_from_name(**key);
      if (field < 0) {
        if (auto skipped = source.skip(); !skipped) return skipped;
        continue;
      }
      if (seen[field]) return fail(source.record_error(duplicate_field(kNames[field])));
      seen[field] = true;
      if (auto read = read_field(source, field, out); !read) return read;
    }
    return source.leave_object();
  }
  void write_text(const Document& document, std::string& out) const {
    out += R"({"theme":)";
    json::append_string(out, document.theme);
    out += R"(,"muted":)";
    out += document.muted ? "true" : "false";
    out += R"(,"muted_until":)";
    optional_of(i64).write_text(document.muted_until, out);
    out.push_back('}');
  }
  json::Value to_value(const Document& document) const {
    json::Value value;
    value["theme"] = document.theme;
    value["muted"] = document.muted;
    value["muted_until"] = optional_of(i64).to_value(document.muted_until);
    return value;
  }

 private:
  static constexpr std::string_view kNames[] = {"theme", "muted", "muted_until"};

  static int field_from_name(std::string_view key) {
    for (int i = 0; i < 3; ++i) {
      if (kNames[i] == key) return i;
    }
    return -1;
  }
  static Result<void> read_field(Source& source, int field, Document& out) {
    switch (field) {
      case 0:
        return text.read(source, out.theme);
      case 1:
        return boolean.read(source, out.muted);
      default:
        return optional_of(i64).read(source, out.muted_until);
    }
  }
  static Result<void> read_positions(Source& source, Document& out) {
    if (auto entered = source.enter_array(); !entered) return entered;
    std::size_t count = 0;
    for (;; ++count) {
      auto more = source.next_element();
      if (!more) return fail(std::move(more.error()));
      if (!*more) break;
      if (count < 3) {
        if (auto read = read_field(source, static_cast<int>(count), out); !read) return read;
      } else if (auto skipped = source.skip(); !skipped) {
        return skipped;
      }
    }
    if (count > 3) {
      return fail(source.record_error(invalid_length(count, "fewer elements in array")));
    }
    return source.leave_array();
  }
};

const DocumentReader& document_reader() {
  static const DocumentReader reader;
  return reader;
}

struct Root {
  Document settings;
  bool operator==(const Root&) const = default;
};

const Table<Root>& root_table() {
  static const Table<Root> table{"Root", Unknown::refuse, {
      defaulted("settings", &Root::settings, document_reader())}};
  return table;
}

TEST(HandWrittenReader, FollowsItsOwnRulesWithTheSharedPieces) {
  EXPECT_EQ(read_text("{}", document_reader()), Document{});
  EXPECT_EQ(read_text(R"({"x":{"deep":[1]},"theme":"dark","x":2})", document_reader()).theme,
            "dark");
  EXPECT_EQ(text_failure(R"({"muted":true,"muted":true})", document_reader()),
            "duplicate field `muted` at line 1 column 21");
  EXPECT_EQ(read_value(R"({"muted_until": null})", document_reader()).muted_until, std::nullopt);
  EXPECT_EQ(read_value(R"({"muted_until": 0})", document_reader()).muted_until, 0);
  EXPECT_EQ(value_failure(R"({"theme": null})", document_reader()),
            "invalid type: null, expected a string");
  EXPECT_EQ(read_value(R"(["dark"])", document_reader()).theme, "dark");
  EXPECT_EQ(text_failure(R"(["dark", true, 1, 4, 5])", document_reader()),
            "invalid length 5, expected fewer elements in array at line 1 column 23");
  EXPECT_EQ(value_failure("5", document_reader()),
            "invalid type: integer `5`, expected struct Settings");
}

TEST(HandWrittenReader, ServesAsTheKindOfAField) {
  const Root root = read_text(R"({"settings":{"theme":"light"}})", root_table());
  EXPECT_EQ(root.settings.theme, "light");
  EXPECT_EQ(to_text(root, root_table()),
            R"({"settings":{"theme":"light","muted":false,"muted_until":null}})");
  EXPECT_EQ(json::write_compact(to_value(root, root_table())),
            R"({"settings":{"muted":false,"muted_until":null,"theme":"light"}})");
  EXPECT_EQ(text_failure(R"({"settings":{"theme":1}})", root_table()),
            "invalid type: integer `1`, expected a string at line 1 column 22");
}

// A stored plan: its own keys by its table, the keys of a plan input held
// and read as one, all other keys dropped; no positional form.
struct StoredPlan {
  std::uint64_t revision = 0;
  std::string id;
  PlanInput input;
  bool paused = false;
  bool operator==(const StoredPlan&) const = default;
};

const Table<StoredPlan>& stored_plan_table() {
  static const Table<StoredPlan> table{"Plan", Unknown::skip, {
      defaulted("revision", &StoredPlan::revision),
      required("id", &StoredPlan::id),
      required("paused", &StoredPlan::paused)},
      {.positional = false}};
  return table;
}

class StoredPlanReader {
 public:
  using value_type = StoredPlan;
  using by_reference = void;

  Result<void> read(Source& source, StoredPlan& out) const {
    out = StoredPlan{};
    auto shape = source.peek();
    if (!shape) return fail(std::move(shape.error()));
    if (*shape != Shape::object) return fail(source.invalid_type("struct Plan"));
    if (auto entered = source.enter_object(); !entered) return entered;
    std::vector<HeldEntry> input;
    auto hold_input = [&](std::string_view key, Source& from) -> Result<void> {
      if (plan_input_table().find(key) < 0) return Table<StoredPlan>::skip_unknown(key, from);
      HeldEntry entry{std::string(key), {}};
      auto held = from.hold();
      if (!held) return fail(std::move(held.error()));
      entry.value = *held;
      input.push_back(std::move(entry));
      return {};
    };
    auto own = stored_plan_table().read_keys(source, out, hold_input);
    if (!own) return own;
    auto inner = read_held(source, input, [&](Source& held) {
      return plan_input_table().read_object(held, out.input, Table<PlanInput>::skip_unknown);
    });
    if (!inner) return inner;
    return source.leave_object();
  }
  void write_text(const StoredPlan& plan, std::string& out) const {
    out.push_back('{');
    bool first = true;
    const auto& fields = stored_plan_table().fields();
    out += fields[0].key_text;
    fields[0].ops->write_text(plan, out);
    out.push_back(',');
    out += fields[1].key_text;
    fields[1].ops->write_text(plan, out);
    first = false;
    plan_input_table().append_fields(plan.input, out, first);
    out.push_back(',');
    out += fields[2].key_text;
    fields[2].ops->write_text(plan, out);
    out.push_back('}');
  }
  json::Value to_value(const StoredPlan& plan) const {
    json::Object entries;
    stored_plan_table().insert_fields(plan, entries);
    plan_input_table().insert_fields(plan.input, entries);
    return json::Value(std::move(entries));
  }
};

const StoredPlanReader& stored_plan_reader() {
  static const StoredPlanReader reader;
  return reader;
}

TEST(SharedKeys, ARecordReadsAnotherFromTheKeysItHolds) {
  const std::string text =
      R"({"revision":2,"id":"p1","key":"k","title":"t","schedule":{"kind":"once","at":"x"},)"
      R"("end":{"count":null,"until":null},"paused":false})";
  const StoredPlan plan = read_text(text, stored_plan_reader());
  EXPECT_EQ(plan.revision, 2u);
  EXPECT_EQ(plan.input.key, "k");
  EXPECT_EQ(std::get<Once>(plan.input.schedule).at, "x");
  EXPECT_EQ(to_text(plan, stored_plan_reader()), text);
  EXPECT_EQ(read_value(json::write_compact(to_value(plan, stored_plan_reader())),
                       stored_plan_reader()),
            plan);
  // Other keys are dropped, also when repeated.
  EXPECT_EQ(read_text(R"({"legacy":1,"id":"p1","key":"k","legacy":[2],"title":"t",)"
                      R"("schedule":["once","x"],"paused":true})",
                      stored_plan_reader())
                .input.end,
            End{});
}

TEST(SharedKeys, OwnKeysAreJudgedFirstThenTheHeldRecord) {
  EXPECT_EQ(value_failure(R"({"key":"k"})", stored_plan_reader()), "missing field `id`");
  EXPECT_EQ(value_failure(R"({"id":"p","paused":false,"title":"t"})", stored_plan_reader()),
            "missing field `key`");
  EXPECT_EQ(text_failure(R"({"id":"p","paused":false,"title":"t"})", stored_plan_reader()),
            "missing field `key` at line 1 column 37");
  EXPECT_EQ(text_failure(R"({"id":"p","key":"a","key":"b","paused":true})", stored_plan_reader()),
            "duplicate field `key` at line 1 column 44");
  EXPECT_EQ(text_failure(R"({"id":"p","id":"q"})", stored_plan_reader()),
            "duplicate field `id` at line 1 column 14");
  EXPECT_EQ(value_failure("[]", stored_plan_reader()),
            "invalid type: sequence, expected struct Plan");
}

TEST(PathTracking, NamesTheFailingValue) {
  struct Case {
    std::string_view text;
    std::string_view path;
    std::string_view message;
  };
  const std::string_view plan = R"({"key":"k","title":"t","schedule":{"kind":"once","at":"x"}})";
  std::string ok_plans(1, '[');
  ok_plans.append(plan).append(",").append(plan).append("]");
  const Case cases[] = {
      {R"({"version":1,"plans":[{"key":"k","title":5}]})", "plans[0].title",
       "invalid type: integer `5`, expected a string at line 1 column 42"},
      {R"({"version":1,"plans":[{"key":"k","title":"t","schedule":{"kind":"weekly"}}]})",
       "plans[0].schedule.kind", "unknown variant `weekly`, expected one of `once`, `daily`, "
                                 "`interval` at line 1 column 72"},
      {R"({"version":1,"plans":[{"key":"k","title":"t","schedule":{"kind":"once","at":1}}]})",
       "plans[0].schedule.at", "invalid type: integer `1`, expected a string at line 1 column 79"},
      {R"({"version":1,"plans":[{"key":"k","title":"t","schedule":["interval","s","60"]}]})",
       "plans[0].schedule[2]", "invalid type: string \"60\", expected u32 at line 1 column 78"},
      {R"({"version":1,"plans":[{"title":"t"}]})", "plans[0]",
       "missing field `key` at line 1 column 35"},
      {R"({"version":1,"anchors":{"morning":8},"plans":[]})", "anchors.morning",
       "invalid type: integer `8`, expected a string at line 1 column 35"},
      {R"({"plans":[]})", ".", "missing field `version` at line 1 column 12"},
      {R"({"version":1,"plans":[]} [])", ".", "trailing characters at line 1 column 26"},
  };
  for (const Case& c : cases) {
    std::string path = "(none)";
    auto read = from_text_tracked(c.text, batch_table(), path);
    ASSERT_FALSE(read.has_value()) << c.text;
    EXPECT_EQ(path, c.path) << c.text;
    EXPECT_EQ(read.error().message, c.message) << c.text;
  }
  std::string untouched = "(none)";
  EXPECT_TRUE(from_text_tracked(R"({"version":1,"plans":)" + ok_plans + "}", batch_table(),
                                untouched));
  EXPECT_EQ(untouched, "(none)");
}

TEST(TomlReading, NamesTheKeysDownToTheFailingValue) {
  struct Case {
    std::string_view text;
    std::string_view message;
  };
  const Case cases[] = {
      {"version = 1\nplans = [{ key = \"k\", title = 5 }]\n",
       "invalid type: integer `5`, expected a string for key `plans[0].title`"},
      {"version = 1\nplans = []\n[anchors]\nmorning = 8\n",
       "invalid type: integer `8`, expected a string for key `anchors.morning`"},
      {"plans = []\n", "missing field `version`"},
      {"version = 1\nplans = []\nextra = true\n",
       "unknown field `extra`, expected one of `version`, `anchors`, `plans`"},
  };
  for (const Case& c : cases) {
    auto table = toml::parse(c.text);
    ASSERT_TRUE(table.has_value()) << c.text;
    auto read = from_toml(*table, batch_table());
    ASSERT_FALSE(read.has_value()) << c.text;
    EXPECT_EQ(read.error().message, c.message) << c.text;
  }
  auto table = toml::parse("version = 2\nplans = []\nanchors = { a = \"08:00\" }\n");
  ASSERT_TRUE(table.has_value());
  auto read = from_toml(*table, batch_table());
  ASSERT_TRUE(read.has_value()) << read.error().message;
  EXPECT_EQ(read->version, 2u);
  EXPECT_EQ(read->anchors.at("a"), "08:00");
}

struct Config {
  std::vector<SourceRecord> sources;
};

const Table<Config>& config_table() {
  static const Table<Config> table{"Document", Unknown::skip, {
      defaulted("sources", &Config::sources, list_of(source_table()))}};
  return table;
}

TEST(TomlSource, RecordsReadFromTheValueOfATomlText) {
  auto value = toml::parse(R"(
[settings]
theme = "dark"

[[sources]]
id = "s1"
name = "Work"
enabled = true
created_at = 1767225600000
revision = 4
config = { host = "imap.example.com", port = 993, when = 2026-11-14 }

[[sources]]
id = "s2"
name = "Home"
enabled = false
created_at = "yesterday"
config = {}
)");
  ASSERT_TRUE(value.has_value()) << value.error().message;
  std::string path;
  auto config = from_value_tracked(*value, config_table(), path);
  ASSERT_FALSE(config.has_value());
  EXPECT_EQ(config.error().message, "invalid type: string \"yesterday\", expected i64");
  EXPECT_EQ(path, "sources[1].created_at");

  (*value)["sources"].as_array()->pop_back();
  auto first = from_value(*value, config_table());
  ASSERT_TRUE(first.has_value()) << first.error().message;
  ASSERT_EQ(first->sources.size(), 1u);
  EXPECT_EQ(first->sources[0].revision, 4u);
  EXPECT_EQ(json::write_compact(first->sources[0].config),
            R"({"host":"imap.example.com","port":993,"when":"2026-11-14"})");
}

}  // namespace
}  // namespace tovu::domain::record::testing
