// Small records of the shapes the system's records have, for the tests of
// the record framework.
#ifndef TOVU_TESTS_DOMAIN_RECORD_RECORDS_H_
#define TOVU_TESTS_DOMAIN_RECORD_RECORDS_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/json/value.h"
#include "domain/record/record.h"

namespace tovu::domain::record::testing {

// A closed parameter record.
struct ReplayParams {
  std::string id;
  std::string request_id;
  bool operator==(const ReplayParams&) const = default;
};

// The table is a function-local static, so it is built on the first call and later calls return
// the same object. That also settles the order of construction for tables that nest other tables,
// wherever the first call comes from.
inline const Table<ReplayParams>& replay_params_table() {
  static const Table<ReplayParams> table{"Params", Unknown::refuse, {
      required("id", &ReplayParams::id),
      required("request_id", &ReplayParams::request_id)}};
  return table;
}

// Unlike most records here it has no operator==, so a test has to compare id and uid one by one.
struct BodyParams {
  std::string id;
  std::uint32_t uid = 0;
};

inline const Table<BodyParams>& body_params_table() {
  static const Table<BodyParams> table{"Params", Unknown::refuse, {
      required("id", &BodyParams::id),
      required("uid", &BodyParams::uid)}};
  return table;
}

struct Empty {};

inline const Table<Empty>& empty_table() {
  // A table may have no rows at all. The record then writes as {} and, being closed, has no key it
  // could accept.
  static const Table<Empty> table{"Params", Unknown::refuse, {}};
  return table;
}

// An open stored record with every rule.
struct SourceRecord {
  std::uint64_t revision = 0;
  std::string id;
  std::string name;
  bool enabled = false;
  std::optional<std::string> token_hint;
  // A json::Value carries any JSON through the record unchanged in shape. Its own object keys come
  // out sorted, even in the text form, where the record's keys follow the table.
  json::Value config;
  std::int64_t created_at = 0;
  bool operator==(const SourceRecord&) const = default;
};

inline const Table<SourceRecord>& source_table() {
  // The order of the rows is the order of the keys in the text form, so moving a row changes what
  // to_text writes. The value form sorts its keys and does not depend on it. Only revision and
  // token_hint may be missing from the input.
  static const Table<SourceRecord> table{"Source", Unknown::skip, {
      defaulted("revision", &SourceRecord::revision),
      required("id", &SourceRecord::id),
      required("name", &SourceRecord::name),
      required("enabled", &SourceRecord::enabled),
      optional("token_hint", &SourceRecord::token_hint),
      required("config", &SourceRecord::config),
      required("created_at", &SourceRecord::created_at)}};
  return table;
}

enum class Client { claude, codex, open_code };

inline const Enum<Client>& client_names() {
  // Two names lead to one enumerator, so reading accepts both open_code and opencode while writing
  // has to choose one. The write test expects open_code, the earlier of the two rows.
  static const Enum<Client> names{{"claude", Client::claude},
                                  {"codex", Client::codex},
                                  {"open_code", Client::open_code},
                                  {"opencode", Client::open_code}};
  return names;
}

struct Inner {
  std::uint32_t n = 0;
  bool operator==(const Inner&) const = default;
};

inline const Table<Inner>& inner_table() {
  static const Table<Inner> table{"Inner", Unknown::refuse, {required("n", &Inner::n)}};
  return table;
}

// One field of every kind.
struct Kinds {
  std::string text;
  bool flag = false;
  std::uint16_t small = 0;
  std::uint32_t medium = 0;
  std::uint64_t large = 0;
  // Has the same C++ type as large. Only the usize argument of its row in kinds_table() tells the
  // two kinds apart.
  std::uint64_t size = 0;
  std::int32_t pitch = 0;
  std::int64_t at = 0;
  // The two written forms differ for a float: 1.1f is 1.1 in text, but 1.100000023841858 in a
  // value, which holds it as a double.
  float speed = 0;
  // JSON has no infinity, so an infinite ratio is written as null and cannot be read back as it
  // was.
  double ratio = 0;
  std::optional<std::uint32_t> maybe;
  std::vector<std::string> list;
  // std::map keeps its keys sorted, so they come out in that order in the text form too, whatever
  // the order of insertion.
  std::map<std::string, std::string> map;
  json::Value any;
  // Written as an array of two elements, such as [-1,"c"], and as null when absent.
  std::optional<std::pair<std::int64_t, std::string>> cursor;
  Inner inner;
  std::vector<Inner> inners;
  Client client = Client::claude;
  bool operator==(const Kinds&) const = default;
};

inline const Table<Kinds>& kinds_table() {
  // Fields of nested or named types take a third argument that says how to treat them: a table, a
  // list_of around a table, or an Enum. Those accessors are called while this table is being
  // built, so the inner tables exist before it does.
  static const Table<Kinds> table{"Kinds", Unknown::refuse, {
      defaulted("text", &Kinds::text),
      defaulted("flag", &Kinds::flag),
      defaulted("small", &Kinds::small),
      defaulted("medium", &Kinds::medium),
      defaulted("large", &Kinds::large),
      defaulted("size", &Kinds::size, usize),
      defaulted("pitch", &Kinds::pitch),
      defaulted("at", &Kinds::at),
      defaulted("speed", &Kinds::speed),
      defaulted("ratio", &Kinds::ratio),
      optional("maybe", &Kinds::maybe),
      defaulted("list", &Kinds::list),
      defaulted("map", &Kinds::map),
      defaulted("any", &Kinds::any),
      optional("cursor", &Kinds::cursor),
      defaulted("inner", &Kinds::inner, inner_table()),
      defaulted("inners", &Kinds::inners, list_of(inner_table())),
      defaulted("client", &Kinds::client, client_names())}};
  return table;
}

// An open record whose keys all have defaults, one written and never read.
struct Incoming {
  std::string text;
  // The default stands twice, here and in the row's .to("normal"). The two have to agree, or a
  // record made in C++ and one read without the key would differ. The same holds for ttl_seconds.
  std::string priority = "normal";
  std::optional<std::string> event_id;
  // Starts out holding 86400, so an empty optional is a distinct state: after reset() the key is
  // written as null, not as 86400.
  std::optional<std::uint64_t> ttl_seconds = 86400;
  std::optional<std::string> mail_identity;
  bool operator==(const Incoming&) const = default;
};

inline const Table<Incoming>& incoming_table() {
  // event_id and mail_identity are both empty by default but are written differently: event_id
  // appears as null, while mail_identity is left out until it has a value.
  static const Table<Incoming> table{"Incoming", Unknown::skip, {
      defaulted("text", &Incoming::text),
      defaulted("priority", &Incoming::priority).to("normal"),
      defaulted("event_id", &Incoming::event_id),
      defaulted("ttl_seconds", &Incoming::ttl_seconds).to(86400),
      write_only("mail_identity", &Incoming::mail_identity).left_out_when_absent()}};
  return table;
}

// The reminder schedule: a tagged record with three kinds.
struct Once {
  std::string at;
  bool operator==(const Once&) const = default;
};
struct Daily {
  std::string timezone;
  std::vector<std::string> times;
  bool operator==(const Daily&) const = default;
};
struct Interval {
  std::string start_at;
  std::uint32_t every_minutes = 0;
  bool operator==(const Interval&) const = default;
};
using Schedule = std::variant<Once, Daily, Interval>;

inline const Table<Once>& once_table() {
  // The two-part name shows up in messages as Schedule::Once. The tag is not a row here, because
  // schedule_kind() reads and writes it; this table sees only the variant's own keys.
  static const Table<Once> table{Name::struct_variant("Schedule", "Once"), Unknown::refuse, {
      required("at", &Once::at)}};
  return table;
}
inline const Table<Daily>& daily_table() {
  static const Table<Daily> table{Name::struct_variant("Schedule", "Daily"), Unknown::refuse, {
      required("timezone", &Daily::timezone),
      required("times", &Daily::times)}};
  return table;
}
inline const Table<Interval>& interval_table() {
  // Row order also fixes the places in the array form of a schedule: in ["interval", "s", 5] the
  // element after the tag is start_at and the next is every_minutes.
  static const Table<Interval> table{Name::struct_variant("Schedule", "Interval"),
                                     Unknown::refuse, {
      required("start_at", &Interval::start_at),
      required("every_minutes", &Interval::every_minutes)}};
  return table;
}
inline const Tagged<Schedule>& schedule_kind() {
  // The order of the variants is the order in which a refusal lists the accepted tags: once,
  // daily, interval. Tags are matched exactly, so Once with a capital is unknown.
  static const Tagged<Schedule> kind{"Schedule", "kind", variant("once", once_table()),
                                     variant("daily", daily_table()),
                                     variant("interval", interval_table())};
  return kind;
}

struct End {
  std::optional<std::uint32_t> count;
  std::optional<std::string> until;
  bool operator==(const End&) const = default;
};

inline const Table<End>& end_table() {
  static const Table<End> table{"End", Unknown::refuse, {
      optional("count", &End::count),
      optional("until", &End::until)}};
  return table;
}

struct PlanInput {
  std::string key;
  std::string title;
  // A default-made PlanInput holds an empty Once, since a std::variant starts with its first
  // alternative.
  Schedule schedule;
  End end;
  bool operator==(const PlanInput&) const = default;
};

inline const Table<PlanInput>& plan_input_table() {
  // end may be missing or null, and both give an End with neither count nor until. schedule has no
  // such fallback and goes through the tagged reader.
  static const Table<PlanInput> table{"PlanInput", Unknown::refuse, {
      required("key", &PlanInput::key),
      required("title", &PlanInput::title),
      required("schedule", &PlanInput::schedule, schedule_kind()),
      defaulted("end", &PlanInput::end, end_table()).null_as_default()}};
  return table;
}

struct Batch {
  std::uint32_t version = 0;
  std::map<std::string, std::string> anchors;
  std::vector<PlanInput> plans;
  bool operator==(const Batch&) const = default;
};

inline const Table<Batch>& batch_table() {
  // The deepest nesting in these tests: a batch holds a list of plans, and a plan holds a tagged
  // schedule and an end. The first call therefore builds the tables of all those levels.
  static const Table<Batch> table{"Batch", Unknown::refuse, {
      required("version", &Batch::version),
      defaulted("anchors", &Batch::anchors),
      required("plans", &Batch::plans, list_of(plan_input_table()))}};
  return table;
}

}  // namespace tovu::domain::record::testing

#endif  // TOVU_TESTS_DOMAIN_RECORD_RECORDS_H_
