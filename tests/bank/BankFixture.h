// A test with its own packaged-assets and writable directories and settings file, so every test
// starts as a fresh install.
#pragma once
#include <gtest/gtest.h>

#include <string>

class BankFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The packaged english.sqlite: the schema plus `sql`, stamped with `version`.
    void writePackage(const std::string& sql, int version = 1);
    // The same, then a first run that makes the working copy, so later logs show only the queries.
    void install(const std::string& sql, int version = 1);
    std::string packagePath() const { return assets_ + "english.sqlite"; }
    // Where the working copy lives: the writable path ("…/") plus "/" plus the name.
    std::string workPath() const { return data_ + "/english.sqlite"; }
    const std::string& dataDir() const { return data_; }
    const std::string& assetsDir() const { return assets_; }

private:
    std::string root_, assets_, data_;
};
