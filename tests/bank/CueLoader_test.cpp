// The cue loader: the sentences of one audio file in playing order, one connection per query, and
// a bank built before cues were recorded.
#include "bank/CueLoader.h"

#include <algorithm>

#include "bank/BankFixture.h"
#include "bank/DbClass.h"
#include "base/Log.h"

namespace {

class CueLoaderTest : public BankFixture {};

// The rows go in with seq 2, 0, 1 and with a row of another file between them, so neither
// insertion order nor a missing filter could give the expected list.
TEST_F(CueLoaderTest, CuesOfOneAudioInPlayingOrder) {
    install(
        "insert into cues (audio, seq, start_ms, end_ms, speaker, text) values"
        " ('201406a1', 2, 5200, 6900, 'N', 'Question 1.'),"
        " ('201406a1', 0, 300, 2100, 'W', 'Are you coming?'),"
        " ('201406C', 0, 300, 9000, 'N', 'Another file.'),"
        " ('201406a1', 1, 2900, 4400, 'M', 'I''d love to, but I can''t.');");
    stage::LogCapture log;
    std::vector<Cue> cues = CueLoader::getCuesByAudio("201406a1");
    // This has to stop the test on a wrong size, because the loop below indexes the three expected
    // entries by the number of cues found.
    ASSERT_EQ(cues.size(), 3u);
    const struct {
        int seq, start, end;
        const char* speaker;
        const char* text;
    } expected[] = {
        {0, 300, 2100, "W", "Are you coming?"},
        {1, 2900, 4400, "M", "I'd love to, but I can't."},
        {2, 5200, 6900, "N", "Question 1."},
    };
    for (size_t i = 0; i < cues.size(); ++i) {
        EXPECT_EQ(cues[i].seq, expected[i].seq) << i;
        EXPECT_EQ(cues[i].startMs, expected[i].start) << i;
        EXPECT_EQ(cues[i].endMs, expected[i].end) << i;
        EXPECT_EQ(cues[i].speaker, expected[i].speaker) << i;
        EXPECT_EQ(cues[i].text, expected[i].text) << i;
    }
    // A single opening line and nothing else shows that one connection served the whole call;
    // install() has already made the working copy, so no copying is logged.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"打开了数据库 " + workPath()});
    EXPECT_EQ(pDB, nullptr) << "the connection is closed again";

    // Names are bound, never spliced into the query.
    for (const char* name : {"201406a9", "201406a1.mp3", "x' or '1'='1", ""})
        EXPECT_TRUE(CueLoader::getCuesByAudio(name).empty()) << name;
}

TEST_F(CueLoaderTest, BankWithoutCuesGivesNoneAndOneLogLineAQuery) {
    // The working copy is made from a package that already lacks the table, so the failure comes
    // from the query and not from a missing file.
    install("drop table cues");
    stage::LogCapture log;
    EXPECT_TRUE(CueLoader::getCuesByAudio("201406a1").empty());
    EXPECT_TRUE(CueLoader::getCuesByAudio("201406C").empty());
    const std::vector<std::string>& lines = log.lines();
    // Lines that do not begin with the message for an opened database count as failures. Two
    // lookups must give exactly two, so a failed query is neither repeated nor reported twice.
    auto failures = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("打开了数据库 ", 0) != 0;
    });
    EXPECT_EQ(failures, 2);
    EXPECT_TRUE(log.contains("查询数据库失败，错误码:1 ，错误原因:no such table: cues"));
    EXPECT_EQ(pDB, nullptr);
}

}  // namespace
