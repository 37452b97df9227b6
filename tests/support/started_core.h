// A core started for a test program on its data directory, with the audio
// output and native layer the program's fixture chose.
//
//   auto core = testing::start_core(runtime, dir, output, ui);   // Result<std::shared_ptr<Core>>
//   class MyHarness : public testing::StartedCore { MyHarness() { start(dir, output, ui); } };
#ifndef TOVU_TESTS_SUPPORT_STARTED_CORE_H_
#define TOVU_TESTS_SUPPORT_STARTED_CORE_H_

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <utility>

#include "app/core/core.h"
#include "app/host/core_options.h"
#include "app/host/native_ui.h"
#include "base/runtime/runtime.h"
#include "storage/db/database.h"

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

// Ends the program's core once its tests are over, before the program's
// statics go: the core and runtime are stopped, and what the database
// thread still has queued (a write of a task the last test stopped) is
// waited for. Until then the thread could be writing a record through a
// field table the exit is taking apart.
class StopCoreAtProgramEnd : public ::testing::EmptyTestEventListener {
 public:
  StopCoreAtProgramEnd(runtime::Runtime& runtime, app::core::Core& core) : runtime_(runtime), core_(core) {}
  void OnTestProgramEnd(const ::testing::UnitTest&) override {
    runtime::block_on(runtime_, core_.stop());
    runtime_.shutdown(std::chrono::seconds(5));
    (void)core_.db().call_blocking([](storage::db::Connection&) { return Result<void>(); });
  }

 private:
  runtime::Runtime& runtime_;
  app::core::Core& core_;
};

// Has the program's core stopped at the program's end (the listener above).
inline void stop_core_at_program_end(runtime::Runtime& runtime, app::core::Core& core) {
  ::testing::UnitTest::GetInstance()->listeners().Append(new StopCoreAtProgramEnd(runtime, core));
}

// The one core of a test program with the runtime it runs on; a
// program's harness derives from it and calls `start` once, and the core is
// stopped at the program's end.
class StartedCore {
 public:
  app::core::Core& core() { return **core_; }
  std::shared_ptr<app::core::Core> shared() { return *core_; }
  runtime::Runtime& runtime() { return *runtime_; }

  template <class T>
  T run(boost::asio::awaitable<T> task) {
    return runtime::block_on(*runtime_, std::move(task));
  }

 protected:
  void start(const std::filesystem::path& dir, std::shared_ptr<app::core::AudioOutput> audio,
             std::shared_ptr<app::host::NativeUi> native) {
    core_ = start_core(*runtime_, dir, std::move(audio), std::move(native));
    EXPECT_TRUE(core_.has_value()) << (core_ ? "" : core_.error().message);
    if (core_) stop_core_at_program_end(*runtime_, **core_);
  }

 private:
  std::unique_ptr<runtime::Runtime> runtime_ = std::move(*runtime::Runtime::create());
  Result<std::shared_ptr<app::core::Core>> core_ = fail("not started");
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_STARTED_CORE_H_
