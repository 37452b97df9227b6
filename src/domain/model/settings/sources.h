// The `sources` list of config.toml, written beside the settings table.
//
// Each source becomes its table form (domain::model::jobs::Source::to_toml)
// without `revision`: revisions live in the database only, and a source
// read back from the file has revision 0. A source that cannot be written
// (a null or an integer beyond TOML in its config) fails the whole list.
#ifndef TOVU_DOMAIN_MODEL_SETTINGS_SOURCES_H_
#define TOVU_DOMAIN_MODEL_SETTINGS_SOURCES_H_

#include <span>

#include "base/error.h"
#include "base/toml/document.h"
#include "domain/model/jobs/source.h"

namespace tovu::domain::model::settings {

// The tables of `sources`, in list order, to be set as the `sources` array
// of tables of the file's root table.
Result<toml::TableArray> sources_to_toml(std::span<const jobs::Source> sources);

}  // namespace tovu::domain::model::settings

#endif  // TOVU_DOMAIN_MODEL_SETTINGS_SOURCES_H_
