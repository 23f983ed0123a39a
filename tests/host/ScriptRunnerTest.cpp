/*
 * Checks a small command language for driving the game, first as text and then as calls. One line
 * at a time goes through parse, which fills a command or gives the reason it cannot. Whole scripts
 * go through run with a host that writes down each call, so the order of touches, keys and frames
 * can be compared as one string. The last test covers the check made on a script's path before it
 * is read.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/ScriptHost.h"
#include "host/ScriptRunner.h"

namespace {

TEST(ScriptRunnerTest, ABadLineSaysWhy) {
    struct Case {
        const char* line;
        const char* why;
    };
    // The reasons tell apart text that is no number, a number out of range and a wrong count of
    // arguments: 1e9 is a number but too large, while nan is refused as no number at all. Runs of
    // blanks in a key's name shrink to one, also in the message.
    const Case cases[] = {
        {"jump 3 4", "unknown command jump"},
        {"tap 100", "tap needs X Y"},
        {"tap 10 ten", "'ten' is not a number"},
        {"tap 1e9 0", "'1e9' is out of range"},
        {"tap nan 0", "'nan' is not a number"},
        {"wait -3", "'-3' is not a frame count"},
        {"wait 1.5", "'1.5' is not a frame count"},
        {"wait", "wait needs FRAMES"},
        {"seconds soon", "'soon' is not a number"},
        {"seconds -1", "'-1' is not a time to wait"},
        {"drag 0 0 10 10 0", "'0' is not a frame count"},
        {"drag 0 0 10", "drag needs X1 Y1 X2 Y2 FRAMES"},
        {"dump", "dump needs FILE"},
        {"quit now", "quit takes no arguments"},
        {"key", "key needs NAME"},
        {"key F13", "unknown key 'F13'"},
        {"key return", "unknown key 'return'"},
        {"key Keypad  Eleven", "unknown key 'Keypad Eleven'"},
        {"wheel", "wheel needs DY"},
        {"wheel down", "'down' is not a number"},
        {"wheel 1e6", "'1e6' is out of range"},
        {"wheel 1 2", "wheel needs DY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ScriptRunner::Command command;
        std::string why;
        EXPECT_FALSE(ScriptRunner::parse(c.line, command, why));
        EXPECT_EQ(why, c.why);
    }
}

TEST(ScriptRunnerTest, GoodLinesParse) {
    ScriptRunner::Command command;
    std::string why;
    ASSERT_TRUE(ScriptRunner::parse("  drag 1 2.5 -3 4 5   # a comment", command, why)) << why;
    EXPECT_EQ(command.name, "drag");
    EXPECT_EQ(command.numbers, (std::vector<double>{1, 2.5, -3, 4, 5}));
    ASSERT_TRUE(ScriptRunner::parse("dump /tmp/x.json", command, why));
    EXPECT_EQ(command.path, "/tmp/x.json");
    ASSERT_TRUE(ScriptRunner::parse("key Keypad   Enter # two words", command, why)) << why;
    EXPECT_EQ(command.keyName, "Keypad Enter");
    ASSERT_TRUE(ScriptRunner::parse("# only a comment", command, why));
    // The same command object has just held a key command, so an empty name shows that parse
    // clears what an earlier line left behind. An empty name is how a line with nothing to do is
    // told from a command.
    EXPECT_TRUE(command.name.empty());
}

// Records what the runner asks of its host.
class RecordingHost : public ScriptHost {
public:
    void advanceFrames(int frames) override { log << "frames " << frames << ";"; }
    void touchDown(engine::Vec2 p) override { log << "down " << p.x << "," << p.y << ";"; }
    void touchMove(engine::Vec2 p) override { log << "move " << p.x << "," << p.y << ";"; }
    void touchUp(engine::Vec2 p) override { log << "up " << p.x << "," << p.y << ";"; }
    void keyDown(const std::string& name) override { log << "key down " << name << ";"; }
    void keyUp(const std::string& name) override { log << "key up " << name << ";"; }
    void wheel(float notches) override { log << "wheel " << notches << ";"; }
    void enterBackground() override { log << "background;"; }
    void enterForeground() override { log << "foreground;"; }
    // Fails each time, so that a script with a dump in it stops there. It is const and so cannot
    // write to log; the failed dump leaves no trace in the string compared.
    bool writeDump(const std::string& path, std::string& error) const override {
        error = "cannot write " + path;
        return false;
    }
    std::ostringstream log;
};

TEST(ScriptRunnerTest, CommandsReachTheHostAndAFailureStopsTheRun) {
    RecordingHost host;
    ScriptRunner runner(host, {});
    std::istringstream script("wait 2\nseconds 0.5\ntap 1 2\ndrag 0 0 10 20 2\nkey 7\n"
                              "wheel -1.5\nbackground\nforeground\ndump /nowhere/x\nwait 99\n");
    EXPECT_EQ(runner.run(script, "test", false), 1);
    // Half a second becomes 30 frames, so a second is 60. A tap or key is held for one frame
    // between down and up. The drag takes 2 frames and moves after each, halfway to 5,10 and then
    // to 10,20. The wait of 99 after the failed dump is absent.
    EXPECT_EQ(host.log.str(), "frames 2;frames 30;down 1,2;frames 1;up 1,2;down 0,0;frames 1;"
                              "move 5,10;frames 1;move 10,20;up 10,20;key down 7;frames 1;"
                              "key up 7;wheel -1.5;background;foreground;");
    EXPECT_TRUE(runner.quitRequested()) << "nothing runs after a failed command";

    std::istringstream shot("screenshot /tmp/x.png\n");
    ScriptRunner noRenderer(host, {});
    EXPECT_EQ(noRenderer.run(shot, "test", false), 1);
}

TEST(ScriptRunnerTest, AFolderOrAMissingFileIsNoScript) {
    std::string error;
    // On Linux a folder can be opened for reading and fails only when read, so it needs a check
    // and a message of its own. A single dash is accepted although no file has that name.
    EXPECT_FALSE(ScriptRunner::checkReadable(::testing::TempDir(), error));
    EXPECT_NE(error.find("it is a folder"), std::string::npos) << error;
    EXPECT_FALSE(ScriptRunner::checkReadable("/nonexistent/script.txt", error));
    EXPECT_NE(error.find("/nonexistent/script.txt"), std::string::npos) << error;
    EXPECT_TRUE(ScriptRunner::checkReadable("-", error));
}

} // namespace
