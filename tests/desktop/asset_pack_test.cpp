// The page asset generator: keys in byte order, brotli-compressed contents
// with their sizes, and the same bytes for the same files wherever they lie.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/service_process.h"

namespace tovu {
namespace {

void write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

int pack(const std::filesystem::path& dir, const std::filesystem::path& out) {
  process::Command command;
  command.program = testing::program_path("tovu-asset-pack");
  command.arguments = {dir.string(), out.string()};
  command.output = process::Capture{};
  command.error = process::Capture{};
  auto outcome = process::run(command, std::chrono::seconds(30));
  return outcome && outcome->exit.code ? *outcome->exit.code : -1;
}

TEST(AssetPack, KeysInByteOrderAndTheSameBytesForTheSameFiles) {
  testing::ShortTempDir one;
  testing::ShortTempDir two;
  for (const auto& root : {one.path() / "page", two.path() / "elsewhere/page"}) {
    write(root / "index.html", "<!doctype html><p>hi</p>");
    write(root / "assets/app.js", std::string(5000, 'a'));
    write(root / "B.css", "");
    write(root / "icons/\"q\".png", "png");
  }
  ASSERT_EQ(pack(one.path() / "page", one.path() / "out.cpp"), 0);
  ASSERT_EQ(pack(two.path() / "elsewhere/page", two.path() / "out.cpp"), 0);
  const std::string text = testing::read_file(one.path() / "out.cpp");
  EXPECT_EQ(text, testing::read_file(two.path() / "out.cpp"));
  const auto at = [&](const char* row) { return text.find(row); };
  ASSERT_NE(at(R"({"B.css", "text/css; charset=utf-8", {kAsset0, 1}, 0})"), std::string::npos) << text;
  EXPECT_LT(at(R"({"B.css")"), at(R"({"assets/app.js", "text/javascript; charset=utf-8", {kAsset1, )"));
  EXPECT_LT(at(R"({"assets/app.js")"), at(R"({"icons/\"q\".png", "image/png", {kAsset2, )"));
  EXPECT_LT(at(R"({"icons/)"), at(R"({"index.html", "text/html; charset=utf-8", {kAsset3, )"));
  EXPECT_NE(at("}, 5000},"), std::string::npos);  // the decoded size
  EXPECT_EQ(text.find(one.path().string()), std::string::npos);
  EXPECT_NE(pack(one.path() / "missing", one.path() / "none.cpp"), 0);
}

}  // namespace
}  // namespace tovu
