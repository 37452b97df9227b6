#include "platform/package/manifest.h"

#include "base/text/unicode.h"
#include "domain/record/record.h"

namespace tovu::platform::package {

namespace record = domain::record;

const record::Table<Manifest>& manifest_table() {
  static const record::Table<Manifest> table{
      "Manifest",
      record::Unknown::refuse,
      {record::required("schema", &Manifest::schema),
       record::required("layout", &Manifest::layout),
       record::required("contract", &Manifest::contract),
       record::defaulted("installation_contract", &Manifest::installation_contract),
       record::required("identifier", &Manifest::identifier),
       record::required("client_identifier", &Manifest::client_identifier),
       record::required("build_id", &Manifest::build_id),
       record::required("version", &Manifest::version),
       record::required("development", &Manifest::development),
       record::required("service", &Manifest::service),
       record::required("cli", &Manifest::cli),
       record::required("client", &Manifest::client),
       record::required("resources", &Manifest::resources),
       record::required("supported_database_schemas", &Manifest::supported_database_schemas)}};
  return table;
}

namespace {

bool valid_build_text(std::string_view text) {
  return !text.empty() && text.size() <= 128 && !text::has_control(text);
}

}  // namespace

Result<Manifest> Manifest::decode(std::string_view bytes) {
  if (bytes.size() > kManifestLimit) return fail(std::string(kManifestTooLarge));
  auto manifest = record::from_text(bytes, manifest_table());
  if (!manifest) return fail(std::string(kCannotDecodeManifest));
  return manifest;
}

std::string Manifest::write_json() const { return record::to_text(*this, manifest_table()); }

json::Value Manifest::to_json_value() const { return record::to_value(*this, manifest_table()); }

Result<void> check_build_identity(const Manifest& manifest, bool development_allowed) {
  const bool identity = manifest.schema == 1 && manifest.contract == 1 &&
                        manifest.installation_contract == 1 && manifest.layout == kLayout &&
                        manifest.identifier == kIdentifier &&
                        manifest.client_identifier == kClientIdentifier &&
                        manifest.service == kServicePath && manifest.cli == kCliPath &&
                        manifest.client == kClientPath && manifest.resources == kResourcesPath;
  if (!identity) return fail("Unsupported Service package identity, layout or contract");
  if (!valid_build_text(manifest.build_id) || !valid_build_text(manifest.version)) {
    return fail("Invalid package build identity");
  }
  if (!development_allowed && (manifest.development || manifest.build_id == "development")) {
    return fail("Development packages cannot be installed as a production release");
  }
  bool schemas = !manifest.supported_database_schemas.empty();
  for (std::uint32_t schema : manifest.supported_database_schemas) {
    if (schema < 1 || schema > kNewestDatabaseSchema) schemas = false;
  }
  if (!schemas) return fail("Unsupported package database contract");
  return {};
}

}  // namespace tovu::platform::package
