package nl.rekeneiland.app;

import android.content.res.AssetManager;
import android.opengl.GLSurfaceView;
import android.os.SystemClock;

import javax.microedition.khronos.egl.EGLConfig;
import javax.microedition.khronos.opengles.GL10;

/**
 * Runs on the view's GL thread: hands the game its surface and draws a frame whenever the view
 * asks, no more than 60 a second, since every frame moves the game on by 1/60 s.
 */
final class GameRenderer implements GLSurfaceView.Renderer {
    /** Told, on the GL thread, when the game cannot start. */
    interface FailureListener {
        void onGameFailed(String reason);
    }

    private static final long FRAME_MILLIS = 1000 / 60;

    private final AssetManager assets;
    private final String assetsFolder;
    private final String dataFolder;
    private final String languageCode;
    private final FailureListener failures;
    private boolean contextIsNew;
    private long nextFrameAt;

    GameRenderer(AssetManager assets, String assetsFolder, String dataFolder, String languageCode,
            FailureListener failures) {
        this.assets = assets;
        this.assetsFolder = assetsFolder;
        this.dataFolder = dataFolder;
        this.languageCode = languageCode;
        this.failures = failures;
    }

    @Override
    public void onSurfaceCreated(GL10 unused, EGLConfig config) {
        // The size comes with the first onSurfaceChanged, which always follows.
        contextIsNew = true;
    }

    @Override
    public void onSurfaceChanged(GL10 unused, int width, int height) {
        if (!contextIsNew) {
            RekenNative.nativeSurfaceChanged(width, height);
            return;
        }
        contextIsNew = false;
        String error = RekenNative.nativeSurfaceCreated(
                width, height, assets, assetsFolder, dataFolder, languageCode);
        if (error != null) {
            failures.onGameFailed(error);
        }
    }

    @Override
    public void onDrawFrame(GL10 unused) {
        waitForFrameTime();
        RekenNative.nativeDrawFrame();
    }

    // Screens that refresh faster than 60 times a second would otherwise speed the game up.
    private void waitForFrameTime() {
        long now = SystemClock.uptimeMillis();
        if (nextFrameAt > now) {
            SystemClock.sleep(nextFrameAt - now);
        } else if (now - nextFrameAt > FRAME_MILLIS) {
            nextFrameAt = now; // far behind (or the first frame): start over rather than rush
        }
        nextFrameAt += FRAME_MILLIS;
    }
}
