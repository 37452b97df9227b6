/*
 * Checks that storing a binding validates it first and leaves the existing file alone when it is
 * refused. A bound installation is set up once, refused changes are tried against it, and an
 * accepted one is then read back.
 */
#include <gtest/gtest.h>

#include "platform/deployment/deployment.h"
#include "support/package_fixture.h"

namespace tovu::platform::deployment {
namespace {

TEST(Store, WritesOnlyBindingsThatValidateForTheDirectory) {
  testing::ShortTempDir dir;
  const auto app = dir.path() / "TOVU.app";
  const auto data = dir.path() / "d";
  testing::make_bundle(app);
  Binding binding = testing::bind(dir.path(), data, app, false, true);
  // The exact bytes are kept, so a refused store that rewrote or truncated the file would show.
  const std::string before = testing::read_file(data / kBindingPath);

  struct Case {
    const char* name;
    void (*change)(Binding&);
    std::string_view message;
  };
  // The byte 0xff never occurs in UTF-8, so the last path cannot be encoded.
  const Case cases[] = {
      {"production without workers",
       [](Binding& b) {
         b.development = false;
         b.supervised = true;
         b.workers = false;
       },
       kProductionNeedsSupervision},
      {"another data directory", [](Binding& b) { b.data_dir = "/tmp/elsewhere"; }, kInvalidInstalledBinding},
      {"path not UTF-8", [](Binding& b) { b.app = b.app.parent_path() / "\xff" / "TOVU.app"; }, kCannotEncodeBinding},
  };
  for (const Case& c : cases) {
    Binding changed = binding;
    c.change(changed);
    auto stored = store(data, changed);
    ASSERT_FALSE(stored.has_value()) << c.name;
    EXPECT_EQ(stored.error().message, c.message) << c.name;
    EXPECT_EQ(testing::read_file(data / kBindingPath), before) << c.name;
  }

  // A binding in the middle of a change can be stored, although load would refuse to start from
  // it.
  binding.phase = "changing";
  binding.build_id = "build-2";
  ASSERT_TRUE(store(data, binding).has_value());
  EXPECT_EQ(read(data).value(), binding);
}

}  // namespace
}  // namespace tovu::platform::deployment
