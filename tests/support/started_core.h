// A core started for a test program on its data directory, with the audio
// output and native layer the program's fixture chose.
//
//   auto core = testing::start_core(runtime, dir, output, ui);   // Result<std::shared_ptr<Core>>
#ifndef TOVU_TESTS_SUPPORT_STARTED_CORE_H_
#define TOVU_TESTS_SUPPORT_STARTED_CORE_H_

#include <filesystem>
#include <memory>
#include <utility>

#include "app/core/core.h"
#include "app/host/core_options.h"
#include "app/host/native_ui.h"
#include "base/runtime/runtime.h"

namespace tovu::testing {

inline Result<std::shared_ptr<app::core::Core>> start_core(runtime::Runtime& runtime, const std::filesystem::path& dir,
                                                           std::shared_ptr<app::core::AudioOutput> audio,
                                                           std::shared_ptr<app::host::NativeUi> native) {
  app::host::CoreOptions options;
  options.data_dir = dir;
  options.resources_dir = dir;
  options.log_dir = dir / "logs";
  options.audio = std::move(audio);
  options.native = std::move(native);
  return runtime::block_on(runtime, app::core::Core::start(std::move(options)));
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_STARTED_CORE_H_
