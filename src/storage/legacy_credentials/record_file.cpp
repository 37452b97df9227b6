#include "storage/legacy_credentials/record_file.h"

#include "storage/face/profile.h"

#include "storage/private_files.h"
#include "storage/secrets/names.h"

namespace tovu::storage::legacy_credentials {

std::filesystem::path profile_path(const std::filesystem::path& data_dir) {
  return storage::face::profile_path(data_dir);
}

Result<State> read_record(const std::filesystem::path& data_dir) {
  auto bytes = private_files::read(data_dir / kStateFileName, kStateLimit);
  if (!bytes) return fail(std::move(bytes.error()));
  if (!*bytes) return State{};
  return State::decode(**bytes);
}

Result<void> write_record(const std::filesystem::path& data_dir, const State& record) {
  auto text = record.encode();
  if (!text) return fail(std::move(text.error()));
  return private_files::put(data_dir / kStateFileName, *text);
}

std::optional<std::string> destination_variable(const State& record, std::string_view item) {
  if (const auto target = record.targets.find(std::string(item)); target != record.targets.end()) {
    return target->second;
  }
  return secrets::environment_name(item);
}

}  // namespace tovu::storage::legacy_credentials
