/*
 * Builds the tables that read the parameters of the source methods, each kept in a local static
 * that is created on first use and then shared. Keys with plain values are read by the member's
 * type, while nested records are handed to tables owned by their domain modules.
 */
#include "control/params/sources.h"

#include "domain/record/table.h"

namespace tovu::control::params {

const record::Table<CreateSourceParams>& create_source_params_table() {
  using P = CreateSourceParams;
  // `kind` is read as a plain string, so an unknown kind passes this read and is left to the
  // source rules.
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("name", &P::name),
      record::required("kind", &P::kind)}};
  return table;
}

const record::Table<SaveSourceParams>& save_source_params_table() {
  using P = SaveSourceParams;
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("source", &P::source, domain::model::jobs::source_table())}};
  return table;
}

const record::Table<TestConnectionParams>& test_connection_params_table() {
  using P = TestConnectionParams;
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("kind", &P::kind),
      record::optional("source_id", &P::source_id)}};
  return table;
}

const record::Table<SaveNotificationAppsParams>& save_notification_apps_params_table() {
  using P = SaveNotificationAppsParams;
  // Without `options` the member stays empty, which differs from an options object that was sent
  // with few keys.
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("bundle_ids", &P::bundle_ids),
      record::optional("source_id", &P::source_id),
      record::optional("options", &P::options,
                       domain::notification_policy::notification_options_table())}};
  return table;
}

const record::Table<SaveSmsTopicsParams>& save_sms_topics_params_table() {
  using P = SaveSmsTopicsParams;
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("source_id", &P::source_id),
      record::required("topics", &P::topics)}};
  return table;
}

}  // namespace tovu::control::params
