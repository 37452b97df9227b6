// The merge of a settings patch (a JSON object a client sends) into the
// JSON value form of the current settings.
//
// Objects merge key by key, to any depth; anything else replaces what it
// meets. So keys absent from the patch keep their values, a nested object
// changes only the keys it names, an array replaces the whole array, a null
// stores null under its key (it removes nothing), and a patch that is not an
// object replaces the whole document. Whether the result still reads as
// settings is the settings reader's question.
#ifndef TOVU_DOMAIN_MODEL_SETTINGS_MERGE_H_
#define TOVU_DOMAIN_MODEL_SETTINGS_MERGE_H_

#include "base/json/value.h"

namespace tovu::domain::model::settings {

void deep_merge(json::Value& base, json::Value patch);

}  // namespace tovu::domain::model::settings

#endif  // TOVU_DOMAIN_MODEL_SETTINGS_MERGE_H_
