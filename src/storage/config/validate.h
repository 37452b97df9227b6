// The check of a whole settings document before it is stored or used.
//
// `validate` runs 24 rules in a fixed order (agent preferences, summary,
// languages and theme, salutation, local API address, speech provider,
// calendar address, captions, speech numbers and voice profiles, calendar
// reminder, retention and detection times, shortcuts, camera, pronunciation
// dictionary, OpenAI voices and instructions, service addresses, quiet
// hours; validate.cpp lists them) and answers the fixed user text of the
// first rule that fails. Floats that are not numbers fail their ranges.
#ifndef TOVU_STORAGE_CONFIG_VALIDATE_H_
#define TOVU_STORAGE_CONFIG_VALIDATE_H_

#include "base/error.h"
#include "domain/model/settings/settings.h"

namespace tovu::storage::config {

Result<void> validate(const domain::model::settings::Settings& settings);

}  // namespace tovu::storage::config

#endif  // TOVU_STORAGE_CONFIG_VALIDATE_H_
