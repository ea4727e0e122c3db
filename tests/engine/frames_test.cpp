// Frames only when something drawn changed: every tick runs steps and actions, the scene is drawn
// when a setter changed what it shows, and the target keeps the last frame for screenshots.
#include <SDL.h>

#include <functional>
#include <string>

#include "EngineFixture.h"
#include "platform/View.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "scene/Action.h"
#include "scene/Label.h"
#include "scene/Sprite.h"

using namespace stage;

namespace {

// Checks drawing by two measures: how far the director's count of drawn frames moves over a number
// of ticks, and the colour of single pixels read back from the renderer. FrameTest puts a sprite
// and a label into the fixture's scene, and its tests change them, tick, and compare. Pixel rows
// count from the top while points count from the bottom, so tests pass 960 - y as the row. When
// nothing can be read back, pixelAt returns a default colour.
Color4B pixelAt(int x, int y) {
    SDL_Surface* s = Renderer::getInstance()->readPixels();
    if (!s) return {};
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    Color4B c(p[0], p[1], p[2], p[3]);
    SDL_FreeSurface(s);
    return c;
}

class FrameTest : public EngineFixture {
protected:
    // The base class goes first because the sprite's image and the scene come from it. The closing
    // frame draws the newly built scene, so a test starts with no change pending.
    void SetUp() override {
        EngineFixture::SetUp();
        sprite_ = Sprite::create("p100.png");
        sprite_->setPosition(100, 100);
        scene_->addChild(sprite_, 1);
        label_ = Label::createWithSystemFont("idle", "Arial", 30);
        label_->setPosition(320, 480);
        scene_->addChild(label_, 2);
        frame();
    }
    // Frames drawn over `ticks` ticks.
    unsigned drawnOver(int ticks) {
        // The director's count keeps running, so only the difference tells what these ticks drew.
        unsigned before = director()->drawnCount();
        for (int i = 0; i < ticks; ++i) frame();
        return director()->drawnCount() - before;
    }

    Sprite* sprite_ = nullptr;
    Label* label_ = nullptr;
};

TEST_F(FrameTest, AStillSceneIsNotDrawnAgainAndEveryChangeIsDrawnOnce) {
    unsigned ticked = director()->frameCount();
    EXPECT_EQ(drawnOver(600), 0u) << "ten seconds of a still scene";
    EXPECT_EQ(director()->frameCount(), ticked + 600) << "every tick still runs";

    // The entries run in order on the same nodes and their effects add up. The sprite is hidden
    // from "visibility" on, yet tint, opacity and texture must still count as changes. The label's
    // removal comes after the entries that use the label, since the scene may hold the last
    // reference to it.
    struct Change {
        const char* what;
        std::function<void()> apply;
    } changes[] = {
        {"position", [&] { sprite_->setPosition(120, 100); }},
        {"scale", [&] { sprite_->setScale(2, 0.5f); }},
        {"anchor", [&] { sprite_->setAnchorPoint(Vec2(0, 0)); }},
        {"z order", [&] { sprite_->setLocalZOrder(3); }},
        {"visibility", [&] { sprite_->setVisible(false); }},
        {"tint", [&] { sprite_->setColor(Color3B(246, 130, 31)); }},
        {"opacity", [&] { sprite_->setOpacity(128); }},
        {"texture",
         [&] {
             Texture* black = Texture::createSolid(10, 10, Color4B(0, 0, 0, 255));
             sprite_->setTexture(black);
             black->release();
         }},
        {"label text", [&] { label_->setString("busy"); }},
        {"label colour", [&] { label_->setTextColor(Color4B(0, 0, 255, 255)); }},
        {"label width", [&] { label_->setDimensions(200, 0); }},
        {"child added", [&] { scene_->addChild(Node::create()); }},
        {"child removed", [&] { scene_->removeChild(label_); }},
        {"input", [&] { director()->handleTouch(TouchPhase::Began, Vec2(5, 5)); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        // The first of the five ticks shows the change and the other four must add nothing: 0
        // would be a missed change, 5 a change that is never marked as drawn.
        EXPECT_EQ(drawnOver(5), 1u);
    }
    // Setting what is already there changes nothing on screen.
    sprite_->setPosition(sprite_->getPosition());
    // These values repeat what the table left behind, so a change to its visibility, opacity or
    // tint entry has to be made here too.
    sprite_->setVisible(false);
    sprite_->setOpacity(128);
    sprite_->setColor(Color3B(246, 130, 31));
    EXPECT_EQ(drawnOver(5), 0u);
}

TEST_F(FrameTest, ARunningActionIsDrawnOnEveryTickUntilItEnds) {
    sprite_->runAction(ScaleTo::create(0.5f, 2));
    // Half a second at 60 ticks a second is 30 ticks, each with a new scale to show.
    EXPECT_EQ(drawnOver(30), 30u);
    EXPECT_FLOAT_EQ(sprite_->getScaleX(), 2);
    // Thirty float intervals may add up to slightly less than 0.5 s, which leaves the end of the
    // action to tick 31.
    EXPECT_LE(drawnOver(30), 1u) << "the last step may land on the tick after";
    EXPECT_EQ(drawnOver(30), 0u);
}

TEST_F(FrameTest, AShotAfterTicksThatDrewNothingShowsTheCurrentFrame) {
    sprite_->setColor(Color3B(224, 58, 62));
    frame();
    EXPECT_EQ(drawnOver(10), 0u);
    // No tick since the tint was drawn has drawn again, so this colour can only come from the kept
    // frame. Point height 100 is pixel row 860.
    Color4B shown = pixelAt(100, 960 - 100);
    EXPECT_EQ(shown, Color4B(224, 58, 62, 255));
    sprite_->setVisible(false);
    frame();
    EXPECT_EQ(drawnOver(10), 0u);
    // Hiding the sprite must bring back the black behind it, not leave its old pixels in the
    // target.
    EXPECT_EQ(pixelAt(100, 960 - 100), Color4B(0, 0, 0, 255));
}

TEST_F(FrameTest, AStoppedLoopTicksAndDrawsNothingAndRestartingDrawsOnce) {
    director()->stopAnimation();
    sprite_->setPosition(300, 300);
    unsigned ticked = director()->frameCount();
    // frame() still advances the clock and calls the main loop, but a stopped loop neither counts
    // the tick nor draws the move made above.
    EXPECT_EQ(drawnOver(10), 0u);
    EXPECT_EQ(director()->frameCount(), ticked);
    director()->startAnimation();
    EXPECT_EQ(drawnOver(10), 1u);
}

// A view without a renderer (how the fuzz targets run pages) ticks without drawing; what changed
// meanwhile is drawn as soon as a drawing view is back.
TEST_F(FrameTest, AViewWithoutARendererDrawsNothingAndTheNextDrawingViewShowsWhatChanged) {
    View* drawing = director()->getOpenGLView();
    // Keeps the drawing view alive while another one takes its place; the release after it is
    // handed back balances this.
    drawing->retain();
    View* undrawn = View::createNull(640, 960);
    undrawn->setDesignResolutionSize(640, 960, ResolutionPolicy::FixedWidth);
    director()->setOpenGLView(undrawn);
    sprite_->setColor(Color3B(224, 58, 62));
    unsigned ticked = director()->frameCount();
    EXPECT_EQ(drawnOver(10), 0u);
    EXPECT_EQ(director()->frameCount(), ticked + 10);
    EXPECT_FALSE(Renderer::getInstance()->attached());

    director()->setOpenGLView(drawing);
    drawing->release();
    // The tint was set ten ticks ago under the view that cannot draw. Those ticks must leave the
    // change pending, or the old colour would stay on screen.
    EXPECT_EQ(drawnOver(10), 1u);
    EXPECT_EQ(pixelAt(100, 960 - 100), Color4B(224, 58, 62, 255));
}

// A one-colour image is drawn as a fill of its tinted colour: exactly the pixels of the image.
TEST_F(FrameTest, OneColourImagesAreFilledWithTheirTintedColour) {
    // Without a uniform texture the cases below would exercise ordinary image drawing instead of
    // the fill.
    ASSERT_TRUE(sprite_->getTexture()->isUniform());
    struct Case {
        Color3B tint;
        uint8_t opacity;
        Color4B expected;  // over the black clear colour
    } cases[] = {
        {Color3B(246, 130, 31), 255, Color4B(246, 130, 31, 255)},
        {Color3B(255, 255, 255), 255, Color4B(255, 255, 255, 255)},
        {Color3B(251, 193, 143), 0, Color4B(0, 0, 0, 255)},
    };
    // The 100-point image becomes 640 by 60 points. With its anchor in the lower left corner and
    // its position at height 10.25 it covers heights 10.25 to 70.25, so the probe at 40 lies
    // inside and the one at 75 above it.
    sprite_->setScale(6.4f, 0.6f);
    sprite_->setAnchorPoint(Vec2(0, 0));
    sprite_->setPosition(0.5f, 10.25f);
    for (const Case& c : cases) {
        sprite_->setColor(c.tint);
        sprite_->setOpacity(c.opacity);
        frame();
        EXPECT_EQ(pixelAt(320, 960 - 40), c.expected);
        EXPECT_EQ(pixelAt(320, 960 - 75), Color4B(0, 0, 0, 255)) << "above the 60-point band";
    }
    // Half-transparent: blended over what is below like the image it stands for.
    sprite_->setColor(Color3B(255, 255, 255));
    sprite_->setOpacity(128);
    frame();
    Color4B half = pixelAt(320, 960 - 40);
    // White at opacity 128 over black gives 255 * 128 / 255 = 128; the tolerance of 1 allows for
    // rounding in the blend.
    EXPECT_NEAR(half.r, 128, 1);
    EXPECT_EQ(half.r, half.g);

    // An image of two colours is still drawn as an image.
    SDL_Surface* two = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(two, nullptr, SDL_MapRGBA(two->format, 255, 255, 255, 255));
    // Only the pixel at x = 1 turns blue; the one at x = 0 stays white.
    SDL_Rect right{1, 0, 1, 1};
    SDL_FillRect(two, &right, SDL_MapRGBA(two->format, 0, 0, 255, 255));
    Texture* image = Texture::createFromSurface(two, 1);
    SDL_FreeSurface(two);
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->isUniform());
    sprite_->setTexture(image);
    // The sprite is drawn with this image below, so it must hold a reference of its own by now.
    image->release();
    sprite_->setColor(Color3B::WHITE);
    sprite_->setOpacity(255);
    // Two pixels by one grow to 200 by 100 points from the lower left corner, white up to x = 100
    // and blue beyond. The probes at 5 and 195 stay far from that border, where scaling could mix
    // the colours.
    sprite_->setScale(100, 100);
    sprite_->setPosition(0, 0);
    frame();
    EXPECT_EQ(pixelAt(5, 960 - 50), Color4B(255, 255, 255, 255));
    EXPECT_EQ(pixelAt(195, 960 - 50), Color4B(0, 0, 255, 255));
}

}  // namespace
