// Settings changes from clients (JSON objects merged into the settings in
// force) on their way to the store.
//
// normalize_mute_patch folds the older switches into the one mute switch: a
// change without `muted` but with `paused` or `quiet` gets `muted` true when
// either of them is the boolean true (false otherwise); every object change
// then gets `paused` and `quiet` false. Anything but an object passes as it
// is.
//
// filter_settings_patch protects the overridden fields: for each override
// whose variable holds a present value, a change that sets its field must
// repeat the overriding value exactly (same JSON kind, so the integer 1 is
// not the float 1.0 of a speed), and the key is then dropped; any other
// value fails with
//   "{path} 由环境变量 {variable} 覆盖；未写入 config.toml。请调整对应环境变量"
// The overriding value is the field of the default settings with the
// overrides applied, so a value that does not parse locks the field at its
// default. The first form reads the process-wide store (no store: nothing
// is locked); the second any lookup.
#ifndef TOVU_STORAGE_CONFIG_PATCH_H_
#define TOVU_STORAGE_CONFIG_PATCH_H_

#include "base/error.h"
#include "base/json/value.h"
#include "storage/config/overrides.h"

namespace tovu::storage::config {

json::Value normalize_mute_patch(json::Value change);

Result<json::Value> filter_settings_patch(json::Value change);
Result<json::Value> filter_settings_patch(json::Value change, const Lookup& lookup);

}  // namespace tovu::storage::config

#endif  // TOVU_STORAGE_CONFIG_PATCH_H_
