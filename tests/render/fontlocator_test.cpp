// The font locator's remembered answers: used while they stand, replaced when anything they rest on
// changed, and never worse than asking fontconfig afresh.
#include "render/FontLocator.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using stage::fonts::FontFile;
using stage::fonts::FontLocator;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty list, and the newline at the end of the last line
// adds no empty one.
std::vector<std::string> readLines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Replaces the whole file and ends each line with a newline, so that readLines gives back the same
// list.
void writeLines(const fs::path& path, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::trunc);
    for (const std::string& line : lines) out << line << "\n";
}

// Splits at tabs and keeps empty fields in the middle, but an empty one at the end is lost: "a",
// tab, "b", tab gives two fields.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream ss(line);
    for (std::string f; std::getline(ss, f, '\t');) out.push_back(f);
    return out;
}

std::string join(const std::vector<std::string>& f) {
    std::string s;
    // The tab goes before every field but the first, so joining what `fields` split restores a
    // line that did not end in a tab.
    for (size_t i = 0; i < f.size(); ++i) s += (i ? "\t" : "") + f[i];
    return s;
}

// Holds the answers a locator gives without a remembered file, `truth` for the CJK face and
// `serif` for the named one. The tests then tamper with the cache file and compare later answers
// with these two.
class FontAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart; removing the directory
        // first clears what an earlier process with the same id may have left.
        dir = fs::temp_directory_path() / ("quorvel-fonts-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The "cache" directory is not created here, so a locator that stores its answers has to
        // make it.
        file = dir / "cache" / "fonts.cache";
        FontLocator::setCacheFile("");
        FontLocator plain;
        bool cjk = false;
        truth = plain.cjkFace(&cjk);
        truthCjk = cjk;
        serif = plain.find("TimesNewRomanPS-BoldMT");
    }
    void TearDown() override {
        // The cache file is a static setting that outlives the test, so it is reset before its
        // directory goes.
        FontLocator::setCacheFile("");
        fs::remove_all(dir);
    }
    // A run that asks both questions, so the file holds both answers.
    void firstRun() {
        FontLocator::setCacheFile(file.string());
        FontLocator locator;
        bool cjk = false;
        EXPECT_EQ(locator.cjkFace(&cjk), truth);
        EXPECT_EQ(cjk, truthCjk);
        EXPECT_EQ(locator.find("TimesNewRomanPS-BoldMT"), serif);
    }
    fs::path dir, file;
    FontFile truth, serif;
    bool truthCjk = false;
};

}  // namespace

TEST_F(FontAnswers, ALaterRunTakesTheRememberedAnswerUntilWhatItRestsOnChanges) {
    // With the same face for both questions a planted answer could not be told from the true one.
    if (truth.empty() || serif.empty() || truth == serif) GTEST_SKIP() << "needs a CJK face and a serif face";
    firstRun();
    std::vector<std::string> lines = readLines(file);
    // The format line, the configuration's stamp and one line for each of the two questions; the
    // cases below change the first two by index.
    ASSERT_GE(lines.size(), 4u);
    // The cjk question answered with the serif's face and its true file stamp: a planted answer
    // that only the cache can give.
    std::string serifLine, cjkLine;
    for (const std::string& l : lines) {
        // rfind from position 0 is a "starts with" test, and the tab in the prefix keeps out a
        // longer name that begins the same way.
        if (l.rfind("find TimesNewRomanPS-BoldMT\t", 0) == 0) serifLine = l;
        if (l.rfind("cjk\t", 0) == 0) cjkLine = l;
    }
    ASSERT_FALSE(serifLine.empty());
    ASSERT_FALSE(cjkLine.empty());
    std::vector<std::string> planted = fields(serifLine);
    // Field 0 is the question and field 3 the flag that cjkFace hands back. The path in field 1
    // and the stamp in field 4 stay the serif's, so the planted line agrees with the file it
    // names.
    planted[0] = "cjk";
    planted[3] = "1";

    struct Case {
        const char* what;
        std::function<void(std::vector<std::string>&)> change;
        // True when the locator must believe the planted line, false when it must drop it and give
        // `truth`.
        bool plantedStands;
    } cases[] = {
        {"nothing changed", [](std::vector<std::string>&) {}, true},
        {"the font file's size or time differs",
         [](std::vector<std::string>& l) {
             // One more digit at the end of the line spoils the file's stamp: a time ending in .57
             // would become .571.
             for (std::string& line : l)
                 if (line.rfind("cjk\t", 0) == 0) line += "1";
         },
         false},
        {"the configuration's stamp differs", [](std::vector<std::string>& l) { l[1] += "|changed"; }, false},
        {"the file is of another format", [](std::vector<std::string>& l) { l[0] = "something else"; },
         false},
        {"a line is cut short",
         [](std::vector<std::string>& l) {
             // Only the question and a path are left, so a reader must check that the other fields
             // are there before using them.
             for (std::string& line : l)
                 if (line.rfind("cjk\t", 0) == 0) line = "cjk\t/nonexistent";
         },
         false},
    };
    for (const Case& c : cases) {
        // Each case starts from the lines of the first run, not from the file, which the locator
        // of the case before may have rewritten.
        std::vector<std::string> edited = lines;
        for (std::string& line : edited)
            if (line == cjkLine) line = join(planted);
        // The change comes after the planting, so it works on the planted line, which still starts
        // with "cjk" and a tab.
        c.change(edited);
        writeLines(file, edited);
        FontLocator::setCacheFile(file.string());
        FontLocator locator;
        bool cjk = false;
        FontFile got = locator.cjkFace(&cjk);
        EXPECT_EQ(got, c.plantedStands ? serif : truth) << c.what << ": " << got.path;
        EXPECT_EQ(cjk, c.plantedStands ? true : truthCjk) << c.what;
        // The other question must come out right in every case, even where the whole file has to
        // be rejected.
        EXPECT_EQ(locator.find("TimesNewRomanPS-BoldMT"), serif) << c.what;
    }
}

TEST_F(FontAnswers, AnUnwritableCacheStillAnswersFromFontconfig) {
    if (truth.empty()) GTEST_SKIP() << "needs a CJK face";
    fs::create_directories(file);  // a directory where the file should be: it cannot be written
    FontLocator::setCacheFile(file.string());
    // The second run meets the same directory, as the first could store nothing.
    for (int run = 0; run < 2; ++run) {
        FontLocator locator;
        bool cjk = false;
        EXPECT_EQ(locator.cjkFace(&cjk), truth) << "run " << run;
    }
    EXPECT_TRUE(fs::is_directory(file));
}

// An answer naming a file that is no font, with that file's true size and time, is dropped when the
// face does not open, and fontconfig asked again; a cache file that is a FIFO is not read at all.
TEST_F(FontAnswers, ARememberedFileThatIsNoFontIsDroppedAndAFifoCacheIsNotRead) {
    if (serif.empty()) GTEST_SKIP() << "needs a serif face";
    firstRun();
    const fs::path bogus = dir / "bogus.ttf";
    // The temporary stream closes at the end of this statement, so stat below sees the full size.
    std::ofstream(bogus, std::ios::binary) << "this is no font at all";
    struct stat st;
    ASSERT_EQ(stat(bogus.c_str(), &st), 0);
    // Size, a space, seconds, a dot and nanoseconds without padding. It has to match the locator's
    // own form, or the line would be dropped for its stamp and the face never tried.
    const std::string stamp = std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                              std::to_string(st.st_mtim.tv_nsec);
    std::vector<std::string> lines = readLines(file);
    for (std::string& line : lines) {
        if (line.rfind("find TimesNewRomanPS-BoldMT\t", 0) != 0) continue;
        std::vector<std::string> f = fields(line);
        f[1] = bogus.string();
        f[2] = "0";
        f[4] = stamp;
        line = join(f);
    }
    writeLines(file, lines);
    FontLocator::setCacheFile(file.string());
    {
        // The locator lives in a block of its own, so it is gone before the file is read back.
        FontLocator locator;
        EXPECT_EQ(locator.find("TimesNewRomanPS-BoldMT"), serif);
    }
    bool rewritten = false;
    for (const std::string& line : readLines(file))
        rewritten |= line.rfind("find TimesNewRomanPS-BoldMT\t" + serif.path + "\t", 0) == 0;
    EXPECT_TRUE(rewritten) << "the good answer replaces the bad one in the file";

    // mkfifo fails on a path that exists, so the regular file has to go first.
    fs::remove(file);
    ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
    FontLocator::setCacheFile(file.string());
    FontLocator locator;
    // Opening a FIFO for reading normally blocks until a writer comes, so a locator that simply
    // opened it would hang here instead of failing.
    EXPECT_EQ(locator.find("TimesNewRomanPS-BoldMT"), serif) << "answered without blocking on the FIFO";
}
