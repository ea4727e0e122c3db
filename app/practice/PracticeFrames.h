// The practice frames as the screens and the application shell see them: one per kind of section,
// chosen by the kind's shape.
#pragma once
#include "bank/SectionKind.h"

namespace stage {
class Director;
class Scene;
}  // namespace stage

// The practice frame of `kind` for paper `paperId`, from its first item.
stage::Scene* practiceScene(const SectionKind& kind, int paperId);
// Item `number` of the paper alone, as the wrong-answer book opens it; "Back" leads to `back`.
stage::Scene* practiceItemScene(const SectionKind& kind, int paperId, int number, stage::Scene* (*back)());

// Pauses the listening audio of a practice frame among the running scene's children (under the
// kinds' tags, the classic ones first); a child of another kind under the same tag is left alone.
void pausePracticeFrames(stage::Director* director);
