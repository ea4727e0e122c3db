#include "bank/SectionKind.h"

namespace {
const SectionKind* const kClassic[] = {&kSectionA, &kSectionB, &kSectionC};
}  // namespace

namespace sectionKinds {

std::span<const SectionKind* const> classic() {
    return kClassic;
}

const SectionKind* byLetter(char letter) {
    for (const SectionKind* kind : kClassic)
        if (kind->letter == letter) return kind;
    return nullptr;
}

int indexOf(const SectionKind& kind) {
    for (size_t i = 0; i < std::size(kClassic); ++i)
        if (kClassic[i] == &kind) return static_cast<int>(i);
    return -1;
}

std::string audioName(const SectionKind& kind, int paperId, int number) {
    std::string name = std::to_string(paperId) + kind.audioMark;
    if (kind.numbered) name += std::to_string(number);
    return name;
}

}  // namespace sectionKinds
