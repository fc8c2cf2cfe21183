// The capture directory's name, mode and removal, on the machine's real file system.
#include "capture/capture_directory.h"

#include "harness/temp_dir.h"
#include "platform/posix/posix_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace helper::capture {
namespace {

namespace fs = std::filesystem;

// The machine's files with a temporary directory of the test's choosing.
class FilesIn final : public platform::posix::PosixFiles {
 public:
  explicit FilesIn(std::string directory) : directory_(std::move(directory)) {}
  std::string temporaryDirectory() override { return directory_; }
  std::string screenCaptureProgram() override { return "/bin/false"; }

 private:
  std::string directory_;
};

std::vector<fs::path> entriesOf(const fs::path& directory) {
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(directory)) entries.push_back(entry.path());
  return entries;
}

TEST(CaptureDirectory, IsAPrivateDirectoryRemovedWithItsContents) {
  testing::TempDir temp;
  FilesIn files(temp.path().string());
  fs::path file;
  {
    CaptureDirectory directory(files);
    ASSERT_TRUE(directory.made());
    file = directory.file("window.png");
    EXPECT_EQ(file.filename(), "window.png");
    EXPECT_EQ(file.parent_path().parent_path(), temp.path());
    auto name = file.parent_path().filename().string();
    EXPECT_EQ(name.rfind("quenlark-capture-", 0), 0u) << name;
    EXPECT_EQ(name.size(), 17u + 36u) << name;  // the prefix and the UUID text
    struct stat status {};
    ASSERT_EQ(::stat(file.parent_path().c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    std::ofstream(file) << "image";
    fs::create_directory(file.parent_path() / "nested");
    std::ofstream(file.parent_path() / "nested" / "more") << "more";
  }
  EXPECT_FALSE(fs::exists(file.parent_path()));
  EXPECT_TRUE(entriesOf(temp.path()).empty());
}

TEST(CaptureDirectory, RemoveTakesTheDirectoryAtOnceAndOnlyOnce) {
  testing::TempDir temp;
  FilesIn files(temp.path().string());
  CaptureDirectory directory(files);
  ASSERT_TRUE(directory.made());
  std::ofstream(directory.file("window.png")) << "image";
  directory.remove();
  EXPECT_FALSE(directory.made());
  EXPECT_TRUE(entriesOf(temp.path()).empty());
  // A directory of the same name made afterwards is not this object's to remove.
  fs::create_directory(fs::path(directory.file("window.png")).parent_path());
  directory.remove();
  EXPECT_EQ(entriesOf(temp.path()).size(), 1u);
}

TEST(CaptureDirectory, EveryCaptureGetsItsOwnName) {
  testing::TempDir temp;
  FilesIn files(temp.path().string() + "/");  // a trailing separator is not doubled
  CaptureDirectory first(files);
  CaptureDirectory second(files);
  ASSERT_TRUE(first.made());
  ASSERT_TRUE(second.made());
  EXPECT_NE(first.file("window.png"), second.file("window.png"));
  EXPECT_EQ(first.file("x").find("//"), std::string::npos);
  EXPECT_EQ(entriesOf(temp.path()).size(), 2u);
}

TEST(CaptureDirectory, MakesNoIntermediateDirectory) {
  testing::TempDir temp;
  FilesIn files((temp.path() / "absent").string());
  {
    CaptureDirectory directory(files);
    EXPECT_FALSE(directory.made());
  }
  EXPECT_TRUE(entriesOf(temp.path()).empty());
}

}  // namespace
}  // namespace helper::capture
