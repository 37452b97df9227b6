// The applications installed for the desktop, as the native bridge lists
// them: a JSON array of {"bundle_id", "name", "aliases", "icon"}, or the
// reading's error text ("Native bridge returned no data" without an answer).
// Blocks for the scan: run it on the blocking pool.
#ifndef TOVU_PLATFORM_NATIVE_APPLICATIONS_H_
#define TOVU_PLATFORM_NATIVE_APPLICATIONS_H_

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::platform::native {

Result<json::Value> installed_applications();

}  // namespace tovu::platform::native

#endif  // TOVU_PLATFORM_NATIVE_APPLICATIONS_H_
