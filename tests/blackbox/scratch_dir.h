// A fresh, empty current directory for a test, so the settings file the plug-in writes lands there.
//
// With VT_TEST_INI=defaults in the environment the folder starts with a Vantorel.ini that sets every
// value beyond the record to its default (the test IniDefaults.BlackBoxChecks runs every black-box
// check so but those of Vantorel.ini itself): every check must pass as without it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

class ScratchDir {
  public:
    ScratchDir() {
        char pattern[] = "/tmp/vantorel-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        path_ = made != nullptr ? made : "/tmp";
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
        const char* ini = std::getenv("VT_TEST_INI");
        if (ini != nullptr && std::string(ini) == "defaults")
            if (std::FILE* f = std::fopen("Vantorel.ini", "wb")) {
                std::fputs(
                    "; every value at its default\r\n[Vantorel]\r\nhead-bob = 1\r\nhorizon-lock = off\r\n"
                    "vehicle-fov = 0\r\npad-dead-zone = 0\r\npad-curve = 1\r\n",
                    f);
                std::fclose(f);
                // A file the player wrote long ago, as the settings file of a test is.
                std::error_code ignored;
                std::filesystem::last_write_time(
                    "Vantorel.ini", std::filesystem::file_time_type::clock::now() - std::chrono::hours(1),
                    ignored);
            }
    }
    ~ScratchDir() {
        std::filesystem::current_path(old_);
        std::error_code ignored;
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
