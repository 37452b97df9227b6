/*
 * Holds the two parameter tables that many methods share and builds the two texts of a failed
 * read. read_params in read.cpp calls refuse for the log line and read_failure for the client's
 * answer; for a method with a secret, read_failure first passes the message through without_value.
 */
#include "control/params/common.h"

#include "domain/record/table.h"

namespace tovu::control::params {

const record::Table<NoParams>& no_params_table() {
  static const record::Table<NoParams> table{"Params", record::Unknown::refuse, {}};
  return table;
}

const record::Table<IdParams>& id_params_table() {
  static const record::Table<IdParams> table{"Params", record::Unknown::refuse, {
      record::required("id", &IdParams::id)}};
  return table;
}

std::unexpected<Error> refuse(std::string_view text, std::string_view detail,
                              std::string* diagnostic) {
  // assign drops whatever the caller's string held before.
  if (diagnostic != nullptr) {
    diagnostic->assign(text);
    diagnostic->append("; detail=");
    diagnostic->append(detail);
  }
  return fail(std::string(detail));
}

namespace {

// The message without the value it met: "invalid type: string \"x\",
// expected a map" becomes "invalid type, expected a map", "unknown field
// `x`, expected `a`" becomes "unknown field, expected `a`".
std::string without_value(std::string_view message) {
  static constexpr std::string_view kMet[] = {"invalid type: ", "invalid value: "};
  for (std::string_view lead : kMet) {
    if (!message.starts_with(lead)) continue;
    // The last match counts, because the quoted value comes first and may itself contain ",
    // expected ". Without a match only "invalid type" or "invalid value" is left.
    const std::size_t expected = message.rfind(", expected ");
    std::string out(lead.substr(0, lead.size() - 2));
    if (expected != std::string_view::npos) out += message.substr(expected);
    return out;
  }
  static constexpr std::string_view kNamed[] = {"unknown field `", "unknown variant `"};
  for (std::string_view lead : kNamed) {
    if (!message.starts_with(lead)) continue;
    std::size_t rest = message.rfind("`, expected ");
    if (rest == std::string_view::npos) rest = message.rfind("`, there are no fields");
    std::string out(lead.substr(0, lead.size() - 2));
    // "unknown field `" has 15 characters, so its own backquote is at 14; only one at 15 or later
    // can close the name. The cut starts after it.
    if (rest != std::string_view::npos && rest >= lead.size()) out += message.substr(rest + 1);
    return out;
  }
  // Other messages pass unchanged, so a reader message that quotes a value needs its opening in
  // one of the lists above.
  return std::string(message);
}

}  // namespace

std::string read_failure(std::string_view place, std::string_view message, bool secret) {
  std::string out;
  if (!place.empty() && place != ".") {
    out.assign(place);
    out += ": ";
  }
  out += secret ? without_value(message) : std::string(message);
  return out;
}

}  // namespace tovu::control::params
