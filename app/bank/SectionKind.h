// What a kind of section is, written once: its letter, where its frame stands in the scene, its
// counters, its labels and directions, its listening files, and the shape of record, page and frame
// that shows it. Every screen that lists, opens, draws, counts or books a section reads it here.
#pragma once
#include <span>
#include <string>

// The record, page and frame a kind is built from: one question of four options, a conversation
// of several questions, a passage with blanks, or a recording of today's exam format with its
// questions.
enum class SectionShape { Question, Conversation, Passage, Recording };

struct SectionKind {
    char letter;           // the item's section in the book and in the page's item
    int sceneTag;          // its practice frame among the scene's children
    const char* rightKey;  // the counters a test page adds to; null for a kind without them
    const char* doKey;
    const char* label;         // "Section A": list rows, direction panel title, records row
    const char* testTitle;     // the test frame's title in the bottom bar
    const char* progressMark;  // after the paper's name in a practice frame's bottom bar
    const char* chartName;     // under its bar in the records chart
    const char* audioMark;     // between paper and number in its listening files' names
    bool numbered;             // several items a paper: the number follows the letter
    SectionShape shape;
    const char* directions;  // the direction panel's text
    char examSection = 0;    // a kind of today's exam format: its section (A, B, C) in the paper
};

// The three kinds of the shipped papers. The scene tags and counter keys are the ones the screens
// and the student's settings have always used.
inline constexpr SectionKind kSectionA = {
    .letter = 'A',
    .sceneTag = 10001,
    .rightKey = "RIGHT_A",
    .doKey = "DO_A",
    .label = "Section A",
    .testTitle = "Section A Test",
    .progressMark = "-A",
    .chartName = "A",
    .audioMark = "a",
    .numbered = true,
    .shape = SectionShape::Question,
    .directions =
        "\t本题为有1题单选题，共4个选项，1个正确答案。正式考试规定，听力部分只能听1遍。\n"
        "\t本模式下，在作出选择后，将显示【听力原文】【正确答案】【答案解析】",
};

inline constexpr SectionKind kSectionB = {
    .letter = 'B',
    .sceneTag = 20001,
    .rightKey = "RIGHT_B",
    .doKey = "DO_B",
    .label = "Section B",
    .testTitle = "Section B Test",
    .progressMark = "-B",
    .chartName = "B",
    .audioMark = "B",
    .numbered = true,
    .shape = SectionShape::Conversation,
    .directions =
        "\t本题有2或3题单选题，每题4个选项，每题只有1个正确答案。正式考试规定，听力部分只能听2遍。\n"
        "\t本模式下，在所有题都作出选择后，将显示【听力原文】【正确答案】【答案解析】",
};

inline constexpr SectionKind kSectionC = {
    .letter = 'C',
    .sceneTag = 30001,
    .rightKey = "RIGHT_C",
    .doKey = "DO_C",
    .label = "Section C",
    .testTitle = "Section C Test",
    .progressMark = "-C",
    .chartName = "C",
    .audioMark = "C",
    .numbered = false,
    .shape = SectionShape::Passage,
    .directions =
        "\t本题共有5个填空题。正式考试规定听力部分只能听2遍。\n"
        "\t本模式下，点击提交后，将显示【听力原文】【正确答案】【答案解析】",
};

// The three kinds of today's exam format, each a recording with its four-option questions, heard
// once: news reports, long conversations, passages. Their letters keep their items in the book
// apart from the shipped papers'; they have no score counters (the daily test's are A, B and C).
inline constexpr SectionKind kNewsReport = {
    .letter = 'N',
    .sceneTag = 40001,
    .rightKey = nullptr,
    .doKey = nullptr,
    .label = "Section A 新闻报道",
    .testTitle = "Section A 新闻报道",
    .progressMark = "-A",
    .chartName = "A",
    .audioMark = "A",
    .numbered = true,
    .shape = SectionShape::Recording,
    .directions =
        "\t本部分有3篇新闻报道，每篇后有2或3道单选题，共7题，每题4个选项，只有1个正确答案。"
        "正式考试规定，新闻和问题都只播放1遍，每题读完后约有15秒答题时间。\n"
        "\t本模式下，在所有题都作出选择后，将显示【听力原文】【正确答案】【答案解析】",
    .examSection = 'A',
};

inline constexpr SectionKind kLongConversation = {
    .letter = 'L',
    .sceneTag = 50001,
    .rightKey = nullptr,
    .doKey = nullptr,
    .label = "Section B 长对话",
    .testTitle = "Section B 长对话",
    .progressMark = "-B",
    .chartName = "B",
    .audioMark = "B",
    .numbered = true,
    .shape = SectionShape::Recording,
    .directions =
        "\t本部分有2篇长对话，每篇后有4道单选题，共8题，每题4个选项，只有1个正确答案。"
        "正式考试规定，对话和问题都只播放1遍，每题读完后约有15秒答题时间。\n"
        "\t本模式下，在所有题都作出选择后，将显示【听力原文】【正确答案】【答案解析】",
    .examSection = 'B',
};

inline constexpr SectionKind kPassage = {
    .letter = 'P',
    .sceneTag = 60001,
    .rightKey = nullptr,
    .doKey = nullptr,
    .label = "Section C 听力篇章",
    .testTitle = "Section C 听力篇章",
    .progressMark = "-C",
    .chartName = "C",
    .audioMark = "C",
    .numbered = true,
    .shape = SectionShape::Recording,
    .directions =
        "\t本部分有3篇短文，每篇后有3或4道单选题，共10题，每题4个选项，只有1个正确答案。"
        "正式考试规定，短文和问题都只播放1遍，每题读完后约有15秒答题时间。\n"
        "\t本模式下，在所有题都作出选择后，将显示【听力原文】【正确答案】【答案解析】",
    .examSection = 'C',
};

namespace sectionKinds {

// The kinds of the paper format the shipped papers are in (A, B, C), in the order every screen
// lists, draws, reads and clears them.
std::span<const SectionKind* const> classic();
// The kinds of today's exam format (news reports, long conversations, passages), in exam order.
std::span<const SectionKind* const> current();
// The kind of today's format whose section in the paper is `section` (A, B or C), or null.
const SectionKind* currentBySection(char section);
// The kind whose letter is `letter` (among every kind), or null.
const SectionKind* byLetter(char letter);
// The kind's place in classic(), or -1.
int indexOf(const SectionKind& kind);
// The listening file (without extension) of item `number` of paper `paperId`.
std::string audioName(const SectionKind& kind, int paperId, int number);

}  // namespace sectionKinds
