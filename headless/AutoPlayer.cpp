/*
 * Plays the game by reading the running scene's nodes and tapping on them through the host. play
 * repeats step until enough levels are done or a frame limit is passed; step works out which
 * screen is showing, hands its layer to the handler for that screen and advances one frame.
 * Handlers do not wait: when a button is missing or still moving they return, and the next step
 * looks again. What is remembered about a level, such as the exercise last answered, is reset when
 * the play screen is entered.
 */
#include "headless/AutoPlayer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/scene/BitmapFontLabel.h"
#include "engine/scene/ImageMenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/LevelCatalogue.h"
#include "game/RekenApp.h"
#include "game/RekenKeyLayer.h"
#include "game/RekenTafelLayer.h"
#include "game/Status.h"
#include "host/ScriptHost.h"

using engine::Node;

namespace {

constexpr int TAG_PROGRESS = RekenTafelLayer::TAG_PROGRESS;
constexpr int TAG_QUESTION = RekenTafelLayer::TAG_QUESTION;
constexpr int TAG_FIRST_CHOICE = RekenTafelLayer::TAG_FIRST_CHOICE;
constexpr int TAG_FIRST_KEY = RekenKeyLayer::TAG_FIRST_KEY;
constexpr int TAG_OK_KEY = RekenKeyLayer::TAG_FIRST_KEY + RekenKeyLayer::KEY_OK;
// stepLevelSelection compares a tile's x with this to tell whether its page is the one on screen.
constexpr float SCREEN_WIDTH = 320;
constexpr int FRAMES_PER_SECOND = 60;
constexpr int MAX_SECONDS_PER_LEVEL = 600;

// Depth-first search of the subtree for the first node the predicate accepts.
template <class Predicate> Node* findNode(Node* root, Predicate accept) {
    if (root == nullptr) {
        return nullptr;
    }
    if (accept(root)) {
        return root;
    }
    for (Node* child : root->getChildren()) {
        if (Node* found = findNode(child, accept)) {
            return found;
        }
    }
    return nullptr;
}

bool hasType(const Node* node, const char* type) {
    return std::strcmp(node->getTypeName(), type) == 0;
}

// A node and all its ancestors stand still.
bool isSettled(const Node* node) {
    // Ancestors count because a moving parent carries the node along, and a tap aimed at its
    // present place could miss. Actions on a bitmap font label are ignored.
    for (const Node* n = node; n != nullptr; n = n->getParent()) {
        if (n->getNumberOfRunningActions() > 0 && !hasType(n, "BitmapFontLabel")) {
            return false;
        }
    }
    return true;
}

std::string labelText(const Node* node) {
    // The cast turns a null node or a node of another type into null, so callers can pass the
    // result of getChildByTag unchecked and get an empty text.
    const auto* label = dynamic_cast<const engine::BitmapFontLabel*>(node);
    return label != nullptr ? label->getString() : std::string();
}

Node* menuItemWithImage(Node* root, const char* image) {
    return findNode(root, [image](Node* n) {
        const auto* item = dynamic_cast<const engine::ImageMenuItem*>(n);
        return item != nullptr && item->getNormalImageName() == image;
    });
}

Node* spriteWithImage(Node* root, const char* image) {
    return findNode(root, [image](Node* n) {
        const auto* sprite = dynamic_cast<const engine::Sprite*>(n);
        // The cast also accepts classes derived from Sprite; the type name narrows the match to
        // nodes that report themselves as plain sprites.
        return sprite != nullptr && hasType(n, "Sprite") && sprite->getImageName() == image;
    });
}

// "7 x 3 = ?" and the other three forms.
bool solve(const std::string& question, int& answer) {
    int a = 0, b = 0;
    char sign = 0;
    // The count of 3 covers the two numbers and the sign; the text after the second number does
    // not affect it. "7 x 3 = ?" gives 7, 'x' and 3, hence 21.
    if (std::sscanf(question.c_str(), "%d %c %d = ?", &a, &sign, &b) != 3) {
        return false;
    }
    switch (sign) {
    case '+':
        answer = a + b;
        return true;
    case '-':
        answer = a - b;
        return true;
    case 'x':
        answer = a * b;
        return true;
    case ':':
        // The comma expression stores the quotient and then yields true, so "12 : 4 = ?" gives 3.
        // With b at 0 the division is skipped and the question counts as unsolved.
        return b != 0 && (answer = a / b, true);
    default:
        return false;
    }
}

} // namespace

// The host is kept by reference and must outlive the player.
AutoPlayer::AutoPlayer(ScriptHost& playerHost, double answerDelaySeconds, double mistakeProbability)
    : host(playerHost), answerDelay(answerDelaySeconds), mistakes(mistakeProbability) {}

AutoPlayer::Screen AutoPlayer::currentScreen(Node*& layer) const {
    const engine::SceneManager& manager = engine::SceneManager::getInstance();
    engine::Scene* scene = manager.getRunningScene();
    layer = nullptr;
    // During a transition, or with a scene waiting to take over, the answer is Unknown and layer
    // stays null, so step taps nothing and just lets a frame pass.
    if (scene == nullptr || scene->isTransition() || manager.getPendingScene() != nullptr) {
        return Screen::Unknown;
    }
    for (Node* child : scene->getChildren()) {
        if (hasType(child, "RekenIntro")) {
            layer = child;
            return Screen::Title;
        }
        if (hasType(child, "RekenSelectLevel")) {
            layer = child;
            return Screen::LevelSelection;
        }
        if (hasType(child, "RekenTafelLayer")) {
            layer = child;
            return Screen::Play;
        }
        if (hasType(child, "RekenResult")) {
            layer = child;
            return Screen::Results;
        }
    }
    return Screen::Unknown;
}

void AutoPlayer::tapNode(const Node* node) {
    const engine::Size size = node->getContentSize();
    // The box goes through the world transform, so the offsets and scales of parents are included.
    // An unscaled node of 40 by 20 with its corner at (100, 50) is tapped at (120, 60).
    const engine::Rect box =
        node->getNodeToWorldTransform().applyToRect({0, 0, size.width, size.height});
    host.tap({box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2});
}

void AutoPlayer::moment(const char* name) {
    if (onMoment) {
        onMoment(name);
    }
}

bool AutoPlayer::decideMistake() {
    // The draw lies between 0 and 1, so a probability of 0 never gives a mistake. The generator
    // has a fixed seed, which makes runs of the same build repeatable.
    return std::uniform_real_distribution<double>(0, 1)(dice) < mistakes;
}

void AutoPlayer::stepTitle(Node* layer) {
    Node* start = menuItemWithImage(layer, "startselectlevel.png");
    if (start != nullptr && isSettled(start)) {
        moment("title");
        tapNode(start);
    }
}

void AutoPlayer::stepLevelSelection(Node* layer) {
    Status* status = RekenApp::currentStatus();
    if (status == nullptr) {
        return;
    }
    // The highest unlocked level is the one chosen, found by the number on its tile.
    const std::string wanted = std::to_string(status->getUnlockLevel());
    Node* tile = findNode(layer, [&](Node* n) {
        // The type test comes first because the result of the cast after it is used without a null
        // check.
        if (!hasType(n, "Sprite") ||
            dynamic_cast<engine::Sprite*>(n)->getImageName() != "levelschild.png") {
            return false;
        }
        return std::any_of(n->getChildren().begin(), n->getChildren().end(), [&](Node* c) {
            return hasType(c, "BitmapFontLabel") && labelText(c) == wanted;
        });
    });
    if (tile == nullptr) {
        return;
    }
    if (!isSettled(tile)) {
        return;
    }
    // A tile at x 480 is on a later page and asks for the next-page arrow; one at -160 asks for
    // the previous-page arrow. The arrow only turns the page: the tile itself is tapped in a later
    // step, once it stands still between 0 and 320.
    const float x = tile->getPosition().x;
    if (x > 0 && x < SCREEN_WIDTH) {
        moment("level-selection");
        tapNode(tile);
        return;
    }
    Node* arrow =
        spriteWithImage(layer, x >= SCREEN_WIDTH ? "volgendepagina.png" : "vorigepagina.png");
    if (arrow != nullptr && isSettled(arrow)) {
        tapNode(arrow);
    }
}

void AutoPlayer::answerExercise(Node* layer, const std::string& question) {
    int answer = 0;
    if (!solve(question, answer)) {
        return;
    }
    // Drawn once per attempt, before it is known whether anything can be tapped. An attempt that
    // ends without a tap still uses up a draw, so moving this line changes the mistakes of later
    // exercises.
    const bool mistake = decideMistake();
    Node* keypad = nullptr;
    // The keypad is not a child of the play layer but stands beside it under the same parent.
    for (Node* sibling : layer->getParent()->getChildren()) {
        if (hasType(sibling, "RekenKeyLayer")) {
            keypad = sibling;
        }
    }
    Node* firstChoice = layer->getChildByTag(TAG_FIRST_CHOICE);
    const bool choiceMode = firstChoice != nullptr && firstChoice->isVisible();
    if (choiceMode) {
        if (!exerciseShown) {
            exerciseShown = true;
            moment("play-buttons");
        }
        std::vector<Node*> choices;
        for (int i = 0; i < 3; ++i) {
            choices.push_back(layer->getChildByTag(TAG_FIRST_CHOICE + i));
        }
        for (Node* choice : choices) {
            const bool right = choice != nullptr && labelText(choice) == std::to_string(answer);
            // Without a mistake the choice with the right text is tapped, with a mistake the first
            // one with another text. For answer 21 and choices 18, 21 and 24 that is 21 or 18.
            if (choice != nullptr && right != mistake) {
                mistakeThisLevel = mistakeThisLevel || mistake;
                tapNode(choice);
                return;
            }
        }
        return;
    }
    // The keypad is used only when it rests at height 0. Until then nothing is typed, and stepPlay
    // tries again in the next step.
    if (keypad == nullptr || !isSettled(keypad) || keypad->getPosition().y != 0) {
        return;
    }
    if (!exerciseShown) {
        exerciseShown = true;
        moment("play-keypad");
    }
    const int typed = mistake ? answer + 1 : answer;
    mistakeThisLevel = mistakeThisLevel || mistake;
    for (char digit : std::to_string(typed)) {
        // The digit itself is the offset of the key's tag: '7' - '0' is 7.
        if (Node* key = keypad->getChildByTag(TAG_FIRST_KEY + (digit - '0'))) {
            tapNode(key);
            // Gives the game a tick between key taps. These frames come on top of the one in step
            // and do not count towards the limit in play.
            host.advanceFrames(1);
        }
    }
    if (Node* ok = keypad->getChildByTag(TAG_OK_KEY)) {
        tapNode(ok);
    }
}

void AutoPlayer::stepPlay(Node* layer) {
    if (Node* proceed = menuItemWithImage(layer, "score.png")) {
        // The button can stay on screen for several steps after the tap; the flag keeps the level
        // from being counted twice.
        if (!continuePressed && isSettled(proceed)) {
            moment("completion");
            continuePressed = true;
            ++levelsPlayed;
            if (!mistakeThisLevel) {
                ++levelsFaultless;
            }
            tapNode(proceed);
        }
        return;
    }
    const std::string progress = labelText(layer->getChildByTag(TAG_PROGRESS));
    // The progress text identifies the exercise. While it equals the one last answered, the game
    // has not moved on and a second answer would be too early.
    if (progress.empty() || progress == answeredProgress) {
        return;
    }
    if (progress != seenProgress) {
        seenProgress = progress;
        framesOnExercise = 0;
    }
    // A delay of 0.5 seconds gives 30 frames, so 30 steps return here and the 31st answers. The
    // counter restarts only with a new progress text, so a failed attempt is repeated in the next
    // step without a new delay.
    if (framesOnExercise++ < static_cast<int>(answerDelay * FRAMES_PER_SECOND)) {
        return;
    }
    const std::string question = labelText(layer->getChildByTag(TAG_QUESTION));
    const std::string before = progress;

    answerExercise(layer, question);
    // Answered when the screen moved on (the last answer leaves the progress text as it was).
    Node* after = layer->getChildByTag(TAG_PROGRESS);
    if (after == nullptr || labelText(after) != before ||
        menuItemWithImage(layer, "score.png") != nullptr) {
        answeredProgress = before;
    }
}

void AutoPlayer::stepResults(Node* layer) {
    // The title screen's button has the same image; currentScreen is what tells the two screens
    // apart.
    Node* back = menuItemWithImage(layer, "startselectlevel.png");
    if (back != nullptr && isSettled(back)) {
        moment("results");
        tapNode(back);
    }
}

void AutoPlayer::step() {
    Node* layer = nullptr;
    const Screen screen = currentScreen(layer);
    if (screen == Screen::Play && previousScreen != Screen::Play) {
        mistakeThisLevel = false;
        continuePressed = false;
        exerciseShown = false;
        // A new level can show the same progress text as the one before it. Clearing both texts
        // makes its first exercise count as new and restarts the answer delay.
        answeredProgress.clear();
        seenProgress.clear();
    }
    // Unknown is not remembered, so a fade between two sights of the play screen does not by
    // itself reset the level's state.
    if (screen != Screen::Unknown) {
        previousScreen = screen;
    }
    switch (screen) {
    case Screen::Title:
        stepTitle(layer);
        break;
    case Screen::LevelSelection:
        stepLevelSelection(layer);
        break;
    case Screen::Play:
        stepPlay(layer);
        break;
    case Screen::Results:
        stepResults(layer);
        break;
    case Screen::Unknown:
        break;
    }
    host.advanceFrames(1);
}

bool AutoPlayer::play(int levels, std::string& error) {
    // The extra level leaves time for the screens around play. For 3 levels the limit is 4 x 600 x
    // 60 = 144000 steps.
    const long frameLimit =
        static_cast<long>(levels + 1) * MAX_SECONDS_PER_LEVEL * FRAMES_PER_SECOND;
    // levelsPlayed counts from construction, so a second call on the same player needs a higher
    // number to play on.
    for (long frame = 0; levelsPlayed < levels; ++frame) {
        if (frame > frameLimit) {
            error = "autoplay: stuck after " + std::to_string(levelsPlayed) + " levels";
            return false;
        }
        step();
    }
    // Let the last fade finish, so the results list is on screen.
    host.advanceFrames(FRAMES_PER_SECOND);
    return true;
}

std::string AutoPlayer::summary() const {
    Status* status = RekenApp::currentStatus();
    // Without a Status the line is still written, with zeros for the stored progress.
    const int unlock = status != nullptr ? status->getUnlockLevel() : 0;
    const int stars = status != nullptr ? status->getTotalStars() : 0;
    const int points = status != nullptr ? status->getTotalPoints() : 0;
    return engine::format(
        "autoplay: %d levels, %d faultless, unlock level %d, stars %d/%d, total points %d",
        levelsPlayed, levelsFaultless, unlock, stars,
        LevelCatalogue::LEVEL_COUNT * Status::kMaxStars, points);
}
