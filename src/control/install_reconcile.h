// The body of `service reconcile-install`: finishes an interrupted
// installation forward from its journal (platform::install::reconcile) and,
// unless told not to, starts the installed service once the data
// directory's locks are released, still holding the application lock.
#ifndef TOVU_CONTROL_INSTALL_RECONCILE_H_
#define TOVU_CONTROL_INSTALL_RECONCILE_H_

#include <filesystem>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "base/json/value.h"
#include "control/install_run.h"

namespace tovu::control::install {

// The reconciliation's result with the member `service` (the start's
// outcome) when `start` is set. Of the run's tools it uses the copier and
// the cutover's programs and observer.
boost::asio::awaitable<Result<json::Value>> reconcile(std::filesystem::path data_dir, bool start,
                                                      Tools tools = {});

}  // namespace tovu::control::install

#endif  // TOVU_CONTROL_INSTALL_RECONCILE_H_
