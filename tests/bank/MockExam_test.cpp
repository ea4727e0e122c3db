// Current-format papers from their own tables, a whole mock exam scored as the exam scores it,
// and its results kept in the student's database across restarts, wrong recordings booked.
#include "bank/MockExam.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "bank/AnswerLog.h"
#include "bank/BankDbBuilder.h"
#include "bank/BankFixture.h"
#include "bank/WrongBook.h"
#include "base/Calendar.h"
#include "platform/SettingsStore.h"

namespace {

// Read from the application's own schema file. The inserts below name no columns, so they depend
// on the number and order of the columns there.
std::string currentSchema() {
    return bankdb::sourceText("app/bank/current_schema.sql");
}

// Paper `id` in the exam's shape (2, 2, 3 / 4, 4 / 3, 3, 4 questions); question n's key is
// (n % 4) + 1.
std::string paperSql(int id) {
    std::ostringstream sql;
    // The 0 before the id is literal here and in the audio names, so the two-digit form holds for
    // ids 1 to 9 only.
    sql << "insert into xpaper values(" << id << ", '新题型模拟卷 0" << id << "');";
    const std::vector<std::pair<char, std::vector<int>>> shape = {
        {'A', {2, 2, 3}}, {'B', {4, 4}}, {'C', {3, 3, 4}}};
    int number = 1;
    for (const auto& [section, counts] : shape) {
        for (size_t seq = 1; seq <= counts.size(); ++seq) {
            // The id is built from the paper and the recording's first question: B2 of paper 2
            // starts at question 12 and becomes 212. Numbers stop at 25, so two papers never share
            // a recording id.
            const int rec = id * 100 + number;
            // The transcript gets a backslash and an n, not a line break; the loader is expected
            // to turn the pair into a real one.
            sql << "insert into xrecording values(" << rec << ", " << id << ", '" << section << "', " << seq
                << ", 'Title', 'x0" << id << section << seq << "', 'Line one.\\nQ" << number << ": Why?', "
                << number << ");";
            // The number is advanced here and never reset, so it runs from 1 to 25 through the
            // whole paper and gives the next recording its first question.
            for (int k = 0; k < counts[seq - 1]; ++k, ++number)
                sql << "insert into xquestion values(null, " << rec << ", " << number << ", 'Why " << number
                    << "?', 'a', 'b', 'c', 'd', " << (number % 4) + 1 << ", 'detail', '故选');";
        }
    }
    return sql.str();
}

// The last column is the points for one right answer. With 7, 8 and 10 questions the full score is
// 7 * 7.1 + 8 * 7.1 + 10 * 14.2 = 248.5.
const char kDirections[] =
    "insert into xdirections values('A', 'Section A 新闻报道', 'Listen.', 'xdirA', 7.1);"
    "insert into xdirections values('B', 'Section B 长对话', 'Listen.', 'xdirB', 7.1);"
    "insert into xdirections values('C', 'Section C 听力篇章', 'Listen.', 'xdirC', 14.2);";

class MockExamTest : public BankFixture {
protected:
    void SetUp() override {
        BankFixture::SetUp();
        // The schema comes first in the script because the inserts need its tables.
        install(currentSchema() + kDirections + paperSql(1) + paperSql(2));
    }

    // The key of every question, then the answers of the numbers given changed to a wrong one.
    static std::vector<int> answers(const CurrentPaper& paper, const std::vector<int>& wrong) {
        std::vector<int> out;
        for (const CurrentRecording& r : paper.recordings)
            for (const CurrentQuestion& q : r.questions) out.push_back(q.answer);
        // Moves the key to the next choice, 1 to 2 and 4 round to 1, so it can never stay right.
        // Indexing by n - 1 relies on the questions being numbered from 1 without gaps.
        for (int n : wrong) out[n - 1] = out[n - 1] % 4 + 1;
        return out;
    }
};

TEST_F(MockExamTest, PapersLoadInExamOrderWithTheirNumbering) {
    const auto catalogue = CurrentPaper::catalogue();
    ASSERT_EQ(catalogue.size(), 2u);
    EXPECT_EQ(catalogue[1].name, "新题型模拟卷 02");
    // The second paper is loaded, so a loader that ignored the id and took the first would fail on
    // the audio name below.
    const auto paper = CurrentPaper::load(2);
    ASSERT_TRUE(paper);
    std::string order;
    std::vector<int> numbers;
    for (const CurrentRecording& r : paper->recordings) {
        order += r.section + std::to_string(r.seq) + " ";
        for (const CurrentQuestion& q : r.questions) numbers.push_back(q.number);
    }
    EXPECT_EQ(order, "A1 A2 A3 B1 B2 C1 C2 C3 ");
    ASSERT_EQ(numbers.size(), 25u);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(numbers[i], i + 1);
    EXPECT_EQ(paper->recording('B', 2)->audio, "x02B2");
    EXPECT_EQ(paper->recording('A', 1)->transcript, "Line one.\nQ1: Why?");
    // An id with no paper gives null, not an empty paper.
    EXPECT_EQ(CurrentPaper::load(7), nullptr);
    const auto directions = CurrentPaper::directions();
    ASSERT_EQ(directions.size(), 3u);
    // Points are held as whole tenths, 14.2 as 142, which keeps the sums exact.
    EXPECT_EQ(directions[2].tenthsPerRight, 142);
}

TEST_F(MockExamTest, ScoredAsTheExamScoresListening) {
    const auto paper = CurrentPaper::load(1);
    ASSERT_TRUE(paper);
    const auto directions = CurrentPaper::directions();
    struct Case {
        const char* name;
        std::vector<int> wrong;  // question numbers answered wrong
        const char* points;
        std::array<int, 3> right;
    };
    // Two cases reach 191.7 by different losses: 2 * 7.1 + 3 * 14.2 and 8 * 7.1 are both 56.8. The
    // count for each section is what tells them apart.
    const Case cases[] = {
        {"all right", {}, "248.5", {7, 8, 10}},
        {"2 wrong in A, 3 in C", {1, 6, 16, 20, 25}, "191.7", {5, 8, 7}},
        {"every B wrong", {8, 9, 10, 11, 12, 13, 14, 15}, "191.7", {7, 0, 10}},
        {"one wrong in C", {22}, "234.3", {7, 8, 9}},
    };
    for (const Case& c : cases) {
        const MockResult r = MockResult::mark(*paper, directions, answers(*paper, c.wrong));
        EXPECT_EQ(MockResult::points(r.tenths), c.points) << c.name;
        EXPECT_EQ(r.fullTenths, 2485) << c.name;
        for (int s = 0; s < 3; ++s) EXPECT_EQ(r.sections[s].right, c.right[s]) << c.name << " " << s;
        EXPECT_EQ(r.sections[0].questions + r.sections[1].questions + r.sections[2].questions, 25) << c.name;
    }
    // Unanswered, missing and out-of-range answers are wrong, never right by accident.
    std::vector<int> odd = answers(*paper, {});
    odd[0] = 0;
    odd[1] = 9;
    // Cuts off the last five answers. With the unanswered first and the impossible second, 25 - 2
    // - 5 = 18 stay right.
    odd.resize(20);
    const MockResult r = MockResult::mark(*paper, directions, odd);
    EXPECT_EQ(r.right(), 18);
    // An out-of-range choice is kept as 0, the same as unanswered, and the list is filled up to
    // one entry for each question.
    EXPECT_EQ(r.chosen[1], 0);
    EXPECT_EQ(r.chosen.size(), 25u);
    EXPECT_EQ(MockResult::points(0), "0");
}

TEST_F(MockExamTest, ResultsKeptNewestFirstAcrossARestartWithWrongRecordingsBooked) {
    const auto paper1 = CurrentPaper::load(1);
    const auto paper2 = CurrentPaper::load(2);
    const auto directions = CurrentPaper::directions();
    MockResult first = MockResult::mark(*paper1, directions, answers(*paper1, {1, 6, 16, 20, 25}));
    ASSERT_TRUE(MockRecords::save(first, *paper1));
    MockResult second = MockResult::mark(*paper2, directions, answers(*paper2, {}));
    ASSERT_TRUE(MockRecords::save(second, *paper2));
    EXPECT_GT(second.id, first.id);

    // A restart: the store opened again from its file.
    stage::SettingsStore::getInstance()->setPath("");
    stage::SettingsStore::getInstance()->setPath(dataDir() + "user.sqlite");
    const auto records = MockRecords::list();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].paper, 2);
    EXPECT_EQ(MockResult::points(records[0].tenths), "248.5");
    EXPECT_EQ(records[1].paper, 1);
    EXPECT_EQ(MockResult::points(records[1].tenths), "191.7");
    // Both lists must come back entry for entry, not just the totals.
    EXPECT_EQ(records[1].chosen, first.chosen);
    EXPECT_EQ(records[1].keys, first.keys);
    // The extra parentheses are needed: the macro would otherwise split its arguments at the
    // commas inside the braces.
    EXPECT_EQ((std::array<int, 3>{records[1].sections[0].right, records[1].sections[1].right,
                                  records[1].sections[2].right}),
              (std::array<int, 3>{5, 8, 7}));

    // Questions 1 (news 1), 6 (news 3), 16 and 20 (passages 1 and 2), 25 (passage 3).
    std::vector<std::tuple<int, char, int>> booked;
    for (const WrongItem& item : WrongBook::items())
        booked.emplace_back(item.paperId, item.section, item.number);
    // Sorted so that the comparison does not depend on the order in which the book lists its
    // items.
    std::sort(booked.begin(), booked.end());
    // An item is booked by its recording's place in the section, not by the question number:
    // question 20 lies in the second passage, which holds 19 to 21. Paper 2 was all right and adds
    // nothing.
    EXPECT_EQ(booked, (std::vector<std::tuple<int, char, int>>{
                          {1, 'N', 1}, {1, 'N', 3}, {1, 'P', 1}, {1, 'P', 2}, {1, 'P', 3}}));
    // The statistics' answer log has each recording of each sitting, as a mock exam's.
    const auto log = AnswerLog::rows(0, stage::calendar::today());
    // Two sittings of 3 + 2 + 3 recordings give 16 rows.
    ASSERT_EQ(log.size(), 16u);
    EXPECT_EQ(log[0].kind, AnswerLog::Kind::Mock);
    // The five wrong answers fall in five different recordings, so five rows have fewer right than
    // marked.
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(), [](const AnswerLog::Row& r) { return r.right < r.marked; }), 5);
    // The daily test's counters are not the mock exam's.
    EXPECT_FALSE(stage::SettingsStore::getInstance()->hasKey("RIGHT_A"));
}

}  // namespace
