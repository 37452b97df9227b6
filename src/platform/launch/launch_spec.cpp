/*
 * Converts a LaunchSpec to and from its JSON text through one shared record table, so both
 * directions agree on the keys and on which may be missing.
 */
#include "platform/launch/launch_spec.h"

#include "base/text/utf8.h"
#include "domain/record/file_path.h"
#include "domain/record/record.h"

namespace tovu::platform::launch {

namespace record = domain::record;

const record::Table<LaunchSpec>& launch_spec_table() {
  // Built on the first call and shared afterwards; the order of the fields here is the order of
  // the written keys.
  static const record::Table<LaunchSpec> table{
      "LaunchSpec",
      record::Unknown::refuse,
      {record::required("data_dir", &LaunchSpec::data_dir),
       record::required("resources", &LaunchSpec::resources),
       record::required("service_binary", &LaunchSpec::service_binary),
       record::optional("gui_app", &LaunchSpec::gui_app),
       record::required("installed", &LaunchSpec::installed)}};
  return table;
}

Result<LaunchSpec> LaunchSpec::decode(std::string_view bytes) {
  auto spec = record::from_text(bytes, launch_spec_table());
  if (!spec) return fail(std::string(kInvalidLaunchMetadata));
  return spec;
}

Result<std::string> LaunchSpec::encode() const {
  std::string compact = record::to_text(*this, launch_spec_table());
  // Linux paths can hold arbitrary bytes, so the text is checked before it is indented.
  if (!text::is_valid_utf8(compact)) return fail(std::string(kCannotEncodeLaunchMetadata));
  return json::reformat_pretty(compact);
}

}  // namespace tovu::platform::launch
