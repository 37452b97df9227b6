#include "domain/operation.h"

#include "base/digest.h"
#include "base/json/write.h"

namespace tovu::domain::operation {

std::string canonical_text(std::string_view kind, const json::Value& params) {
  // A Value's objects already keep their keys in byte order, so the compact
  // writer gives the canonical form directly.
  std::string text = "[";
  json::append_string(text, kind);
  text.push_back(',');
  json::append_compact(text, params);
  text.push_back(']');
  return text;
}

std::string fingerprint(std::string_view kind, const json::Value& params) {
  return digest::sha256_hex(canonical_text(kind, params));
}

}  // namespace tovu::domain::operation
