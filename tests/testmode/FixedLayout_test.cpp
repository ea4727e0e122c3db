// The fixed children of the three daily-test screens, in the order they arrive: children of equal z
// are drawn in that order, so it is part of each screen's look.
#include <string>
#include <vector>

#include "test/RecordFrame.h"
#include "test/TestFrame.h"
#include "test/TestList.h"
#include "testmode/TestModeFixture.h"

namespace {

// "type zZ [tTAG] [\"text\"]" for each child, in arrival order.
std::vector<std::string> childrenOf(stage::Node* screen, size_t count) {
    std::vector<std::string> out;
    for (stage::Node* child : screen->getChildren()) {
        if (out.size() == count) break;
        std::string line = std::string(child->typeName()) + " z" + std::to_string(child->getLocalZOrder());
        if (child->getTag() != -1) line += " t" + std::to_string(child->getTag());
        stage::NodeInfo info;
        child->describe(info);
        if (info.text) line += " \"" + *info.text + "\"";
        out.push_back(line);
    }
    return out;
}

class FixedLayoutTest : public TestModeFixture {};

TEST_F(FixedLayoutTest, ChildrenArriveInTheOrderOfTheScreenTables) {
    launch(7);
    tapText("每日一测");
    auto* list = dynamic_cast<TestList*>(director()->getRunningScene()->getChildren().at(0));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(childrenOf(list, 7),
              (std::vector<std::string>{"LayerColor z0", "Sprite z1", "Sprite z1", "Sprite z3", "Menu z4",
                                        "Label z5 \"Back\"", "ListView z1"}));

    tapText("Section A");
    ASSERT_NE(screenAs<TestFrame>(), nullptr);
    EXPECT_EQ(
        childrenOf(screenAs<TestFrame>(), 10),
        (std::vector<std::string>{"LayerColor z0", "Sprite z2", "Sprite z2", "Sprite z3", "Menu z4 t100",
                                  "Label z5 \"Tip\"", "Label z5 \"Menu\"", "Layer z1 t103",
                                  "Label z7 \"Section A Test\"", "ModeA_page z1 t104"}));

    tapText("Menu");
    tapText("Back");
    tapText("Back");
    tapText("成绩记录");
    ASSERT_NE(screenAs<RecordFrame>(), nullptr);
    EXPECT_EQ(childrenOf(screenAs<RecordFrame>(), 9),
              (std::vector<std::string>{"LayerColor z0", "Sprite z2", "Sprite z2", "Sprite z3", "Sprite z3",
                                        "Menu z4", "Label z5 \"Back\"", "Label z5 \"Clear\"", "Sprite z10"}));
}

}  // namespace
