// A paper in today's exam format (three news reports, two long conversations, three passages, 25
// questions numbered through the paper) and its loaders, from the tables of its own in
// english.sqlite beside the ten papers' tables.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

struct CurrentQuestion {
    int number = 0;  // 1..25 through the paper
    std::string question;
    std::array<std::string, 4> options;
    int answer = 0;    // 1 = A ... 4 = D
    std::string type;  // "main idea", "detail", ...
    std::string analysis;
};

struct CurrentRecording {
    char section = 'A';  // A news report, B long conversation, C passage
    int seq = 0;         // 1.. within its section
    std::string title;
    std::string audio;       // the listening file, without extension ("x01A1")
    std::string transcript;  // line breaks restored
    std::vector<CurrentQuestion> questions;
};

struct CurrentDirections {
    char section = 'A';
    std::string title;  // "Section A 新闻报道"
    std::string text;
    std::string audio;       // the narrator reading them ("xdirA")
    int tenthsPerRight = 0;  // points of one right answer on the 710 scale, in tenths (71, 142)
};

struct CurrentPaper {
    int id = 0;
    std::string name;                          // "新题型模拟卷 01"
    std::vector<CurrentRecording> recordings;  // in exam order: A1..A3, B1, B2, C1..C3

    // The paper's recordings of one section, in order.
    std::vector<const CurrentRecording*> section(char letter) const;
    const CurrentRecording* recording(char section, int seq) const;
    int questionCount() const;

    struct Entry {
        int id = 0;
        std::string name;
    };
    // Every current-format paper, by id; empty (with a log line) when the tables are missing.
    static std::vector<Entry> catalogue();
    // The paper with its recordings and questions; null when it has none.
    static std::unique_ptr<CurrentPaper> load(int id);
    // The three sections' directions, A to C.
    static std::vector<CurrentDirections> directions();
    // The letter under which the wrong-answer book keeps an item of `section` (A, B or C) of this
    // format, apart from the ten papers' A, B and C.
    static char bookLetter(char section);
    // The section of a book letter of this format; 0 for any other letter.
    static char sectionOfBookLetter(char letter);
};
