// A fake session layer for spoken delivery: a scriptable snapshot (locked
// or not, or any value), a caption panel that accepts or refuses, and a
// record of every caption call.
//
//   auto ui = std::make_shared<fakes::FakeNativeUi>();
//   core.set_native_ui(ui);
//   ui->set_locked(true);
#ifndef TOVU_TESTS_SUPPORT_FAKES_NATIVE_UI_H_
#define TOVU_TESTS_SUPPORT_FAKES_NATIVE_UI_H_

#include <mutex>
#include <string>
#include <vector>

#include "app/host/native_ui.h"

namespace tovu::testing::fakes {

class FakeNativeUi final : public app::host::NativeUi {
 public:
  void set_locked(bool locked);
  // The whole snapshot, e.g. one without "locked".
  void set_snapshot(json::Value snapshot);
  void refuse_captions(bool refuse);
  void reset_calls();

  std::vector<json::Value> shown() const;
  int hides() const;
  std::vector<std::string> finished() const;

  json::Value snapshot() override;
  Result<void> show_caption(const json::Value& payload) override;
  void hide_caption() override;
  void finish_caption(std::string_view job_id) override;

 private:
  mutable std::mutex mutex_;
  json::Value snapshot_ = unlocked();
  bool refuse_ = false;
  std::vector<json::Value> shown_;
  int hides_ = 0;
  std::vector<std::string> finished_;

  static json::Value unlocked();
};

}  // namespace tovu::testing::fakes

#endif  // TOVU_TESTS_SUPPORT_FAKES_NATIVE_UI_H_
