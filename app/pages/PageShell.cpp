/*
 * Lays out and runs the parts question pages share: geometry, scroll view, player, reveal block,
 * marking tally. initShell must come first, because the other steps compute positions from the
 * visible size and origin it stores. setItem then fixes the item and builds its player,
 * makeRevealTexts creates the texts so that their heights can be measured, and placeReveal adds
 * them hidden. After an answer, count tallies the results and revealTexts shows the block, adds
 * the study button and passes the tally to onMarked.
 */
#include "pages/PageShell.h"

#include "bank/CueLoader.h"
#include "base/Log.h"
#include "input/Touch.h"
#include "pages/IntensivePanel.h"
#include "scene/Director.h"
#include "scene/TextureCache.h"
#include "shell/MusicManage.h"
#include "shell/Tags.h"

using stage::ui::ScrollView;
using stage::ui::Widget;

const stage::Color3B PageShell::kAccent = screen::kOrange;
const stage::Color4B PageShell::kBlack = screen::kBlack;
const stage::Color4B PageShell::kBlue = screen::kBlue;
const stage::Color4B PageShell::kWhite = screen::kWhite;

namespace {
const char* const kTextFont = screen::kPlainFont;
const char* const kRectImage = screen::kSquare;
// Both bands are subtracted in addScrollView and again in setContentHeight, so the two must keep
// using the same values.
constexpr float kPlayerBand = 200;  // the player and the top bar above the scroll view
constexpr float kBottomBand = 100;
}  // namespace

// Returns false for other keys, and for Space when there is no player, so the press counts as
// unhandled. Button mode 1 starts playback, 2 pauses it, and any other mode resumes.
bool PageShell::onKeyPressed(const stage::KeyEvent& event) {
    if (event.key != stage::Key::Space || !audioPlayer) return false;
    switch (audioPlayer->btnMode()) {
        case 1:
            audioPlayer->callback_play(nullptr);
            break;
        case 2:
            audioPlayer->callback_pause(nullptr);
            break;
        default:
            audioPlayer->callback_resume(nullptr);
            break;
    }
    return true;
}

void PageShell::onExit() {
    MusicManage::stopBackMusic();
    stage::Layer::onExit();
}

void PageShell::describe(stage::NodeInfo& info) const {
    stage::Layer::describe(info);
    info.extra.emplace_back("isTest", isTest ? "true" : "false");
}

bool PageShell::initShell(bool purgeTextures) {
    if (!stage::Layer::init()) return false;
    stage::Director* director = stage::Director::getInstance();
    stage::Size size = director->getVisibleSize();
    stage::Vec2 origin = director->getVisibleOrigin();
    visibleW = size.width;
    visibleH = size.height;
    originX = origin.x;
    originY = origin.y;
    if (stage::LayerColor* white = stage::LayerColor::create(kWhite)) addChild(white, 0);
    // Stepping through many items would otherwise keep every earlier item's textures.
    if (purgeTextures) stage::TextureCache::getInstance()->removeUnusedTextures();
    return true;
}

ScrollView* PageShell::addScrollView() {
    ScrollView* scroll = ScrollView::create();
    if (!scroll) return nullptr;
    // With visibleH 1000 the view is 700 high and starts 100 above the origin, so its top edge
    // meets the player's position at 800.
    scroll->setContentSize(stage::Size(visibleW, visibleH - kPlayerBand - kBottomBand));
    scroll->setDirection(ScrollView::Direction::VERTICAL);
    scroll->setTouchEnabled(true);
    scroll->setBounceEnabled(true);
    scroll->setAnchorPoint(stage::Vec2(0, 0));
    scroll->setPosition(originX, originY + kBottomBand);
    addChild(scroll);
    return scroll;
}

// With visibleH 1000 the floor is 700: a total of 500 gives 700, a total of 900 stays 900. The
// height is returned even when scroll is null, so a caller can still lay out from it.
float PageShell::setContentHeight(ScrollView* scroll, float total) const {
    float floor = visibleH - kPlayerBand - kBottomBand;
    float height = total > floor ? total : floor;
    if (scroll) scroll->setInnerContainerSize(stage::Size(visibleW, height));
    return height;
}

void PageShell::addPlayer(const std::string& audioName) {
    // Stored before the player is built, so the study button can look up its cues even when the
    // player fails.
    audioName_ = audioName;
    audioPlayer = AudioPlayer::createAudioPlayer(audioName);
    if (!audioPlayer) {
        stage::logWarning("page: no player for %s", audioName.c_str());
        return;
    }
    audioPlayer->setPosition(originX, originY + visibleH - kPlayerBand);
    addChild(audioPlayer, 11, tagOf(Tag::AudioPlayer));
}

stage::Label* PageShell::makeText(const std::string& text, float wrapWidth, const stage::Color4B& color) {
    // The zero height leaves the label free to grow with its wrapped lines; transcriptHeight and
    // analysisHeight rely on that measured height.
    stage::Label* label = stage::Label::createWithSystemFont(text, kTextFont, 30, stage::Size(wrapWidth, 0));
    if (label) label->setTextColor(color);
    return label;
}

stage::Sprite* PageShell::makeRect(float w, float h, const stage::Color3B& color) {
    // Sizes become scale factors of a 100-point square: 200 by 60 gives 2 and 0.6.
    return screen::rect(w / 100, h / 100, color);
}

stage::ui::Button* PageShell::makeRowButton(float w, float h) {
    stage::ui::Button* button = stage::ui::Button::create(kRectImage, "", "", Widget::TextureResType::LOCAL);
    // The button is scaled rather than resized, so a child would be stretched with it;
    // addStudyButton therefore adds its label beside the button, not inside it.
    if (button) button->setScale(w / 100, h / 100);
    return button;
}

// The scroll view must not be null. The bar runs from x 50 to 250, which puts its centre, and the
// title, at 150. The optional out pointers receive null for a part that could not be created.
void PageShell::addBadge(ScrollView* scroll, const std::string& title, float y, stage::Sprite** bar,
                         stage::Label** label) {
    stage::Sprite* badge = makeRect(200, 60, kAccent);
    if (badge) {
        badge->setAnchorPoint(stage::Vec2(0, 0.5f));
        badge->setPosition(50, y);
        scroll->addChild(badge, 1);
    }
    stage::Label* text = stage::Label::createWithSystemFont(title, kTextFont, 40);
    if (text) {
        text->setTextColor(kWhite);
        text->setPosition(150, y);
        scroll->addChild(text, 2);
    }
    if (bar) *bar = badge;
    if (label) *label = text;
}

// k counts from 0, so 2 gives 'C'; values outside 0 to 25 do not yield a capital letter.
void PageShell::addLetter(ScrollView* scroll, int k, float y, int z) {
    stage::Label* letter =
        stage::Label::createWithSystemFont(std::string(1, char('A' + k)), screen::kBoldFont, 40);
    if (!letter) return;
    letter->setTextColor(stage::Color4B(kAccent.r, kAccent.g, kAccent.b, 255));
    letter->setPosition(100, y);
    scroll->addChild(letter, z);
}

// The mark starts hidden and the caller shows it through the returned pointer, which is null if
// the image could not be loaded.
stage::Sprite* PageShell::addMark(ScrollView* scroll, bool right, float x, float y, int z) {
    stage::Sprite* mark = stage::Sprite::create(right ? "mark_right.png" : "mark_wrong.png");
    if (!mark) return nullptr;
    mark->setPosition(x, y);
    mark->setVisible(false);
    scroll->addChild(mark, z);
    return mark;
}

void PageShell::showSelector(stage::Sprite* selector, float y, float rowHeight) const {
    if (!selector) return;
    selector->setPosition(visibleW / 2, y);
    // Leaves 40 points free at each side and reaches 10 points past the row above and below: with
    // visibleW 640 and a row of 60, the rectangle is 560 by 80.
    selector->setScale((visibleW - 80) / 100, (rowHeight + 20) / 100);
    selector->setVisible(true);
}

// The labels get no parent here. Run this before placeReveal, which counts a missing text as
// height 0 and adds nothing for it.
void PageShell::makeRevealTexts(const std::string& transcript, const std::string& analysis, float wrapWidth) {
    transcriptText = makeText(transcript, wrapWidth, kBlue);
    analysisText = makeText(analysis, wrapWidth, kBlack);
}

// Writes the new nodes straight into the caller's members, null on failure. The title is fixed at
// x 150, so the style's barX and anchor must put the 200-point bar around that point.
void PageShell::placeTitle(ScrollView* scroll, stage::Sprite*& bar, stage::Label*& title, const char* text,
                           float y, const RevealStyle& style) {
    bar = makeRect(200, 60, kAccent);
    if (bar) {
        if (style.barFromLeftEdge) bar->setAnchorPoint(stage::Vec2(0, 0.5f));
        bar->setPosition(style.barX, y);
        bar->setVisible(false);
        scroll->addChild(bar, style.barZ);
    }
    title = stage::Label::createWithSystemFont(text, style.titleFont, style.titleSize);
    if (title) {
        title->setTextColor(kWhite);
        title->setPosition(150, y);
        title->setVisible(false);
        scroll->addChild(title, style.titleZ);
    }
}

// y is the centre of each element and moves downwards. With y 1000, spacing 10 and a transcript
// 200 high, the text centres at 850 and the analysis bar at 700; an analysis 100 high then centres
// at 600. The 40 covers half the 60-point bar plus 10 points of air.
void PageShell::placeReveal(ScrollView* scroll, float y, const RevealStyle& style) {
    if (!scroll) return;
    placeTitle(scroll, transcriptBar, transcriptTitle, "听力原文", y, style);
    float ht = transcriptHeight();
    y -= 40 + style.spacing + ht / 2;
    if (transcriptText) {
        transcriptText->setPosition(style.textX, y);
        transcriptText->setVisible(false);
        scroll->addChild(transcriptText, style.transcriptZ);
    }
    y -= style.spacing + ht / 2 + 40;
    placeTitle(scroll, analysisBar, analysisTitle, "解题分析", y, style);
    y -= 40 + style.spacing + analysisHeight() / 2;
    if (analysisText) {
        analysisText->setPosition(style.textX, y);
        analysisText->setVisible(false);
        scroll->addChild(analysisText, style.analysisZ);
    }
}

void PageShell::revealTexts() {
    // Parts that were never built are null and skipped. Showing the block again is harmless, since
    // the button and the report each guard against a repeat.
    for (stage::Node* node :
         {static_cast<stage::Node*>(transcriptBar), static_cast<stage::Node*>(transcriptTitle),
          static_cast<stage::Node*>(transcriptText), static_cast<stage::Node*>(analysisBar),
          static_cast<stage::Node*>(analysisTitle), static_cast<stage::Node*>(analysisText)})
        if (node) node->setVisible(true);
    addStudyButton();
    reportMarked();
}

// Right of the "听力原文" bar, at its height, where the block leaves the row empty; made only when
// the answer is shown, after everything else, so nothing of the page before it moves or changes.
void PageShell::addStudyButton() {
    // Needs the placed transcript bar, whose parent and height it borrows, and the audio name from
    // addPlayer.
    if (studyButton || !transcriptBar || audioName_.empty()) return;
    stage::Node* inner = transcriptBar->getParent();
    if (!inner) return;
    // Kept in the member because openStudyPanel hands the same cues to the panel on each click.
    studyCues = CueLoader::getCuesByAudio(audioName_);
    if (studyCues.empty()) return;
    // Starts 20 points past a bar ending at 250: the centre is 250 + 20 + 90 = 360, so the button
    // spans 270 to 450.
    float x = 250 + 20 + kStudyButtonW / 2, y = transcriptBar->getPositionY();
    // Four points larger than the button each way, so a 2-point accent border shows around it from
    // behind.
    if (stage::Sprite* rim = makeRect(kStudyButtonW + 4, 64, kAccent)) {
        rim->setPosition(x, y);
        inner->addChild(rim, 7);
    }
    studyButton = makeRowButton(kStudyButtonW, 60);
    if (!studyButton) return;
    studyButton->setPosition(x, y);
    studyButton->addClickEventListener([this](stage::Ref*) { openStudyPanel(); });
    inner->addChild(studyButton, 8);
    if (stage::Label* label = stage::Label::createWithSystemFont("逐句精听", screen::kSansFont, 30)) {
        label->setTextColor(stage::Color4B(kAccent.r, kAccent.g, kAccent.b, 255));
        label->setPosition(x, y);
        inner->addChild(label, 9);
    }
}

void PageShell::openStudyPanel() {
    if (studyCues.empty()) return;
    // The panel is given the page's parent, not the page itself. The stored audio name has no
    // extension, so it is added here, and the length is 0 without a player.
    IntensivePanel::open(getParent(), audioPlayer, audioName_ + ".mp3", studyCues,
                         audioPlayer ? audioPlayer->getTotalSeconds() : 0);
}

void PageShell::count(const std::vector<bool>& rights) {
    // The book keeps every item answered wrong, in practice and in tests; an item opened from the
    // book leaves it once all of its questions (or blanks) are right.
    MarkingEvent event(*kind_, item_, isTest, fromBook);
    for (bool right : rights) event.mark(right);
    event.commit();
    // Totals accumulate, so a page may call count several times before the answer is revealed.
    marked_ += event.marked();
    markedRight_ += event.right();
}

// The pages count every question before they show the answer, so the tally is complete here.
void PageShell::setItem(int paper, int number) {
    item_ = Item{paper, kind_->letter, number};
    addPlayer(sectionKinds::audioName(*kind_, paper, number));
}

void PageShell::reportMarked() {
    // With nothing marked the flag stays unset, so a later reveal can still report.
    if (reported_ || marked_ == 0) return;
    // Set before the callback runs, so a callback that leads back here cannot report twice.
    reported_ = true;
    if (onMarked) {
        // Calls a copy, so the function object stays alive even if the callback replaces onMarked
        // or destroys the page; no member is touched afterwards.
        auto told = onMarked;
        told(marked_, markedRight_);
    }
}

void PageShell::logTouch(stage::Ref* sender, Widget::TouchEventType type) const {
    auto* node = dynamic_cast<stage::Node*>(sender);
    // A null sender, or one that is not a node, is logged with tag -1.
    int tag = node ? node->getTag() : -1;
    switch (type) {
        case Widget::TouchEventType::BEGAN:
            stage::log("%d  Touch Began", tag);
            break;
        case Widget::TouchEventType::MOVED:
            stage::log("%d  Touch Move", tag);
            break;
        case Widget::TouchEventType::ENDED:
            stage::log("%d  Touch Ended", tag);
            break;
        case Widget::TouchEventType::CANCELED:
            stage::log("%d  Touch Cancelled", tag);
            break;
    }
}
