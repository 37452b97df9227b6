/*
 * Checks a binding against the data directory, encodes it and writes it there, so an invalid or
 * unencodable one never reaches the disk.
 */
#include "platform/deployment/deployment.h"

#include "storage/private_files.h"

namespace tovu::platform::deployment {

Result<void> store(const std::filesystem::path& data_dir, const Binding& binding) {
  if (auto valid = validate_binding(binding, data_dir); !valid) return valid;
  auto text = binding.encode();
  if (!text) return fail(text.error());
  return storage::private_files::put(data_dir / kBindingPath, *text);
}

}  // namespace tovu::platform::deployment
