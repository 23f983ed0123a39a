package nl.rekeneiland.app;

import android.util.Log;

/**
 * The bridge class the game calls through JNI, on its GL thread, waiting for each call to
 * return. The five static methods are the game's contract: they return at once, never let an
 * exception out, and may be called again and again with the same arguments, signed in or not.
 * The app's game-service client plugs in through {@link #setGameServices}; until then the
 * calls are only logged.
 */
public final class NativeUtils {
    private static final String TAG = "rekeneiland";

    /** What the app's game-service client does; its methods should hand UI work to the UI thread. */
    public interface GameServices {
        void signIn();

        void unlockAchievement(String achievementId);

        void submitScore(String leaderboardId, long score);

        void showAchievements();

        void showLeaderboards();
    }

    private static volatile GameServices services;

    private NativeUtils() {}

    public static void setGameServices(GameServices client) {
        services = client;
    }

    public static void gameServicesSignIn() {
        GameServices client = services;
        try {
            if (client != null) {
                client.signIn();
            } else {
                Log.d(TAG, "gameServicesSignIn: no game services");
            }
        } catch (RuntimeException e) {
            Log.w(TAG, "gameServicesSignIn failed", e);
        }
    }

    public static void unlockAchievement(String achievementId) {
        GameServices client = services;
        try {
            if (client != null) {
                client.unlockAchievement(achievementId);
            } else {
                Log.d(TAG, "unlockAchievement " + achievementId + ": no game services");
            }
        } catch (RuntimeException e) {
            Log.w(TAG, "unlockAchievement failed", e);
        }
    }

    public static void submitScore(String leaderboardId, long score) {
        GameServices client = services;
        try {
            if (client != null) {
                client.submitScore(leaderboardId, score);
            } else {
                Log.d(TAG, "submitScore " + leaderboardId + " " + score + ": no game services");
            }
        } catch (RuntimeException e) {
            Log.w(TAG, "submitScore failed", e);
        }
    }

    public static void showAchievements() {
        GameServices client = services;
        try {
            if (client != null) {
                client.showAchievements();
            } else {
                Log.d(TAG, "showAchievements: no game services");
            }
        } catch (RuntimeException e) {
            Log.w(TAG, "showAchievements failed", e);
        }
    }

    public static void showLeaderboards() {
        GameServices client = services;
        try {
            if (client != null) {
                client.showLeaderboards();
            } else {
                Log.d(TAG, "showLeaderboards: no game services");
            }
        } catch (RuntimeException e) {
            Log.w(TAG, "showLeaderboards failed", e);
        }
    }
}
