/*
 * Gives each test a temporary root with separate assets and data directories, points the engine's
 * shared file and settings objects at them, and closes the database before the root is deleted.
 */
#include "bank/BankFixture.h"

#include <cstdlib>
#include <filesystem>

#include "bank/BankDbBuilder.h"
#include "bank/DbClass.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/SettingsStore.h"

void BankFixture::SetUp() {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/bank-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    assets_ = root_ + "/assets/";
    data_ = root_ + "/data/";
    std::filesystem::create_directories(assets_);
    stage::FileUtils::getInstance()->setAssetsDir(assets_);
    stage::FileUtils::getInstance()->setWritablePath(data_);
    stage::SettingsStore::getInstance()->setPath(data_ + "user.sqlite");
    stage::logsink::setQuiet(true);
}

void BankFixture::TearDown() {
    DbClass::closeDB();
    stage::SettingsStore::getInstance()->setPath("");
    std::filesystem::remove_all(root_);
}

void BankFixture::writePackage(const std::string& sql, int version) {
    ASSERT_EQ(bankdb::build(packagePath(), sql, version), "");
}

void BankFixture::install(const std::string& sql, int version) {
    // A failed assertion inside writePackage() returns only from that function, so the two calls
    // below run even then.
    writePackage(sql, version);
    DbClass::initDB("english.sqlite");
    DbClass::closeDB();
}
