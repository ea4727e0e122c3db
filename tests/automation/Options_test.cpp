/*
 * Pins down how a command line turns into Options: parseOptions answers Run, Help or Error, fills
 * in the options and gives the reason for a refusal. The tests go through the parse helper, which
 * builds an argv like the one main receives. The defaults also depend on the environment, so that
 * test sets XDG_DATA_HOME and HOME itself.
 */
#include "Options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using host::Options;
using host::ParseResult;

namespace {

// Takes the arguments by value because argv needs writable strings that stay alive during the
// call. The closing null is not counted: {"--headless"} gives an argc of 2.
ParseResult parse(std::vector<std::string> args, Options& options, std::string& error) {
    // Must come before the pointers are taken, since inserting moves the strings.
    args.insert(args.begin(), "quorvel");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return host::parseOptions(int(args.size()), argv.data(), options, error);
}

TEST(HostOptions, ReadsEveryFlag) {
    Options o;
    std::string error;
    ASSERT_EQ(parse({"--headless", "--script", "t.txt", "--shots", "out", "--assets", "a", "--data", "d",
                     "--size", "720x1280", "--log", "q.log", "--seed", "-42"},
                    o, error),
              ParseResult::Run)
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, "t.txt");
    EXPECT_EQ(o.shotsDir, "out");
    EXPECT_EQ(o.assetsDir, "a");
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 1280);
    EXPECT_EQ(o.logFile, "q.log");
    EXPECT_EQ(o.seed, -42);
    EXPECT_TRUE(o.seedGiven);
}

TEST(HostOptions, DefaultsSuitAWindowOnThisUsersDataDir) {
    Options o;
    std::string error;
    // Has to be set before the parse that derives dataDir from it.
    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    ASSERT_EQ(parse({}, o, error), ParseResult::Run);
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 960);
    EXPECT_FALSE(o.seedGiven);
    EXPECT_EQ(o.dataDir, "/xdg/data/quorvel/");

    // A relative XDG_DATA_HOME is invalid and ignored.
    setenv("XDG_DATA_HOME", "rel", 1);
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(host::defaultDataDir(), "/home/u/.local/share/quorvel/");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(host::defaultDataDir(), "/home/u/.local/share/quorvel/");
}

TEST(HostOptions, HelpWinsOverTheRest) {
    Options o;
    std::string error;
    EXPECT_EQ(parse({"--size", "1x1", "--help"}, o, error), ParseResult::Help);
}

TEST(HostOptions, BadCommandLinesAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    // A size needs two positive numbers and nothing after them, and has an upper bound too, which
    // 99999 exceeds.
    const Case cases[] = {
        {{"--headless"}, "--headless needs --script"},
        {{"--script", "t.txt"}, "need --headless"},
        {{"--shots", "out"}, "need --headless"},
        {{"--size", "12"}, "--size wants WxH"},
        {{"--size", "0x960"}, "--size wants WxH"},
        {{"--size", "640x"}, "--size wants WxH"},
        {{"--size", "x960"}, "--size wants WxH"},
        {{"--size", "640x960x2"}, "--size wants WxH"},
        {{"--size", "99999x960"}, "--size wants WxH"},
        {{"--seed", "abc"}, "--seed wants a whole number"},
        {{"--seed", "1.5"}, "--seed wants a whole number"},
        {{"--bogus"}, "unknown option --bogus"},
        {{"--data"}, "--data needs a value"},
        {{"stray"}, "unexpected argument \"stray\""},
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        EXPECT_EQ(parse(c.args, o, error), ParseResult::Error) << c.reason;
        // Only a piece of the message is compared, so the words around it are free to change.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

}  // namespace
