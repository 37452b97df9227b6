// The Linux session layer: the lock state from the login session, captions
// taken without a panel.
#include "app/host/native_ui.h"

#include "TovuNative/session.h"

namespace tovu::app::host {

namespace {

class SessionUi final : public NativeUi {
 public:
  json::Value snapshot() override {
    json::Object snapshot;
    snapshot["locked"] = tovu_user_session_blocked() != 0;
    snapshot["output_muted"] = false;
    return json::Value(std::move(snapshot));
  }
  Result<void> show_caption(const json::Value&) override { return {}; }
  void hide_caption() override {}
  void finish_caption(std::string_view) override {}
};

}  // namespace

std::shared_ptr<NativeUi> session_ui() { return std::make_shared<SessionUi>(); }

bool screen_unlocked(const json::Value& snapshot) {
  const json::Value* locked = snapshot.is_object() ? snapshot.find("locked") : nullptr;
  return locked != nullptr && locked->is_bool() && !*locked->as_bool();
}

}  // namespace tovu::app::host
