// A fake native layer for the core: a snapshot the test sets, a caption
// panel that takes or refuses captions, and a record of every call.
//
//   auto ui = std::make_shared<fakes::FakeNativeUi>();
//   ui->set_snapshot(R"({"locked":true})");
//   ... ui->captions().back().notice ...
#ifndef TOVU_TESTS_SUPPORT_FAKES_NATIVE_UI_H_
#define TOVU_TESTS_SUPPORT_FAKES_NATIVE_UI_H_

#include <mutex>
#include <string>
#include <vector>

#include "app/host/native_ui.h"

namespace tovu::testing::fakes {

class FakeNativeUi final : public app::host::NativeUi {
 public:
  // Unlocked and not muted until set.
  void set_snapshot(json::Value snapshot);
  void refuse_captions(bool refuse);
  void set_caption_pending(bool pending);
  std::vector<app::host::Caption> captions() const;
  std::vector<std::string> finished() const;
  int hides() const;
  // Snapshots asked for since the last reset.
  int snapshots() const;
  void reset();

  json::Value snapshot() override;
  bool show_caption(const app::host::Caption& caption) override;
  void hide_caption() override;
  void finish_caption(const std::string& job_id) override;
  bool caption_pending() override;

 private:
  mutable std::mutex mutex_;
  json::Value snapshot_ = default_snapshot();
  bool refuse_ = false;
  bool pending_ = false;
  std::vector<app::host::Caption> captions_;
  std::vector<std::string> finished_;
  int hides_ = 0;
  int snapshots_ = 0;

  static json::Value default_snapshot();
};

}  // namespace tovu::testing::fakes

#endif  // TOVU_TESTS_SUPPORT_FAKES_NATIVE_UI_H_
