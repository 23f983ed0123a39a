/*
 * Forwards sign-in, achievement and score requests to static void Java methods of the class at
 * BRIDGE_CLASS_PATH; the arguments pick the JniHelpers overload and with it the JNI signature, so
 * a Java method must match both name and parameters.
 */
#include "bridge/NativeUtils.h"

#include "bridge/BridgeClassPath.h"
#include "bridge/JniHelpers.h"

void NativeUtils::signIn() {
    JniHelpers::jniCommonVoidCall("gameServicesSignIn", BRIDGE_CLASS_PATH);
}

void NativeUtils::unlockAchievement(const char* id) {
    JniHelpers::jniCommonVoidCall("unlockAchievement", BRIDGE_CLASS_PATH, id);
}

void NativeUtils::submitScore(const char* id, long score) {
    JniHelpers::jniCommonVoidCall("submitScore", BRIDGE_CLASS_PATH, id, score);
}

void NativeUtils::showAchievements() {
    JniHelpers::jniCommonVoidCall("showAchievements", BRIDGE_CLASS_PATH);
}

void NativeUtils::showLeaderboards() {
    JniHelpers::jniCommonVoidCall("showLeaderboards", BRIDGE_CLASS_PATH);
}

void NativeUtils::initAd() {}
