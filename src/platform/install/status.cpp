/*
 * Reads the binding of a data directory and flattens it into a JSON object, with a second,
 * checking read when its phase is "ready".
 */
#include "platform/install/status.h"

#include "base/text/utf8.h"

namespace tovu::platform::install {

Result<json::Value> installation_status(const std::filesystem::path& data_dir,
                                        const deployment::GateOptions& options) {
  auto read = deployment::read(data_dir);
  if (!read) return fail(read.error());
  if (!*read) return fail(std::string(kNoBinding));
  deployment::Binding binding = std::move(**read);
  // A "ready" binding that `load` refuses gives that error instead of a status; any other phase,
  // such as "changing", is reported as first read.
  if (binding.phase == "ready") {
    auto loaded = deployment::load(data_dir, options);
    if (!loaded) return fail(loaded.error());
    binding = std::move(*loaded);
  }
  json::Object status;
  // A path may hold any bytes, but JSON text must be valid UTF-8.
  status.emplace("app", json::Value(text::to_valid_utf8(binding.app.native())));
  status.emplace("build_id", json::Value(binding.build_id));
  status.emplace("installation_id", json::Value(binding.installation_id));
  status.emplace("phase", json::Value(binding.phase));
  status.emplace("supervised", json::Value(binding.supervised));
  status.emplace("workers", json::Value(binding.workers));
  return json::Value(std::move(status));
}

}  // namespace tovu::platform::install
