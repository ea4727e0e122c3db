/*
 * Looks up the fixed section kinds by exam section, letter or place, and builds listening file
 * names from them. The two tables below set the membership and order that the lookups walk.
 */
#include "bank/SectionKind.h"

#include <cstdio>

namespace {
const SectionKind* const kClassic[] = {&kSectionA, &kSectionB, &kSectionC};
const SectionKind* const kCurrent[] = {&kNewsReport, &kLongConversation, &kPassage};
}  // namespace

namespace sectionKinds {

std::span<const SectionKind* const> classic() {
    return kClassic;
}

std::span<const SectionKind* const> current() {
    return kCurrent;
}

const SectionKind* currentBySection(char section) {
    for (const SectionKind* kind : kCurrent)
        if (kind->examSection == section) return kind;
    return nullptr;
}

const SectionKind* byLetter(char letter) {
    for (const auto& set : {classic(), current()})
        for (const SectionKind* kind : set)
            if (kind->letter == letter) return kind;
    return nullptr;
}

int indexOf(const SectionKind& kind) {
    // Compares addresses, not contents: kSectionB itself gives 1, a copy of it gives -1.
    for (size_t i = 0; i < std::size(kClassic); ++i)
        if (kClassic[i] == &kind) return static_cast<int>(i);
    return -1;
}

std::string audioName(const SectionKind& kind, int paperId, int number) {
    // Today's format: "x01A1", apart from the shipped papers' "%da%d", "%dB%d" and "%dC".
    if (kind.examSection) {
        char name[32];
        snprintf(name, sizeof name, "x%02d%s%d", paperId, kind.audioMark, number);
        return name;
    }
    // Item 3 of Section A in paper 201406 gives "201406a3"; Section C is not numbered, so its
    // number is dropped: "201406C".
    std::string name = std::to_string(paperId) + kind.audioMark;
    if (kind.numbered) name += std::to_string(number);
    return name;
}

}  // namespace sectionKinds
