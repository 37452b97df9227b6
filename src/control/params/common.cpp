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
  if (diagnostic != nullptr) {
    diagnostic->assign(text);
    diagnostic->append("; detail=");
    diagnostic->append(detail);
  }
  return fail(std::string(text));
}

}  // namespace tovu::control::params
