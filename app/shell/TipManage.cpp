/*
 * Hands out the direction text of section A, B or C by value.
 */
#include "shell/TipManage.h"

#include "bank/SectionKind.h"

std::string TipManage::TipA() {
    return kSectionA.directions;
}

std::string TipManage::TipB() {
    return kSectionB.directions;
}

std::string TipManage::TipC() {
    return kSectionC.directions;
}
