/*
 * Checks the JSON dump of the stage and the functions that find nodes on it. The fixture builds a
 * live scene from a label, a sprite, a colour layer and a hidden branch. Tests then change the
 * nodes, the audio engine or the settings store, take a dump through the driver, parse it with the
 * small test reader and compare the fields with what was set. The finder tests search the same
 * scene directly, and the last test dumps a session that was never launched.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "JsonReader.h"
#include "automation/BareStage.h"
#include "automation/Driver.h"
#include "platform/AudioEngine.h"
#include "platform/SettingsStore.h"
#include "platform/View.h"
#include "render/Text.h"
#include "scene/Director.h"
#include "scene/Label.h"
#include "scene/Sprite.h"

using namespace stage;
using namespace stage::automation;
using testjson::Value;

namespace {

// A live scene of the three kinds of node every screen is made of, added out of drawing order.
class SceneDump : public testing::Test {
protected:
    void SetUp() override {
        scene_ = stage_.scene();
        driver_.frames(1);
        // Any readable PNG will do as the sprite's image: take one of the empty stage.
        image_ = stage_.session().dataDir() + "/white.png";
        ASSERT_TRUE(driver_.shot(image_));

        // Quotes, a line break and Chinese characters in one text, so the dump has to escape some
        // of it and pass the rest through.
        label_ = Label::createWithSystemFont("He said \"hi\"\n听力", "Arial", 24);
        // 100.333 does not fit in two decimals, so the dumped position has to be rounded.
        label_->setPosition(100.333f, 200);
        label_->setTag(7);
        scene_->addChild(label_, 2);

        Sprite* sprite = sprite_ = Sprite::create(image_);
        // With the anchor in the corner, the dumped rect starts exactly at the position, 10,20.
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setScale(0.1f, 0.05f);
        sprite->setPosition(10, 20);
        sprite->setColor(Color3B(1, 2, 3));
        // Drawing order 1 and tag 5; the layer below gets no tag and is dumped with -1.
        scene_->addChild(sprite, 1, 5);

        LayerColor* back = LayerColor::create(Color4B(246, 130, 31, 255), 640, 100);
        scene_->addChild(back, -1);

        // Only the parent is hidden. Its child is visible by its own flag but still has to be left
        // out by the finders.
        Node* hidden = Node::create();
        hidden->setVisible(false);
        hidden->addChild(Node::create());
        scene_->addChild(hidden, 3);
        driver_.frames(1);
    }

    // Parsing throws on a malformed dump, so each call checks the syntax as well.
    Value dump() { return testjson::parse(driver_.dump()); }

    // This view is taller in proportion than the 640 by 960 design. The width stays 640 and the
    // height becomes 1280 * 640 / 720 = 1137.777..., dumped as 1137.78.
    BareStage stage_{{.viewWidth = 720, .viewHeight = 1280}};
    Driver driver_;
    Scene* scene_ = nullptr;
    Label* label_ = nullptr;
    Sprite* sprite_ = nullptr;
    std::string image_;
};

TEST_F(SceneDump, TopLevelHoldsViewAudioSettingsAndScene) {
    SettingsStore::getInstance()->setIntegerForKey("DO_A", 12);
    SettingsStore::getInstance()->setBoolForKey("Effect", false);
    Value d = dump();
    std::vector<std::string> keys;
    for (const auto& m : d.members) keys.push_back(m.first);
    // Members keep document order in the reader, so this pins the order of the keys and not just
    // their presence.
    EXPECT_EQ(keys, (std::vector<std::string>{"visibleSize", "visibleOrigin", "audio", "settings", "frames",
                                              "scene"}));
    EXPECT_EQ(d["visibleSize"].numbers(), (std::vector<double>{640, 1137.78}));
    EXPECT_EQ(d["visibleOrigin"].numbers(), (std::vector<double>{0, 0}));
    EXPECT_EQ(d["audio"]["music"].type, Value::Type::Null);
    EXPECT_EQ(d["audio"]["state"].text, "stopped");
    EXPECT_EQ(d["settings"]["DO_A"].type, Value::Type::Number);
    EXPECT_EQ(d["settings"]["DO_A"].number, 12);
    // A bool setting must come out as false and not as the number 0.
    EXPECT_EQ(d["settings"]["Effect"].type, Value::Type::Bool);
    EXPECT_FALSE(d["settings"]["Effect"].boolean);
}

TEST_F(SceneDump, MusicShowsItsNameStatePositionAndSpeed) {
    AudioEngine& audio = *AudioEngine::getInstance();
    // Read before the speed is changed below, so this is the speed an untouched engine reports.
    EXPECT_EQ(dump()["audio"]["speed"].number, 1);
    std::string music = std::string(QUORVEL_ASSETS_DIR) + "/200912C.mp3";
    audio.playBackgroundMusic(music, false);
    audio.setMusicSpeed(1.25f);
    audio.seekMusic(2.5);
    Value d = dump();
    EXPECT_NE(d["audio"]["music"].text.find("200912C.mp3"), std::string::npos);
    EXPECT_EQ(d["audio"]["state"].text, "playing");
    EXPECT_EQ(d["audio"]["position"].type, Value::Type::Number);
    // No frame runs between the seek and the dump, so the position is still the one asked for.
    EXPECT_NEAR(d["audio"]["position"].number, 2.5, 0.001);
    EXPECT_EQ(d["audio"]["speed"].number, 1.25);
    // The member exists only once a file has been refused, as happens further down.
    EXPECT_FALSE(d["audio"].has("unplayable"));
    audio.pauseBackgroundMusic();
    EXPECT_EQ(dump()["audio"]["state"].text, "paused");
    audio.setMusicSpeed(1.0f);

    // A file the decoder refuses (here an image) is named in the dump with the reason.
    audio.playBackgroundMusic(image_, false);
    d = dump();
    EXPECT_EQ(d["audio"]["unplayable"]["music"].text, image_);
    EXPECT_NE(d["audio"]["unplayable"]["reason"].text.find("cannot be decoded"), std::string::npos);
    EXPECT_EQ(d["audio"]["state"].text, "paused") << "the music before it is untouched";
}

TEST_F(SceneDump, NodesComeInDrawingOrderWithWhatDescribesThem) {
    Value d = dump();
    const Value& scene = d["scene"];
    EXPECT_EQ(scene["type"].text, "Scene");
    EXPECT_EQ(scene["rect"].numbers(), (std::vector<double>{0, 0, 640, 1137.78}));
    const Value& kids = scene["children"];
    ASSERT_EQ(kids.items.size(), 4u);

    const Value& back = kids[0];
    // The nodes were added with z 2, 1, -1 and 3, and come out as -1, 1, 2, 3.
    EXPECT_EQ(back["type"].text, "LayerColor");
    EXPECT_EQ(back["z"].number, -1);
    EXPECT_EQ(back["tag"].number, -1);
    EXPECT_EQ(back["color"].numbers(), (std::vector<double>{246, 130, 31}));
    EXPECT_EQ(back["rect"].numbers(), (std::vector<double>{0, 0, 640, 100}));

    const Value& sprite = kids[1];
    EXPECT_EQ(sprite["type"].text, "Sprite");
    EXPECT_EQ(sprite["tag"].number, 5);
    EXPECT_EQ(sprite["image"].text, image_);
    EXPECT_EQ(sprite["color"].numbers(), (std::vector<double>{1, 2, 3}));
    Rect box = sprite_->worldBounds();
    // Guards the comparison below: an empty box would match a dump of zeros and prove nothing.
    ASSERT_GT(box.size.width, 0);
    // The size depends on the shot used as the image, so the expected value comes from the node,
    // rounded as the dump does it: 113.7777 becomes 11378 / 100 = 113.78.
    EXPECT_EQ(sprite["rect"].numbers(), (std::vector<double>{10, 20, std::round(box.size.width * 100) / 100,
                                                             std::round(box.size.height * 100) / 100}));

    const Value& label = kids[2];
    EXPECT_EQ(label["type"].text, "Label");
    EXPECT_EQ(label["tag"].number, 7);
    EXPECT_EQ(label["z"].number, 2);
    EXPECT_EQ(label["text"].text, "He said \"hi\"\n听力");
    EXPECT_TRUE(label["visible"].boolean);
    Rect bounds = label_->worldBounds();
    // Rounding to two decimals moves a value by at most 0.005.
    EXPECT_NEAR(label["rect"][0].number, bounds.origin.x, 0.005);
    EXPECT_NEAR(label["rect"][2].number, bounds.size.width, 0.005);
    // A member that does not apply to a kind of node is absent, not null.
    EXPECT_FALSE(label.has("image"));
    EXPECT_FALSE(label.has("enabled"));

    const Value& hidden = kids[3];
    EXPECT_EQ(hidden["type"].text, "Node");
    EXPECT_FALSE(hidden["visible"].boolean);
    // Unlike the finders, the dump goes into hidden branches by default.
    EXPECT_EQ(hidden["children"].items.size(), 1u);
    EXPECT_FALSE(hidden.has("color"));
}

// Content can hold any bytes (a damaged database); the dump must
// stay valid UTF-8, so a strict JSON reader takes it, with U+FFFD where the bytes were not text.
TEST_F(SceneDump, InvalidUtf8BecomesTheReplacementCharacter) {
    struct Case {
        std::string raw, shown;
    };
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    // Each bad byte gets its own U+FFFD, rather than one for the whole sequence: the two bytes of
    // the cut character give two, the four bytes past U+10FFFF give four.
    const Case cases[] = {
        {"ok \xFF end", "ok " + r + " end"},                 // a byte that is never UTF-8
        {"cut \xE5\x90", "cut " + r + r},                    // a sequence cut short at the end
        {"\xC0\xAF slash", r + r + " slash"},                // an overlong '/'
        {"\xED\xA0\x80", r + r + r},                         // a surrogate
        {"\x80 lone", r + " lone"},                          // a stray continuation byte
        {"听力 \xF4\x90\x80\x80", "听力 " + r + r + r + r},  // past U+10FFFF
    };
    for (const Case& c : cases) {
        label_->setString(c.raw);
        std::string text = driver_.dump();
        // Sanitizing leaves valid UTF-8 unchanged, so equal strings mean the dump was valid
        // already. The test reader copies such bytes unchecked and would not notice.
        EXPECT_EQ(utf8Sanitize(text), text) << "the dump is not valid UTF-8 for " << c.shown;
        Value d = testjson::parse(text);
        EXPECT_EQ(d["scene"]["children"][2]["text"].text, c.shown);
    }
}

TEST_F(SceneDump, FindersWalkTheVisibleStageInDrawingOrder) {
    std::vector<Node*> all = findAll([](Node*) { return true; });
    // The layer, the scene, the sprite and the label. The layer comes before its own parent
    // because its z is negative.
    ASSERT_EQ(all.size(), 4u);  // the hidden branch is left out
    EXPECT_EQ(all[0]->typeName(), std::string("LayerColor"));
    EXPECT_EQ(all[1]->typeName(), std::string("Scene"));
    EXPECT_EQ(all[3], label_);
    // With hidden nodes asked for, the hidden node and its child make it six.
    EXPECT_EQ(findAll([](Node*) { return true; }, nullptr, true).size(), 6u);

    EXPECT_EQ(findText("He said \"hi\"\n听力"), label_);
    // The whole text has to match; a part of it finds nothing.
    EXPECT_EQ(findText("听力"), nullptr);
    label_->setVisible(false);
    EXPECT_EQ(findText("He said \"hi\"\n听力"), nullptr);
    EXPECT_EQ(findText("He said \"hi\"\n听力", nullptr, true), label_);

    Rect b = label_->worldBounds();
    Vec2 c = centreOf(label_);
    EXPECT_FLOAT_EQ(c.x, b.origin.x + b.size.width / 2);
    EXPECT_FLOAT_EQ(c.y, b.origin.y + b.size.height / 2);
}

// The session is not launched, so there is neither a running scene nor a stored setting.
TEST(SceneDumpEmpty, NoRunningSceneDumpsNull) {
    Session session;
    Value d = testjson::parse(Driver().dump());
    EXPECT_EQ(d["scene"].type, Value::Type::Null);
    EXPECT_EQ(d["settings"].members.size(), 0u);
}

}  // namespace
