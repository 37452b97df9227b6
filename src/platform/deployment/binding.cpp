/*
 * Maps the installation binding to and from its JSON text through one record table, which both
 * decode and encode use, so the two directions share the same keys.
 */
#include "platform/deployment/binding.h"

#include "base/text/utf8.h"
#include "domain/record/file_path.h"
#include "domain/record/record.h"

namespace tovu::platform::deployment {

namespace record = domain::record;

const record::Table<Binding>& binding_table() {
  // Built on the first call and shared afterwards; initialising a local static is thread-safe. The
  // quoted names are the keys in the file, so changing one makes existing bindings undecodable.
  static const record::Table<Binding> table{
      "Binding",
      record::Unknown::refuse,
      {record::required("schema", &Binding::schema),
       record::required("installation_id", &Binding::installation_id),
       record::required("phase", &Binding::phase),
       record::required("data_dir", &Binding::data_dir),
       record::required("app", &Binding::app),
       record::required("login_home", &Binding::login_home),
       record::required("database_id", &Binding::database_id),
       record::required("build_id", &Binding::build_id),
       record::required("version", &Binding::version),
       record::optional("team_id", &Binding::team_id),
       record::required("code_hash", &Binding::code_hash),
       record::required("development", &Binding::development),
       record::required("supervised", &Binding::supervised),
       record::required("workers", &Binding::workers)}};
  return table;
}

Result<Binding> Binding::decode(std::string_view bytes) {
  auto binding = record::from_text(bytes, binding_table());
  // Replaces the table reader's detailed error with one fixed message.
  if (!binding) return fail(std::string(kInvalidBinding));
  return binding;
}

Result<std::string> Binding::encode() const {
  std::string compact = record::to_text(*this, binding_table());
  // A file system path can hold bytes that are not UTF-8, so the finished text is checked once
  // here, covering every path and string before it is reformatted.
  if (!text::is_valid_utf8(compact)) return fail(std::string(kCannotEncodeBinding));
  return json::reformat_pretty(compact);
}

}  // namespace tovu::platform::deployment
