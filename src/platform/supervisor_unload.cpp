/*
 * Confirms that the stored agent file is the binding's own definition, then takes the job down
 * with bootout and accepts only an exit status of 0 as proof.
 */
#include "platform/supervisor_managed.h"
#include "storage/private_files.h"

namespace tovu::platform::supervisor_managed {

Result<void> unload(const deployment::Binding& binding, Controller& controller) {
  auto definition = bytes(binding);
  if (!definition) return fail(definition.error());
  const std::filesystem::path path = binding.data_dir / kAgentPath;
  auto stored = storage::private_files::read(path, kAgentLimit);
  if (!stored) return fail(stored.error());
  // An absent value or one differing byte ends here, before any command is sent.
  if (!*stored || **stored != *definition) return fail("Cannot identify the exact managed job for cutover");
  auto out = controller.command({"bootout", target(binding)});
  if (!out) return fail(out.error());
  if (*out) return {};
  // A job that is not loaded cannot be booted out: load it, then take it down.
  auto boot = controller.command({"bootstrap", domain(), path.string()});
  // A nonzero exit from bootstrap is not checked, because the second bootout's status decides the
  // result.
  if (!boot) return fail(boot.error());
  auto again = controller.command({"bootout", target(binding)});
  if (!again) return fail(again.error());
  if (!*again) return fail("Supervisor unload was not confirmed; installation remains stopped");
  return {};
}

}  // namespace tovu::platform::supervisor_managed
