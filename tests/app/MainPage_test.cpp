/*
 * Checks where the main page puts its title, rows, icons, borders and panel, and how an entry
 * looks while it is pressed. The layout test works out the expected centres from the visible size
 * and runs once per screen in the list at its end; a second test pins the same centres as plain
 * numbers, so a slip in the shared formula would show. Nodes are found by their text, image or
 * type, so the tests lean on the page's image names and, in places, on the order in which nodes
 * are found.
 */
#include "AppFixture.h"
#include "scene/Director.h"
#include "scene/Label.h"
#include "scene/Menu.h"
#include "scene/Sprite.h"

using namespace stage;
using stage::automation::findAll;
using stage::automation::findText;

namespace {

// The assertion on a null node leaves only this helper; the calling test goes on to its next
// check.
void expectCentre(const Node* node, float x, float y, const char* what) {
    ASSERT_NE(node, nullptr) << what;
    Rect r = node->worldBounds();
    EXPECT_NEAR(r.minX() + r.size.width / 2, x, 0.01f) << what;
    EXPECT_NEAR(r.minY() + r.size.height / 2, y, 0.01f) << what;
}

// Sprites directly under a menu item are left out, so an entry's own button images are not counted
// with the page's.
std::vector<Node*> spritesOf(const std::string& image) {
    return findAll([&](Node* n) {
        auto* s = dynamic_cast<Sprite*>(n);
        return s && s->getFile() == image && !dynamic_cast<MenuItem*>(s->getParent());
    });
}

}  // namespace

class MainPageTest : public AppFixture, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(MainPageTest, RowsLabelsAndIconsSitWhereTheLayoutPutsThem) {
    launch(GetParam().first, GetParam().second);
    Size visible = Director::getInstance()->getVisibleSize();
    const float W = visible.width, H = visible.height;
    // The height less 200 is split into four bands: 190 each at 960, about 234.4 at 1137.78. A
    // row's centre is 100 plus its band number times U, so 3.5 gives 765 for the title at 960.
    const float U = (H - 200) / 4;
    auto cy = [&](double m) { return float(100 + m * double(U)); };

    expectCentre(findText("Quorvel\n听力"), W / 2, cy(3.5), "title");
    const char* labels[] = {"真题练习", "每日一测", "成绩记录"};
    const char* icons[] = {"menu_lianxi_1.png", "menu_ceshi.png", "menu_chengji.png"};
    const double rows[] = {2.5, 1.5, 0.5};
    std::vector<MenuItem*> items;
    // Items are matched to rows by index below, so the menus must yield them from the top row
    // down.
    for (Node* n : findAll([](Node* n) { return dynamic_cast<Menu*>(n) != nullptr; }))
        for (MenuItem* item : static_cast<Menu*>(n)->items()) items.push_back(item);
    ASSERT_EQ(items.size(), 3u);
    std::vector<Node*> borders = findAll([](Node* n) {
        auto* s = dynamic_cast<Sprite*>(n);
        // The panel uses the same image; the z-order is what tells the borders from it.
        return s && s->getFile() == "p100.png" && s->getLocalZOrder() == 2;
    });
    ASSERT_EQ(borders.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        expectCentre(findText(labels[i]), W / 2, cy(rows[i]), labels[i]);
        auto iconSprites = spritesOf(icons[i]);
        ASSERT_EQ(iconSprites.size(), 1u) << icons[i];
        expectCentre(iconSprites[0], 130, cy(rows[i]), icons[i]);
        EXPECT_FLOAT_EQ(iconSprites[0]->getScaleX(), 0.6f);
        EXPECT_EQ(iconSprites[0]->getColor(), Color3B(246, 130, 31));
        expectCentre(borders[i], W / 2, cy(rows[i]), "border");
        // Four points more than the entry each way, which leaves a rim of 2 on each side.
        EXPECT_NEAR(borders[i]->worldBounds().size.width, W - 56, 0.01f);
        EXPECT_NEAR(borders[i]->worldBounds().size.height, U - 36, 0.01f);
        // The entry reacts over its whole white button, W - 60 by U - 40.
        expectCentre(items[i], W / 2, cy(rows[i]), "entry");
        EXPECT_NEAR(items[i]->touchBox().size.width, W - 60, 0.01f);
        EXPECT_NEAR(items[i]->touchBox().size.height, U - 40, 0.01f);
    }
    // Takes the first match, so the panel has to be found before the borders. At a height of 960
    // it spans 100 to 670, the three rows without the title.
    Node* panel = spritesOf("p100.png")[0];
    EXPECT_NEAR(panel->worldBounds().size.width, W - 20, 0.01f);
    EXPECT_NEAR(panel->worldBounds().size.height, 3 * U, 0.01f);
    EXPECT_NEAR(panel->worldBounds().minY(), 100, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Screens, MainPageTest,
                         ::testing::Values(std::make_pair(640, 960), std::make_pair(720, 1280)));

TEST_F(AppFixture, TheRowCentresAtTheDesignHeight) {
    launch();
    // U = 190: rows at 195, 385, 575 and the title at 765.
    EXPECT_NEAR(
        findText("成绩记录")->worldBounds().minY() + findText("成绩记录")->worldBounds().size.height / 2, 195,
        0.01f);
    EXPECT_NEAR(
        findText("每日一测")->worldBounds().minY() + findText("每日一测")->worldBounds().size.height / 2, 385,
        0.01f);
    Rect title = findText("Quorvel\n听力")->worldBounds();
    EXPECT_NEAR(title.minY() + title.size.height / 2, 765, 0.01f);
}

TEST_F(AppFixture, APressedEntryShowsItsLightOrangeImage) {
    launch();
    Node* label = findText("真题练习");
    // At 640 wide the entry spans x 30 to 610, so 80 is inside it.
    Vec2 at(80, label->worldBounds().minY() + 10);  // the left end of the row, away from the label
    driver.press(at);
    MenuItemImage* item = nullptr;
    for (Node* n : findAll([](Node* n) { return dynamic_cast<MenuItemImage*>(n) != nullptr; }))
        if (static_cast<MenuItemImage*>(n)->isSelected()) item = static_cast<MenuItemImage*>(n);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    EXPECT_EQ(item->getSelectedImage()->getColor(), Color3B(251, 193, 143));
    driver.move(Vec2(at.x, 5));  // off the entry: nothing opens
    driver.release(Vec2(at.x, 5));
    EXPECT_FALSE(item->isSelected());
}
