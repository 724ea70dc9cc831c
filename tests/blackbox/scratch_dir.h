// A fresh, empty current directory for a test, so the settings file the plug-in writes lands there.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// Construction makes a uniquely named directory and enters it; destruction goes back and deletes
// it, and since the current directory is process-wide, overlapping instances must nest.
class ScratchDir {
  public:
    ScratchDir() {
        // A writable array, because mkdtemp replaces the six X characters in place.
        char pattern[] = "/tmp/vantorel-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        path_ = made != nullptr ? made : "/tmp";
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~ScratchDir() {
        std::filesystem::current_path(old_);
        std::error_code ignored;
        // The error code overload keeps the destructor from throwing when a test has already
        // removed the directory.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
    std::filesystem::path old_;
};
