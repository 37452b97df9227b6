// The JSON form of one page of a list paged by keyset (created_at, id):
// {"items": [each item's to_json()], "next": [created_at, "id"] or null}.
// The operations and message lists answer their pages in it.
#ifndef TOVU_STORAGE_DB_KEYSET_PAGE_H_
#define TOVU_STORAGE_DB_KEYSET_PAGE_H_

#include <optional>
#include <vector>

#include "base/json/value.h"
#include "domain/query/cursor.h"

namespace tovu::storage::db {

template <class Item>
json::Value keyset_page_json(const std::vector<Item>& items,
                             const std::optional<domain::query::Cursor>& next) {
  json::Value out = json::Value::object();
  json::Value list = json::Value::array();
  for (const auto& item : items) list.push_back(item.to_json());
  out["items"] = std::move(list);
  out["next"] = next ? json::Value::array({next->first, next->second}) : json::Value();
  return out;
}

}  // namespace tovu::storage::db

#endif  // TOVU_STORAGE_DB_KEYSET_PAGE_H_
