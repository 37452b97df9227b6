// Parameter records of the source methods (delete_source, get_source_token
// and rotate_source_token take an IdParams, common.h).
//
// The `source` of save_source is read by the Source record's own table
// (open: keys it does not know are skipped); the `options` of
// save_notification_apps by the closed NotificationOptions table. Neither is
// validated here: the handlers run the records' checks after the read.
#ifndef TOVU_CONTROL_PARAMS_SOURCES_H_
#define TOVU_CONTROL_PARAMS_SOURCES_H_

#include <optional>
#include <string>
#include <vector>

#include "control/params/common.h"
#include "domain/model/jobs/source.h"
#include "domain/notification_policy/options.h"

namespace tovu::control::params {

// create_source.
struct CreateSourceParams {
  std::string name;  // display name of the new source
  std::string kind;  // source kind, checked by the source rules
  bool operator==(const CreateSourceParams&) const = default;
};

// save_source.
struct SaveSourceParams {
  domain::model::jobs::Source source;
  bool operator==(const SaveSourceParams&) const = default;
};

// test_connection.
struct TestConnectionParams {
  std::string kind;                      // what to test
  std::optional<std::string> source_id;  // the source to test with
  bool operator==(const TestConnectionParams&) const = default;
};

// save_notification_apps.
struct SaveNotificationAppsParams {
  std::vector<std::string> bundle_ids;  // applications whose notifications are captured
  std::optional<std::string> source_id;  // the notification source
  std::optional<domain::notification_policy::NotificationOptions> options;
  bool operator==(const SaveNotificationAppsParams&) const = default;
};

// save_sms_topics.
struct SaveSmsTopicsParams {
  std::string source_id;            // the text-message source
  std::vector<std::string> topics;  // the topics to keep
  bool operator==(const SaveSmsTopicsParams&) const = default;
};

const record::Table<CreateSourceParams>& create_source_params_table();
const record::Table<SaveSourceParams>& save_source_params_table();
const record::Table<TestConnectionParams>& test_connection_params_table();
const record::Table<SaveNotificationAppsParams>& save_notification_apps_params_table();
const record::Table<SaveSmsTopicsParams>& save_sms_topics_params_table();

}  // namespace tovu::control::params

#endif  // TOVU_CONTROL_PARAMS_SOURCES_H_
