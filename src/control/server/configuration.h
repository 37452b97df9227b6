// Which configuration item a control request writes and on which revision
// the client based it, decided from the request alone before any action
// runs.
#ifndef TOVU_CONTROL_SERVER_CONFIGURATION_H_
#define TOVU_CONTROL_SERVER_CONFIGURATION_H_

#include <expected>
#include <optional>

#include "base/context/context.h"
#include "control/protocol.h"

namespace tovu::control::server {

using ConfigurationExpectation = context::ExpectedConfiguration;

// None for a method that writes no item (or a new one); an error pair
// ("invalid_params" or "revision_required") for a request that names its
// item badly or without a revision.
std::expected<std::optional<ConfigurationExpectation>, ControlError> configuration_expectation(
    const Request& request);

}  // namespace tovu::control::server

#endif  // TOVU_CONTROL_SERVER_CONFIGURATION_H_
