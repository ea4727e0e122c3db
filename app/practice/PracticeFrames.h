// The practice frames as the application shell sees them when the app leaves the foreground.
#pragma once

namespace stage {
class Director;
}

// Pauses the listening audio of a practice frame among the running scene's children (tags 10001,
// 20001, 30001 in that order); a child of another kind under the same tag is left alone.
void pausePracticeFrames(stage::Director* director);
