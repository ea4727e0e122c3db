// A whole mock exam of a current-format paper: the student's answers marked against the key and
// scored as the exam scores listening (7.1 points a question in Sections A and B, 14.2 in C,
// 248.5 in all), and every result kept in the student's database in tables of its own.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "bank/CurrentPaper.h"

struct MockSectionScore {
    char section = 'A';
    int right = 0;
    int questions = 0;
    int tenths = 0;  // points, in tenths
};

struct MockResult {
    long long id = 0;  // its row in the store; 0 before it is saved
    int paper = 0;
    long long taken = 0;      // seconds since the epoch
    std::vector<int> chosen;  // per question number - 1: 1 = A ... 4 = D, 0 unanswered
    std::vector<int> keys;    // the same for the key
    std::array<MockSectionScore, 3> sections{};
    int tenths = 0;
    int fullTenths = 0;  // 2485 for a whole paper

    // `chosen` is read per question number - 1; answers past the paper's questions are ignored.
    static MockResult mark(const CurrentPaper& paper, const std::vector<CurrentDirections>& directions,
                           const std::vector<int>& chosen);
    int right() const;
    // "191.7" for 1917 tenths, "248.5", "0".
    static std::string points(int tenths);
};

class MockRecords {
public:
    // Stores the result (its `id` and `taken` set) and puts every recording with a wrong or
    // unanswered question into the wrong-answer book, in one transaction. False when it could not
    // be stored now; the store keeps it and stores it before its next write.
    static bool save(MockResult& result, const CurrentPaper& paper);
    // Every stored result, newest first, with its answers.
    static std::vector<MockResult> list();
    static int schemaVersion();
};
