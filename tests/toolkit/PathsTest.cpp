/*
 * Tests the path helpers: adding a trailing slash, finding the running program's own path and
 * folder, and swapping the extension of a file name.
 */
#include <gtest/gtest.h>

#include "toolkit/Paths.h"

using namespace toolkit;

namespace {

TEST(Paths, WithTrailingSeparator) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "/"}, {"/data", "/data/"}, {"/data/", "/data/"}, {"/", "/"}, {"rel", "rel/"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(WithTrailingSeparator(in), out) << in;
}

TEST(Paths, ProgramPathAndDir) {
  const std::string path = ProgramPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  // The last component is this test binary's name, so renaming the test target changes this
  // expectation.
  EXPECT_EQ(path.substr(path.rfind('/') + 1), "toolkit_PathsTest");

  const std::string withSlash = WithTrailingSeparator(ProgramDir());
  EXPECT_NE(ProgramDir().back(), '/');
  // rfind from position 0 can only match at the start, which makes this a prefix test.
  EXPECT_EQ(path.rfind(withSlash, 0), 0u) << "dir is a prefix of the path";
  // No slash after the folder means the program sits directly in ProgramDir.
  EXPECT_EQ(path.find('/', withSlash.size()), std::string::npos) << "nothing deeper";
}

TEST(Paths, ReplaceExtension) {
  struct {
    const char* path;
    const char* ext;
    const char* result;
  } const cases[] = {
      {"/opt/snt/Traffic", ".INI", "/opt/snt/Traffic.INI"},
      {"/opt/snt/Traffic.exe", ".INI", "/opt/snt/Traffic.INI"},
      {"/opt/snt.d/Discover", ".err", "/opt/snt.d/Discover.err"},  // dot in a folder name
      {"archive.tar.gz", ".err", "archive.tar.err"},               // last dot only
      {"Traffic", "", "Traffic"},
      {"Traffic.LOG", "", "Traffic"},
      {"", ".INI", ".INI"},
  };
  // Only a dot in the last path component counts, and an empty extension strips the existing one.
  for (const auto& c : cases) EXPECT_EQ(ReplaceExtension(c.path, c.ext), c.result) << c.path;
}

}  // namespace
