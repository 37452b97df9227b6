// The local HTTP API section of the settings document: whether it listens,
// and on which address and port.
//
// `ServerSettings{}` is the section of a new settings document and what
// every absent key of a `server` table or object reads as: listening on
// 127.0.0.1 port 17654. Reading checks kinds and ranges only (an empty host
// or port 0 read as given); the allowed hosts are the settings check's.
#ifndef TOVU_DOMAIN_MODEL_SETTINGS_SERVER_H_
#define TOVU_DOMAIN_MODEL_SETTINGS_SERVER_H_

#include <cstdint>
#include <string>

#include "base/error.h"
#include "base/json/value.h"
#include "base/toml/document.h"

namespace tovu::domain::model::settings {

struct ServerSettings {
  bool enabled = true;
  std::string host = "127.0.0.1";
  std::uint16_t port = 17654;

  // Serialized forms (format.cpp): the `server` sub-table of config.toml,
  // the JSON value (also put into the status snapshot and control answers),
  // and the readers of a TOML value (as base/toml/read.h gives it) and a
  // JSON value.
  void to_toml(toml::Table& table) const;
  json::Value to_json_value() const;
  static Result<ServerSettings> from_toml(const json::Value& value);
  static Result<ServerSettings> from_json_value(const json::Value& value);

  bool operator==(const ServerSettings&) const = default;
};

}  // namespace tovu::domain::model::settings

#endif  // TOVU_DOMAIN_MODEL_SETTINGS_SERVER_H_
