// The labels a provider request carries into its log lines: the summary
// attempt it belongs to and the content stage that sent it.
//
// They travel with the request as a value (never in thread-local state), so
// concurrent requests each log their own labels. An absent label is logged
// with the default of the layer that writes the line.
#ifndef TOVU_INTEGRATIONS_SERVICES_LABELS_H_
#define TOVU_INTEGRATIONS_SERVICES_LABELS_H_

#include <optional>
#include <string>

namespace tovu::integrations::services {

struct RequestLabels {
  std::optional<std::string> summary_attempt;  // SUMMARY_ATTEMPT
  std::optional<std::string> content_stage;    // CONTENT_STAGE

  bool operator==(const RequestLabels&) const = default;
};

}  // namespace tovu::integrations::services

#endif  // TOVU_INTEGRATIONS_SERVICES_LABELS_H_
