// How a source's secret variables are settled before the source is stored
// in config.toml, and the variable of a managed webhook token.
//
// normalize_sources, per source:
// - a webhook without `token_env` gets token_variable(id), except the
//   source "codex-hook", which references TOVU_CODEX_HOOK_TOKEN
//   (`token_mode` "reference");
// - a mail source keeps its password under the managed name of
//   "mail:" + (`credential_id` when a non-empty text, else the id): an
//   absent, empty or non-text `secret_env`, or one equal to the managed
//   name, or `credential_mode` "managed" makes it the managed name in mode
//   "managed"; any other name stays, in mode "reference";
// - other kinds stay as they are.
// A null config becomes an object where a key is set; another non-object
// config stays (the document check refuses it).
//
// token_variable: "TOVU_SOURCE_" + the id upper-cased with every character
// other than A-Z and 0-9 (a multi-byte one counts once) as "_" + "_TOKEN":
// "my-hook" gives TOVU_SOURCE_MY_HOOK_TOKEN.
#ifndef TOVU_STORAGE_CONFIG_FILE_SOURCES_H_
#define TOVU_STORAGE_CONFIG_FILE_SOURCES_H_

#include <span>
#include <string>
#include <string_view>

#include "domain/model/jobs/source.h"

namespace tovu::storage::config_file {

void normalize_sources(std::span<domain::model::jobs::Source> sources);

std::string token_variable(std::string_view id);

}  // namespace tovu::storage::config_file

#endif  // TOVU_STORAGE_CONFIG_FILE_SOURCES_H_
