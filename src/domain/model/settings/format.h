// The field tables of the settings document and its summary, server and
// shortcut sections, for records that nest them and for readers that need
// the key lists.
//
// Every table skips unknown keys, refuses a key given twice, reads an array
// by position (shorter arrays take the absent-key values; longer ones fail
// with "invalid length N, expected fewer elements in array", from text too)
// and takes each absent key's value from the record's default, except the
// shortcut combinations, which read as none. The sections `agents` and
// `speech` are read and written with the tables of domain::agent and
// domain::model::speech.
#ifndef TOVU_DOMAIN_MODEL_SETTINGS_FORMAT_H_
#define TOVU_DOMAIN_MODEL_SETTINGS_FORMAT_H_

#include "domain/model/settings/server.h"
#include "domain/model/settings/settings.h"
#include "domain/model/settings/shortcuts.h"
#include "domain/model/settings/summary.h"
#include "domain/record/table.h"

namespace tovu::domain::model::settings {

const record::Table<Settings>& settings_table();
const record::Table<SummarySettings>& summary_settings_table();
const record::Table<ServerSettings>& server_settings_table();
const record::Table<ShortcutSettings>& shortcut_settings_table();

}  // namespace tovu::domain::model::settings

#endif  // TOVU_DOMAIN_MODEL_SETTINGS_FORMAT_H_
