/*
 * Runs menus, image items and the focus frame against the real dispatchers, textures and draw
 * list. The fixture writes small images to a temporary folder, points Assets at it, and puts a
 * button in a menu, the menu in a layer and the layer in the running scene. Tests then send
 * touches in design coordinates, or keys by name, and check the image shown, the callbacks fired
 * and the quads drawn. Much of this state sits in singletons, so SetUp and TearDown both reset it.
 */
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/core/KeyDispatcher.h"
#include "engine/core/KeyEvent.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/core/TouchListener.h"
#include "engine/core/View.h"
#include "engine/render/DrawList.h"
#include "engine/scene/FocusFrame.h"
#include "engine/scene/ImageMenuItem.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/services/Assets.h"
#include "engine/services/Texture.h"
#include "engine/services/TextureCache.h"

using namespace engine;

namespace {

// Fills a four-channel image with one byte value. ASSERT_NE leaves only this helper: a failed
// write marks the test as failed, but the caller goes on to its next line.
void writePng(const std::filesystem::path& path, int width, int height) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height * 4), 200);
    ASSERT_NE(stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4), 0) << path;
}

// A scene with a layer holding a menu with one 40 x 20 button at (160, 240): its box spans
// x 140..180 and y 230..250. Images are written at hd size (twice the design size).
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager::getInstance().reset();
        TouchDispatcher::getInstance().reset();
        char pattern[] = "/tmp/menutest-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        std::filesystem::create_directory(folder / "hd");
        writePng(folder / "hd" / "button.png", 80, 40);
        writePng(folder / "hd" / "button_zwart.png", 80, 40);
        // At 120 x 40 pixels this is 60 x 20 in design units, wider than the 40 x 20 button, for
        // the test of a pressed image that differs in size.
        writePng(folder / "hd" / "wide_zwart.png", 120, 40);
        Assets::getInstance().setRootFolder(folder.string());
        Assets::getInstance().setSearchPaths({"hd"});
        // With factor 2 an 80 x 40 pixel image gives an item of 40 x 20 design units, the size on
        // which the hit tests below are built.
        SceneManager::getInstance().setContentScaleFactor(2);

        View* view = View::create("test");
        // A 640 x 960 frame over a 320 x 480 design makes two pixels per design unit on both axes.
        // pixel() relies on that ratio and on the height of 960.
        view->setFrameSize({640, 960});
        view->setDesignResolutionSize(320, 480, ResolutionPolicy::StretchToFill);
        SceneManager::getInstance().setView(view);

        scene = Scene::create();
        layer = Layer::create();
        scene->addChild(layer, 10);
        button = makeButton({160, 240}, fired);
        menu = Menu::createWithItems({button});
        // createWithItems gives null when one of its items is null, so this also stops a test
        // whose button could not be made.
        ASSERT_NE(menu, nullptr);
        layer->addChild(menu, 0);
        SceneManager::getInstance().runWithScene(scene);
    }
    void TearDown() override {
        TouchDispatcher::getInstance().reset();
        KeyDispatcher::getInstance().reset();
        SceneManager::getInstance().reset();
        // Image names repeat from test to test while the folder changes, so textures loaded from
        // this folder are dropped before it is deleted.
        TextureCache::getInstance().removeAllTextures();
        Assets::getInstance().setSearchPaths({});
        setLogSink(previousSink);
        std::filesystem::remove_all(folder);
    }

    // The callback keeps a reference to senders, so the vector must live as long as the item can
    // fire.
    ImageMenuItem* makeButton(Vec2 where, std::vector<Ref*>& senders) {
        ImageMenuItem* item =
            ImageMenuItem::create("button.png", "button_zwart.png",
                                  [&senders](Ref* sender) { senders.push_back(sender); });
        // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded
        // here and the null is guarded against below.
        EXPECT_NE(item, nullptr);
        if (item != nullptr) {
            item->setPosition(where);
        }
        return item;
    }

    // Design y grows upwards and pixel y downwards, hence the flip: design (160, 100) becomes
    // pixel (320, 760).
    static Vec2 pixel(Vec2 design) { return {design.x * 2, 960 - design.y * 2}; }
    static void began(Vec2 design, int id = 1) {
        TouchDispatcher::getInstance().touchBegan(id, pixel(design));
    }
    static void moved(Vec2 design, int id = 1) {
        TouchDispatcher::getInstance().touchMoved(id, pixel(design));
    }
    static void ended(Vec2 design, int id = 1) {
        TouchDispatcher::getInstance().touchEnded(id, pixel(design));
    }

    // A full-screen listener behind the menu, like a screen that takes every touch it gets.
    void addCatcherBehind() {
        TouchListener* listener = TouchListener::create();
        listener->setSwallowTouches(true);
        // Claims every touch it is offered, so the count tells how many touches got past the menu
        // in front.
        listener->onTouchBegan = [this](Touch*) {
            ++catcherTouches;
            return true;
        };
        layer->addTouchListener(listener);
    }

    std::filesystem::path folder;
    Scene* scene = nullptr;
    Layer* layer = nullptr;
    Menu* menu = nullptr;
    ImageMenuItem* button = nullptr;
    // One entry for each firing, in order. The pointers serve to tell which item was the sender.
    std::vector<Ref*> fired;
    int catcherTouches = 0;
    LogSink previousSink;
};

TEST_F(MenuTest, ItemIsAnImageSizedByItsNormalImageAndCentredOnItsPosition) {
    EXPECT_STREQ(menu->getTypeName(), "Menu");
    EXPECT_STREQ(button->getTypeName(), "ImageMenuItem");
    EXPECT_EQ(button->getContentSize(), (Size{40, 20}));
    EXPECT_EQ(button->getBoundingBox(), (Rect{140, 230, 40, 20}));
    EXPECT_EQ(menu->getAnchorPoint(), (Vec2{0, 0}));
    // The menu spans the whole design area with its anchor at the corner, so an unmoved menu's
    // item positions are also design positions.
    EXPECT_EQ(menu->getContentSize(), (Size{320, 480}));
    EXPECT_EQ(button->getNormalImageName(), "button.png");
    EXPECT_EQ(button->getPressedImageName(), "button_zwart.png");
    EXPECT_EQ(button->getShownImageName(), "button.png");

    DrawList list;
    SceneManager::getInstance().buildDrawList(list);
    ASSERT_EQ(list.quads().size(), 1u);
    // Corner 0 is the lower left and corner 3 the upper right. A single quad shows that the
    // pressed image is not drawn along with the normal one.
    EXPECT_EQ(list.quads()[0].corners[0], (Vec2{140, 230}));
    EXPECT_EQ(list.quads()[0].corners[3], (Vec2{180, 250}));
}

TEST_F(MenuTest, MissingImageOrItemMakesNothingAndSaysWhich) {
    std::vector<std::string> lines;
    previousSink =
        setLogSink([&lines](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    // Each call has one good name and one bad one, so the single line it logs must name the image
    // that is missing, whichever of the two it is.
    EXPECT_EQ(ImageMenuItem::create("button.png", "nowhere_zwart.png", nullptr), nullptr);
    EXPECT_EQ(ImageMenuItem::create("nowhere.png", "button_zwart.png", nullptr), nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("\"nowhere_zwart.png\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"nowhere.png\""), std::string::npos) << lines[1];

    lines.clear();
    // One null entry fails the whole menu, with one line logged, even though the other item is
    // good.
    EXPECT_EQ(Menu::createWithItems({button, nullptr}), nullptr);
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(MenuTest, HeldItemShowsPressedFollowsTheFingerAndFiresOnReleaseInside) {
    began({160, 240});
    EXPECT_EQ(button->getShownImageName(), "button_zwart.png");
    EXPECT_EQ(menu->getSelectedItem(), button);
    EXPECT_TRUE(fired.empty()) << "nothing fires before the release";

    // x = 200 lies 20 beyond the box's right edge at 180.
    moved({200, 240});
    EXPECT_EQ(button->getShownImageName(), "button.png") << "moving off the item lets it go";
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    // This point is 5 inside both the right edge at 180 and the top edge at 250, well away from
    // where the touch began.
    moved({175, 245});
    EXPECT_EQ(button->getShownImageName(), "button_zwart.png") << "coming back presses it again";

    DrawList list;
    SceneManager::getInstance().buildDrawList(list);
    ASSERT_EQ(list.quads().size(), 1u);
    EXPECT_EQ(list.quads()[0].texture->getName(), "button_zwart.png");

    ended({175, 245});
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0], button) << "the sender is the pressed item";
    EXPECT_EQ(button->getShownImageName(), "button.png");
    // A finished touch must not stay on the dispatcher's books.
    EXPECT_EQ(TouchDispatcher::getInstance().getTrackedTouchCount(), 0u);
}

TEST_F(MenuTest, ReleaseOutsideTheItemFiresNothing) {
    // Straight off, and after sliding over the item and away again.
    began({160, 240});
    // There is no move before this release, so the menu has to judge by the release point itself:
    // y = 300 is above the box's top at 250.
    ended({160, 300});
    began({145, 235});
    moved({160, 240});
    moved({100, 100});
    ended({100, 100});
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(button->getShownImageName(), "button.png");

    // A touch that begins beside the item does not press it by sliding onto it.
    began({100, 240});
    moved({160, 240});
    ended({160, 240});
    EXPECT_TRUE(fired.empty());
}

TEST_F(MenuTest, MovedMenuHitsItsItemsWhereTheyAreDrawn) {
    // The offsets add up: (160, 240) plus the layer's (10, 20) and the menu's (100, -100) puts the
    // button at (270, 160).
    layer->setPosition(10, 20);
    menu->setPosition(100, -100);
    ImageMenuItem* small = makeButton({40, 400}, fired);
    small->setScale(0.5f);
    menu->addChild(small);

    DrawList list;
    SceneManager::getInstance().buildDrawList(list);
    ASSERT_EQ(list.quads().size(), 2u);
    // The button was the menu's first item, so its quad comes before that of the small one.
    const DrawQuad& drawn = list.quads()[0];
    // The midpoint of two opposite corners is the centre of the drawn quad. Touching there ties
    // the hit test to what is drawn.
    const Vec2 centre = (drawn.corners[0] + drawn.corners[3]) * 0.5f;
    EXPECT_EQ(centre, (Vec2{270, 160}));

    began({160, 240}); // Where the button stood before the menu moved.
    ended({160, 240});
    EXPECT_TRUE(fired.empty());
    began(centre);
    ended(centre);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0], button);

    // The half-size item at menu (40, 400) lies at design (150, 320), 20 x 10.
    began({150 + 9, 320});
    ended({150 + 9, 320});
    began({150 + 11, 320});
    ended({150 + 11, 320});
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[1], small);
}

TEST_F(MenuTest, MenuSwallowsTouchesOnItsItemsOnlyAndANonSwallowingLayerInFrontLetsThemThrough) {
    addCatcherBehind();
    // A keypad-like layer in front that claims without swallowing.
    int frontTouches = 0;
    Layer* front = Layer::create();
    TouchListener* frontListener = TouchListener::create();
    // Claims every touch, but setSwallowTouches is not called on this listener, so the listeners
    // behind it are still asked.
    frontListener->onTouchBegan = [&frontTouches](Touch*) {
        ++frontTouches;
        return true;
    };
    front->addTouchListener(frontListener);
    // Layer order 30 against 10 puts this layer in front, so its listener is offered each touch
    // before the menu.
    scene->addChild(front, 30);

    began({160, 240});
    ended({160, 240});
    EXPECT_EQ(frontTouches, 1);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_EQ(catcherTouches, 0) << "the menu swallowed the touch on its item";

    began({40, 40});
    ended({40, 40});
    EXPECT_EQ(frontTouches, 2);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_EQ(catcherTouches, 1) << "a touch beside the items goes on to the layer";
}

TEST_F(MenuTest, HiddenOrDisabledItemsAndASecondFingerAreLeftToTheListenersBehind) {
    addCatcherBehind();
    // Each row switches off one of the three conditions, and any one of them must be enough to let
    // the touch through to the layer behind.
    struct Case {
        const char* name;
        bool itemVisible, itemEnabled, menuVisible;
    } cases[] = {
        {"hidden item", false, true, true},
        {"disabled item", true, false, true},
        {"hidden menu", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted afresh for each row, so the expected value is 1 every time.
        catcherTouches = 0;
        button->setVisible(c.itemVisible);
        button->setEnabled(c.itemEnabled);
        menu->setVisible(c.menuVisible);
        began({160, 240});
        ended({160, 240});
        EXPECT_EQ(catcherTouches, 1);
        EXPECT_TRUE(fired.empty());
    }
    // The last row leaves the menu hidden, so everything is switched on again before the
    // two-finger part.
    button->setVisible(true);
    button->setEnabled(true);
    menu->setVisible(true);

    catcherTouches = 0;
    began({160, 240}, 1);
    // The second finger is on the button as well, but the menu is busy with finger 1, so this
    // touch goes to the catcher. Lifting it fires nothing, and the release of finger 1 still does.
    began({165, 240}, 2);
    EXPECT_EQ(catcherTouches, 1) << "the menu follows one finger at a time";
    ended({165, 240}, 2);
    EXPECT_TRUE(fired.empty());
    ended({160, 240}, 1);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(MenuTest, CallbackThatRemovesTheMenuOrReplacesTheSceneIsSafe) {
    // The callback removes the menu while the menu is still handling the release that called it,
    // and then asks for a new scene as well.
    ImageMenuItem* leaver = ImageMenuItem::create("button.png", "wide_zwart.png", [this](Ref*) {
        menu->removeFromParent();
        SceneManager::getInstance().replaceScene(Scene::create());
    });
    ASSERT_NE(leaver, nullptr);
    leaver->setPosition(160, 100);
    menu->addChild(leaver);
    // Otherwise the pool's own reference would keep the menu alive, and removing it in the
    // callback would put nothing to the test.
    AutoreleasePool::getInstance().clear(); // Only the scene holds the menu now.

    began({160, 100});
    // A pressed image wider than the normal one is centred on the item.
    DrawList list;
    SceneManager::getInstance().buildDrawList(list);
    ASSERT_EQ(list.quads().size(), 2u);
    // The pressed image is 60 x 20 and centred on (160, 100), so it spans x 130..190 and y
    // 90..110.
    EXPECT_EQ(list.quads()[1].corners[0], (Vec2{130, 90}));
    EXPECT_EQ(list.quads()[1].corners[3], (Vec2{190, 110}));

    ended({160, 100});
    // The layer can still be looked at because the replacement waits for the next tick, which this
    // test never runs.
    EXPECT_EQ(layer->getChildren().size(), 0u);
    EXPECT_EQ(TouchDispatcher::getInstance().getTrackedTouchCount(), 0u);
    // Until the new scene takes over, no touch reaches the old one.
    began({160, 240});
    ended({160, 240});
    EXPECT_TRUE(fired.empty());
}

TEST_F(MenuTest, MenuTakenOutWhileHeldLetsGoAndTakesNewTouchesWhenBack) {
    began({160, 240});
    ASSERT_EQ(button->getShownImageName(), "button_zwart.png");
    // Removal drops the parent's reference, so the test holds one of its own to be able to put the
    // same menu back.
    menu->retain();
    menu->removeFromParent();
    // Leaving the scene lets go of the pressed item at once, without waiting for the touch to end.
    EXPECT_EQ(button->getShownImageName(), "button.png");
    ended({160, 240});
    EXPECT_TRUE(fired.empty());

    layer->addChild(menu);
    // Balances the retain above. It has to follow addChild, when the layer holds the menu again.
    menu->release();
    EXPECT_EQ(menu->getTouchListeners().size(), 1u)
        << "entering again does not add a second listener";
    began({160, 240});
    ended({160, 240});
    EXPECT_EQ(fired.size(), 1u);
}

// Keys press items as taps do: shown pressed while the key is down, fired when it comes up.
TEST_F(MenuTest, ABoundKeyPressesItsItemUntilItComesUpAndOnlyWhereATapCould) {
    menu->bindKey(KeyEvent::RETURN, button);
    KeyDispatcher& keys = KeyDispatcher::getInstance();
    ASSERT_TRUE(keys.keyDown(KeyEvent::RETURN));
    EXPECT_EQ(button->getShownImageName(), "button_zwart.png");
    EXPECT_TRUE(fired.empty());
    keys.keyUp(KeyEvent::RETURN);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_EQ(button->getShownImageName(), "button.png");

    EXPECT_FALSE(keys.keyDown(KeyEvent::ESCAPE)) << "an unbound key";
    // The key is pressed anew so that cancel() has something to let go of: the item returns to its
    // normal image without firing.
    ASSERT_TRUE(keys.keyDown(KeyEvent::RETURN));
    keys.cancel();
    EXPECT_EQ(button->getShownImageName(), "button.png");
    EXPECT_EQ(fired.size(), 1u) << "a cancelled key fires nothing";

    // set(true) puts the item out of reach in one particular way and set(false) undoes it, so the
    // rows do not affect each other.
    const struct {
        const char* what;
        std::function<void(bool)> set;
    } unreachable[] = {
        {"hidden item", [this](bool on) { button->setVisible(!on); }},
        {"disabled item", [this](bool on) { button->setEnabled(!on); }},
        {"hidden layer", [this](bool on) { layer->setVisible(!on); }},
        {"keys off", [this](bool on) { menu->setKeysEnabled(!on); }},
    };
    for (const auto& c : unreachable) {
        SCOPED_TRACE(c.what);
        c.set(true);
        EXPECT_FALSE(keys.keyDown(KeyEvent::RETURN));
        // The key was refused on its way down, so its release must fire nothing. The count after
        // the loop confirms that.
        keys.keyUp(KeyEvent::RETURN);
        c.set(false);
    }
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(MenuTest, FocusKeysMoveTheFrameOverTheItemsAndThePressKeyFiresTheFocusedOne) {
    std::vector<Ref*> second, third;
    ImageMenuItem* middle = makeButton({160, 200}, second);
    ImageMenuItem* hidden = makeButton({160, 180}, third);
    ImageMenuItem* last = makeButton({160, 160}, third);
    for (ImageMenuItem* item : {middle, hidden, last}) {
        menu->addChild(item);
    }
    hidden->setVisible(false); // passed over
    menu->bindFocusKeys(KeyEvent::UP, KeyEvent::DOWN);
    menu->bindPressFocusedKey(KeyEvent::RETURN);
    KeyDispatcher& keys = KeyDispatcher::getInstance();
    // A whole key press: down, then up. It returns whether the down was taken.
    auto key = [&keys](const char* name) {
        const bool taken = keys.keyDown(name);
        keys.keyUp(name);
        return taken;
    };
    EXPECT_FALSE(key(KeyEvent::RETURN)) << "nothing focused yet";
    EXPECT_EQ(FocusFrame::find(scene), nullptr) << "no frame until a key asks";

    const struct {
        const char* key;
        MenuItem* focused;
    } steps[] = {{KeyEvent::UP, button}, // the first focus key starts at the first item
                 {KeyEvent::DOWN, middle},
                 {KeyEvent::DOWN, last},
                 {KeyEvent::DOWN, last},
                 {KeyEvent::UP, middle}};
    // From "middle", DOWN skips the hidden item and lands on "last". A further DOWN stays there
    // instead of wrapping round, though the key still counts as taken. UP then skips the hidden
    // item on the way back.
    for (const auto& step : steps) {
        EXPECT_TRUE(key(step.key));
        EXPECT_EQ(menu->getFocusedItem(), step.focused) << step.key;
    }
    const FocusFrame* frame = FocusFrame::find(scene);
    ASSERT_NE(frame, nullptr);
    // The frame lies just outside the item's box (x 140..180, y 190..210), drawn above it.
    const Rect bottom = frame->getSides()[0];
    // The side starts 6 outside the box on both axes and is 40 + 2 * 6 = 52 long. Being 4 thick,
    // it covers y 184..188, which leaves a gap of 2 below the item.
    EXPECT_EQ(bottom.origin, (Vec2{140 - 6, 190 - 6}));
    EXPECT_EQ(bottom.size, (Size{40 + 12, 4}));
    DrawList list;
    SceneManager::getInstance().buildDrawList(list);
    ASSERT_EQ(list.quads().size(), 3u + 4u) << "three items on show and the frame's four sides";
    // The frame's sides are plain coloured quads without a texture, and they come last in the
    // list, so they lie on top of the items.
    EXPECT_EQ(list.quads().back().texture, nullptr);
    EXPECT_EQ(list.quads().back().color.r, FocusFrame::COLOUR.r);

    // The press key acts on the focused item, now "middle", so the release adds an entry to second
    // and not to fired.
    ASSERT_TRUE(keys.keyDown(KeyEvent::RETURN));
    EXPECT_EQ(middle->getShownImageName(), "button_zwart.png");
    keys.keyUp(KeyEvent::RETURN);
    EXPECT_EQ(second.size(), 1u);

    middle->setVisible(false);
    EXPECT_EQ(menu->getFocusedItem(), nullptr) << "no focus shows on a hidden item";
    // The frame object found earlier stays in the scene and only stops showing, so the pointer can
    // still be used.
    EXPECT_FALSE(frame->isShowing());
    middle->setVisible(true);
    menu->setKeysEnabled(false);
    EXPECT_EQ(menu->getFocusedItem(), nullptr) << "keys off take the focus away";
    // With its keys off the menu refuses the focus keys too, so the press is not taken.
    EXPECT_FALSE(key(KeyEvent::DOWN));
}

} // namespace
