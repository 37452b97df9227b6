// The body of `service install` and `service rollback`: after the checks
// that change nothing (platform::install::preflight) it stops the data
// directory's service, creates and prepares the data directory, backs it
// up, journals the installation, stores the "changing" binding, copies the
// package into a stage beside the target and runs the cutover; then it
// cleans the stage and, unless told not to, starts the installed service.
// A run that fails after the first journal write leaves the journal for
// `service reconcile-install`.
#ifndef TOVU_CONTROL_INSTALL_RUN_H_
#define TOVU_CONTROL_INSTALL_RUN_H_

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "base/json/value.h"
#include "control/lifecycle.h"
#include "platform/install/app_target.h"
#include "platform/install/cutover.h"
#include "platform/install/driver.h"
#include "platform/package/package.h"

namespace tovu::control::install {

// The programs the run drives, and its stop bounds; the defaults are the
// build's. The cutover's observer is the run's too.
struct Tools {
  platform::package::Inspector inspector;
  platform::install::Copier copier;
  platform::install::CutoverTools cutover;
  lifecycle::StopOptions stop;
};

// The cutover's result with the member `service` (the start's outcome)
// when the service was started. The observer is also called after the
// driver's own journal writes and disk changes: "staging", "binding_changing",
// "copying", "copied", "staged", and "stage_removed" after the cutover.
boost::asio::awaitable<Result<json::Value>> run(platform::install::Request request, Tools tools = {});

}  // namespace tovu::control::install

#endif  // TOVU_CONTROL_INSTALL_RUN_H_
