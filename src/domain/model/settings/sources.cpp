#include "domain/model/settings/sources.h"

#include <utility>
#include <vector>

namespace tovu::domain::model::settings {

Result<toml::TableArray> sources_to_toml(std::span<const jobs::Source> sources) {
  toml::TableArray tables;
  tables.tables.reserve(sources.size());
  for (const jobs::Source& source : sources) {
    Result<toml::Table> table = source.to_toml();
    if (!table) return fail(std::move(table.error()));
    std::erase_if(table->entries,
                  [](const toml::Entry& entry) { return entry.key == "revision"; });
    tables.tables.push_back(std::move(*table));
  }
  return tables;
}

}  // namespace tovu::domain::model::settings
