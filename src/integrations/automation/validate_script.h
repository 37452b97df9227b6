// Whether an automation rule names a program that can be run: an absolute
// path to an existing regular file with an execute bit, at most 32
// arguments of at most 4096 bytes each, and a timeout of 1 to 120 seconds.
// The failure texts are the user's (Chinese), in the order of the checks.
#ifndef TOVU_INTEGRATIONS_AUTOMATION_VALIDATE_SCRIPT_H_
#define TOVU_INTEGRATIONS_AUTOMATION_VALIDATE_SCRIPT_H_

#include <cstddef>

#include "base/error.h"
#include "domain/model/jobs/automation.h"

namespace tovu::integrations::automation {

inline constexpr std::size_t kMaxArguments = 32;
inline constexpr std::size_t kMaxArgumentBytes = 4096;

// Looks at the file system (the path is followed through symbolic links, as
// the runner will start it).
Result<void> validate_script(const domain::model::jobs::AutomationRule& rule);

}  // namespace tovu::integrations::automation

#endif  // TOVU_INTEGRATIONS_AUTOMATION_VALIDATE_SCRIPT_H_
