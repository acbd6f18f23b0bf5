#pragma once
#include <gtest/gtest.h>

#include <string>

#include "cli/CliRunner.h"
#include "support/TestFiles.h"

// Every command-line test runs the real program in a fresh folder.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (CliPath().empty()) GTEST_SKIP() << "ZOVIRAVA_CLI is not set (run the tests through ctest)";
    }
    TCliRun Run(const std::string& args) const { return RunCli(Dir.Folder(), args); }
    std::string Path(const std::string& name) const { return Dir.File(name); }

    TTempDir Dir;
};
