/*
 * Stands in for the sound system: open() builds a ClockedOutput that takes its time from uptime()
 * and wraps it in a CountedOutput, which leaves the live count when it is destroyed. Devices,
 * default, counters and clock share one mutex. The outputs use that mutex and clock too, so the
 * backend must outlive them. Time stands still until advance() moves it.
 */
#include "audio_backend.h"

#include <algorithm>

namespace tovu::testing::fakes {

using platform::speech::AudioOutput;
using platform::speech::ClockedOutput;
using platform::speech::DeviceEntry;

namespace {
// An output that counts itself among the live ones.
class CountedOutput final : public AudioOutput {
 public:
  CountedOutput(std::unique_ptr<ClockedOutput> inner, std::shared_ptr<int> live, std::mutex& mutex)
      : inner_(std::move(inner)), live_(std::move(live)), mutex_(mutex) {}
  // This body runs before inner_ is destroyed, so when the only live output goes, last_output()
  // already answers null by the time its pointer would dangle.
  ~CountedOutput() override {
    std::lock_guard lock(mutex_);
    --*live_;
  }
  void set_paused(bool paused) override { inner_->set_paused(paused); }
  void set_volume(float volume) override { inner_->set_volume(volume); }
  bool paused() override { return inner_->paused(); }
  void stop() override { inner_->stop(); }
  std::size_t queued() override { return inner_->queued(); }
  std::uint64_t position_ms() override { return inner_->position_ms(); }
  ClockedOutput* inner() { return inner_.get(); }

 private:
  std::unique_ptr<ClockedOutput> inner_;
  std::shared_ptr<int> live_;
  std::mutex& mutex_;
};
}  // namespace

void FakeAudioBackend::add_device(std::optional<std::string> name) {
  std::lock_guard lock(mutex_);
  devices_.push_back(std::move(name));
}

void FakeAudioBackend::unplug(const std::string& name) {
  std::lock_guard lock(mutex_);
  std::erase(devices_, std::optional<std::string>(name));
  // Also taken when no default was ever chosen, whichever name is unplugged. Unreadable names are
  // passed over: with an unreadable device and "Headset" left, "Headset" becomes the default. From
  // then on the first device added no longer counts as the default by itself.
  if (!default_set_ || default_ == name) {
    // The system switches its default to what is left.
    default_set_ = true;
    default_.reset();
    for (const auto& device : devices_) {
      if (device) {
        default_ = device;
        break;
      }
    }
  }
}

void FakeAudioBackend::set_default(std::optional<std::string> name) {
  std::lock_guard lock(mutex_);
  default_set_ = true;
  default_ = std::move(name);
}

void FakeAudioBackend::fail_enumeration(bool fail) {
  std::lock_guard lock(mutex_);
  fail_enumeration_ = fail;
}

void FakeAudioBackend::hold_open(bool hold) {
  {
    std::lock_guard lock(mutex_);
    hold_open_ = hold;
  }
  // open() checks hold_open_ again on waking, so this call does no harm when the hold was just
  // set.
  released_.notify_all();
}

void FakeAudioBackend::advance(std::chrono::milliseconds step) {
  std::lock_guard lock(mutex_);
  now_ += step;
}

int FakeAudioBackend::enumerations() const {
  std::lock_guard lock(mutex_);
  return enumerations_;
}
int FakeAudioBackend::ducks() const {
  std::lock_guard lock(mutex_);
  return ducks_;
}
int FakeAudioBackend::unducks() const {
  std::lock_guard lock(mutex_);
  return unducks_;
}
int FakeAudioBackend::opens() const {
  std::lock_guard lock(mutex_);
  return opens_;
}
std::optional<std::uint32_t> FakeAudioBackend::ducked() const {
  std::lock_guard lock(mutex_);
  return ducked_;
}
int FakeAudioBackend::live_outputs() const {
  std::lock_guard lock(mutex_);
  return *live_;
}
ClockedOutput* FakeAudioBackend::last_output() const {
  std::lock_guard lock(mutex_);
  return *live_ > 0 ? last_ : nullptr;
}

Result<DeviceEntry> FakeAudioBackend::default_output() {
  std::lock_guard lock(mutex_);
  // A default set to nullopt fails even with devices present; the first device counts only while
  // nothing has been set.
  if (default_set_) {
    if (!default_) return fail("no default");
    return DeviceEntry{default_};
  }
  if (devices_.empty()) return fail("no default");
  return DeviceEntry{devices_.front()};
}

Result<std::vector<DeviceEntry>> FakeAudioBackend::output_devices() {
  std::lock_guard lock(mutex_);
  // Counted before the refusal, so failed enumerations show in the count too.
  ++enumerations_;
  if (fail_enumeration_) return fail("enumeration refused");
  std::vector<DeviceEntry> out;
  for (const auto& device : devices_) out.push_back(DeviceEntry{device});
  return out;
}

Result<std::unique_ptr<AudioOutput>> FakeAudioBackend::open(const std::string& device,
                                                            platform::speech::Sound sound, float volume) {
  std::unique_lock lock(mutex_);
  // Waiting gives up the mutex, so advance(), the getters and the releasing hold_open(false) still
  // get through.
  released_.wait(lock, [&] { return !hold_open_; });
  ++opens_;
  ++*live_;
  // The clock callback locks mutex_, which is held here and is not recursive, so it must not be
  // called before open() returns.
  auto inner = std::make_unique<ClockedOutput>(std::move(sound), volume, [this] { return uptime(); });
  last_ = inner.get();
  (void)device;
  return std::unique_ptr<AudioOutput>(std::make_unique<CountedOutput>(std::move(inner), live_, mutex_));
}

std::uint32_t FakeAudioBackend::duck(const std::string&) {
  std::lock_guard lock(mutex_);
  ++ducks_;
  ducked_ = 7;
  return 7;
}

void FakeAudioBackend::unduck(std::uint32_t) {
  std::lock_guard lock(mutex_);
  // Ducks do not nest: after two ducks and one unduck, ducked() is empty and only the counts, 2
  // and 1, tell.
  ++unducks_;
  ducked_.reset();
}

std::chrono::milliseconds FakeAudioBackend::uptime() {
  std::lock_guard lock(mutex_);
  return now_;
}

}  // namespace tovu::testing::fakes
