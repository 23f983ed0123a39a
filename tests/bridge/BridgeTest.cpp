/*
 * Calls the native side of the Java bridge against a running VM and compares what arrives in Java,
 * as text, with what was sent. A test makes its calls, then takes the recorded Java calls and
 * looks at the captured log lines, which are the only trace a failed call leaves. Taking the calls
 * also empties the recorder, so successive checks within one test see only what is new. The
 * registered VM and the log sink are global, and the fixture puts both back after each test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bridge/BridgeClassPath.h"
#include "bridge/Jni.h"
#include "bridge/JniHelpers.h"
#include "bridge/NativeUtils.h"
#include "engine/base/Log.h"
#include "game/GameServiceIds.h"
#include "tests/bridge/TestJvm.h"

using Calls = std::vector<std::string>;

namespace {

// Has the slash form JNI expects but names no class in the test VM, so the class lookup itself
// fails.
const char* const kMissingClassPath = "nl/rekeneiland/ontbreekt/NativeUtils";

// Starts the VM, drops whatever Java recorded before, and collects the log lines of one test.
class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestJvm::takeJavaCalls();
        previousSink = engine::setLogSink(
            [this](engine::LogLevel, const std::string& line) { logLines.push_back(line); });
    }
    // The sink's lambda holds this fixture's address and must be gone before the fixture is
    // destroyed. The VM is registered again here because one test removes it, and an early return
    // there must not affect the next test.
    void TearDown() override {
        engine::setLogSink(previousSink);
        jni::setJavaVM(TestJvm::vm());
    }

    // A failed JNI lookup leaves a Java exception pending on the thread until it is cleared, and
    // most JNI calls are not allowed while one is pending.
    bool javaExceptionPending() { return TestJvm::env()->ExceptionCheck() == JNI_TRUE; }

    std::vector<std::string> logLines;

private:
    engine::LogSink previousSink;
};

// Gives the recorder's form of a score call: submitted("b", -5) is "submitScore(b,-5)".
std::string submitted(const char* id, long score) {
    return std::string("submitScore(") + id + "," + std::to_string(score) + ")";
}

struct BridgeCall {
    const char* name;
    std::function<void()> call;
    std::string expected;
};

TEST_F(BridgeTest, EveryOperationReachesItsJavaMethodWithItsArguments) {
    // The accented row spells its letters as UTF-8 byte pairs and expects the same bytes back, so
    // the text has to survive the conversion to a Java string and back.
    const std::vector<BridgeCall> table = {
        {"signIn", [] { NativeUtils::signIn(); }, "gameServicesSignIn()"},
        {"unlockAchievement", [] { NativeUtils::unlockAchievement(ACHIEVEMENT_LEVEL_7); },
         std::string("unlockAchievement(") + ACHIEVEMENT_LEVEL_7 + ")"},
        {"unlockAchievement UTF-8",
         [] { NativeUtils::unlockAchievement("prestatie_\xC3\xA9\xC3\xA9n"); },
         "unlockAchievement(prestatie_\xC3\xA9\xC3\xA9n)"},
        {"submitScore", [] { NativeUtils::submitScore(LEADERBOARD_TOTAL_SCORE, 1234); },
         submitted(LEADERBOARD_TOTAL_SCORE, 1234)},
        {"showAchievements", [] { NativeUtils::showAchievements(); }, "showAchievements()"},
        {"showLeaderboards", [] { NativeUtils::showLeaderboards(); }, "showLeaderboards()"},
    };
    for (const BridgeCall& entry : table) {
        SCOPED_TRACE(entry.name);
        entry.call();
        // Compares the whole list, so a second call or a leftover from the previous row fails as
        // well.
        EXPECT_EQ(TestJvm::takeJavaCalls(), Calls{entry.expected});
        EXPECT_FALSE(javaExceptionPending());
    }
    EXPECT_EQ(logLines, std::vector<std::string>{});
}

TEST_F(BridgeTest, ScoresArriveAsSignExtendedJavaLongs) {
    // With a 64-bit long the last two values do not fit in 32 bits: cut to an int, UINT_MAX would
    // arrive as -1 and INT_MIN - 1 as 2147483647. The small negative values would come out as
    // large positive ones if the sign were not extended.
    const long scores[] = {-5,
                           -1,
                           0,
                           LONG_MIN,
                           LONG_MIN + 1,
                           LONG_MAX,
                           static_cast<long>(INT_MIN) - 1,
                           static_cast<long>(UINT_MAX)};
    for (long score : scores) {
        SCOPED_TRACE(score);
        NativeUtils::submitScore(LEADERBOARD_LEVEL, score);
        EXPECT_EQ(TestJvm::takeJavaCalls(), Calls{submitted(LEADERBOARD_LEVEL, score)});
    }
}

// A call that must fail, with the class path and method name that its log line has to mention.
struct FailingLookup {
    const char* name;
    std::function<void()> call;
    const char* classPath;
    const char* method;
};

TEST_F(BridgeTest, MissingClassOrMethodMakesEveryCallASilentNoOp) {
    // Three ways to fail, each through the three overloads: no argument, text, and text with a
    // long. JNI looks a method up by name and signature together, so an existing name with other
    // parameters fails like an unknown one.
    const std::vector<FailingLookup> table = {
        {"missing class, no argument",
         [] { JniHelpers::jniCommonVoidCall("gameServicesSignIn", kMissingClassPath); },
         kMissingClassPath, "gameServicesSignIn"},
        {"missing class, text",
         [] { JniHelpers::jniCommonVoidCall("unlockAchievement", kMissingClassPath, "a"); },
         kMissingClassPath, "unlockAchievement"},
        {"missing class, text and long",
         [] { JniHelpers::jniCommonVoidCall("submitScore", kMissingClassPath, "b", -5); },
         kMissingClassPath, "submitScore"},
        {"missing method, no argument",
         [] { JniHelpers::jniCommonVoidCall("showFriends", BRIDGE_CLASS_PATH); }, BRIDGE_CLASS_PATH,
         "showFriends"},
        {"missing method, text",
         [] { JniHelpers::jniCommonVoidCall("revealAchievement", BRIDGE_CLASS_PATH, "a"); },
         BRIDGE_CLASS_PATH, "revealAchievement"},
        {"missing method, text and long",
         [] { JniHelpers::jniCommonVoidCall("incrementAchievement", BRIDGE_CLASS_PATH, "a", 3); },
         BRIDGE_CLASS_PATH, "incrementAchievement"},
        // The method exists, but not with the signature of the overload.
        {"other signature, no argument",
         [] { JniHelpers::jniCommonVoidCall("submitScore", BRIDGE_CLASS_PATH); }, BRIDGE_CLASS_PATH,
         "submitScore"},
        {"other signature, text",
         [] { JniHelpers::jniCommonVoidCall("showAchievements", BRIDGE_CLASS_PATH, "a"); },
         BRIDGE_CLASS_PATH, "showAchievements"},
        {"other signature, text and long",
         [] { JniHelpers::jniCommonVoidCall("unlockAchievement", BRIDGE_CLASS_PATH, "a", 1); },
         BRIDGE_CLASS_PATH, "unlockAchievement"},
    };
    for (const FailingLookup& entry : table) {
        SCOPED_TRACE(entry.name);
        // Cleared for each row, so the count of one below belongs to this call alone.
        logLines.clear();
        entry.call();
        EXPECT_EQ(TestJvm::takeJavaCalls(), Calls{});
        // The failed lookup raised a Java exception; left pending, it would spoil the next row and
        // the closing call.
        EXPECT_FALSE(javaExceptionPending());
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_NE(logLines[0].find(entry.classPath), std::string::npos) << logLines[0];
        EXPECT_NE(logLines[0].find(entry.method), std::string::npos) << logLines[0];
    }
    // The game plays on: the next call goes through as usual.
    NativeUtils::showLeaderboards();
    EXPECT_EQ(TestJvm::takeJavaCalls(), Calls{"showLeaderboards()"});
}

TEST_F(BridgeTest, WithoutARegisteredVmEveryCallIsSkipped) {
    jni::setJavaVM(nullptr);
    NativeUtils::signIn();
    NativeUtils::unlockAchievement(ACHIEVEMENT_FIRST_START);
    NativeUtils::submitScore(LEADERBOARD_LEVEL, 4);
    NativeUtils::showAchievements();
    NativeUtils::showLeaderboards();
    // Asks for the method directly, to show that a failed lookup reports false and leaves no
    // usable pointers behind.
    jni::StaticMethodInfo info;
    EXPECT_FALSE(jni::getStaticMethodInfo(info, BRIDGE_CLASS_PATH, "showAchievements", "()V"));
    EXPECT_EQ(info.env, nullptr);
    EXPECT_EQ(info.classID, nullptr);
    EXPECT_EQ(info.methodID, nullptr);
    jni::setJavaVM(TestJvm::vm());

    EXPECT_EQ(TestJvm::takeJavaCalls(), Calls{});
    // One line for each of the five NativeUtils calls and one for the direct lookup, in call
    // order, so index 1 belongs to unlockAchievement.
    ASSERT_EQ(logLines.size(), 6u);
    EXPECT_NE(logLines[1].find("unlockAchievement"), std::string::npos) << logLines[1];
    EXPECT_NE(logLines[1].find("no Java VM registered"), std::string::npos) << logLines[1];
}

TEST_F(BridgeTest, MissingTextIsLoggedAndNeverReachesJava) {
    NativeUtils::unlockAchievement(nullptr);
    NativeUtils::submitScore(nullptr, 10);
    // Bypasses NativeUtils, so the helper itself has to cope with the null text.
    JniHelpers::jniCommonVoidCall("unlockAchievement", BRIDGE_CLASS_PATH, nullptr);
    EXPECT_EQ(TestJvm::takeJavaCalls(), Calls{});
    EXPECT_FALSE(javaExceptionPending());
    ASSERT_EQ(logLines.size(), 3u);
    EXPECT_NE(logLines[1].find("submitScore"), std::string::npos) << logLines[1];
}

TEST_F(BridgeTest, InitAdReachesNothing) {
    // Neither a Java call nor a log line may result, so this differs from a failed call, which
    // would be logged.
    NativeUtils::initAd();
    EXPECT_EQ(TestJvm::takeJavaCalls(), Calls{});
    EXPECT_EQ(logLines, std::vector<std::string>{});
}

TEST_F(BridgeTest, AThreadUnknownToTheVmIsAttachedForItsCallsAndDetachedWhenItEnds) {
    std::thread caller([] {
        NativeUtils::signIn();
        NativeUtils::submitScore(LEADERBOARD_TOTAL_SCORE, -7);
    });
    // Joining first guarantees that both calls are recorded and that the thread's exit, where it
    // detaches, is over before its state is checked.
    caller.join();
    EXPECT_EQ(TestJvm::takeJavaCalls(),
              (Calls{"gameServicesSignIn()", submitted(LEADERBOARD_TOTAL_SCORE, -7)}));
    EXPECT_FALSE(TestJvm::lastCallerAlive());

    // The main thread was attached when the VM was started; it stays attached.
    NativeUtils::showAchievements();
    EXPECT_EQ(TestJvm::takeJavaCalls(), Calls{"showAchievements()"});
    EXPECT_TRUE(TestJvm::lastCallerAlive());
    void* env = nullptr;
    // GetEnv gives JNI_EDETACHED on a thread the VM does not know, so JNI_OK proves this one is
    // still attached.
    EXPECT_EQ(TestJvm::vm()->GetEnv(&env, JNI_VERSION_1_6), JNI_OK);
}

} // namespace
