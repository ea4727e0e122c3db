#include "practice/PracticeFrames.h"

#include "scene/Director.h"

void pausePracticeFrames(stage::Director* director) { (void)director; }
