// A fake audio back end beneath the audio player: named virtual devices, a
// default device, unplugging, a failing enumeration, unreadable names, an
// open that waits until released, duck counting, and play time advanced by
// a clock the test moves.
//
//   auto backend = std::make_shared<fakes::FakeAudioBackend>();
//   backend->add_device("Speakers");            // the first is the default
//   auto player = platform::speech::AudioPlayer::create(backend);
//   ... prepare, resume ...
//   backend->advance(std::chrono::milliseconds(500));
#ifndef TOVU_TESTS_SUPPORT_FAKES_AUDIO_BACKEND_H_
#define TOVU_TESTS_SUPPORT_FAKES_AUDIO_BACKEND_H_

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/speech/audio_backend.h"
#include "platform/speech/clocked_output.h"

namespace tovu::testing::fakes {

class FakeAudioBackend final : public platform::speech::AudioBackend {
 public:
  struct Opened {
    std::string device;
    platform::speech::ClockedOutput* output;  // valid while the player holds it
  };

  // A device; nullopt adds one whose name cannot be read.
  void add_device(std::optional<std::string> name);
  void unplug(const std::string& name);
  void set_default(std::optional<std::string> name);  // nullopt: none
  void fail_enumeration(bool fail);
  // While held, `open` waits (a very slow device) until released.
  void hold_open(bool hold);
  void advance(std::chrono::milliseconds step);

  int enumerations() const;
  int ducks() const;
  int unducks() const;
  int opens() const;
  std::optional<std::uint32_t> ducked() const;  // the device currently ducked
  // Live outputs: opened and not yet destroyed.
  int live_outputs() const;
  // The most recent output opened, while it lives.
  platform::speech::ClockedOutput* last_output() const;

  Result<platform::speech::DeviceEntry> default_output() override;
  Result<std::vector<platform::speech::DeviceEntry>> output_devices() override;
  Result<std::unique_ptr<platform::speech::AudioOutput>> open(const std::string& device,
                                                              platform::speech::Sound sound, float volume) override;
  std::uint32_t duck(const std::string& device) override;
  void unduck(std::uint32_t ducked) override;
  std::chrono::milliseconds uptime() override;

 private:
  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::vector<std::optional<std::string>> devices_;
  std::optional<std::string> default_;
  bool default_set_ = false;
  bool fail_enumeration_ = false;
  bool hold_open_ = false;
  std::chrono::milliseconds now_{1'000'000};
  int enumerations_ = 0;
  int ducks_ = 0;
  int unducks_ = 0;
  int opens_ = 0;
  std::optional<std::uint32_t> ducked_;
  std::shared_ptr<int> live_ = std::make_shared<int>(0);
  platform::speech::ClockedOutput* last_ = nullptr;
};

}  // namespace tovu::testing::fakes

#endif  // TOVU_TESTS_SUPPORT_FAKES_AUDIO_BACKEND_H_
