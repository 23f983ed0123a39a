package nl.rekeneiland.app;

import android.annotation.SuppressLint;
import android.content.Context;
import android.opengl.GLSurfaceView;
import android.view.MotionEvent;

/**
 * The game's GL surface view. Touches, pause, resume and back are queued onto its GL thread,
 * the one thread the game runs on; positions are in pixels from the top left.
 */
@SuppressLint("ViewConstructor")
final class GameView extends GLSurfaceView {
    /** Told, on the GL thread, whether the game used the back key. */
    interface BackListener {
        void onBackHandled(boolean usedByGame);
    }

    GameView(Context context, GameRenderer renderer) {
        super(context);
        setEGLContextClientVersion(2);
        // The context the game asks for (RekenApp::initGLContextAttrs): RGBA 8888, depth 24,
        // stencil 8.
        setEGLConfigChooser(8, 8, 8, 8, 24, 8);
        setPreserveEGLContextOnPause(true);
        setRenderer(renderer);
    }

    /** Before the activity pauses: the game saves, then the GL thread stops. */
    void pauseGame() {
        queueEvent(RekenNative::nativePause);
        onPause();
    }

    void resumeGame() {
        onResume();
        queueEvent(RekenNative::nativeResume);
    }

    void backPressed(BackListener listener) {
        queueEvent(() -> listener.onBackHandled(RekenNative.nativeBackPressed()));
    }

    @SuppressLint("ClickableViewAccessibility")
    @Override
    public boolean onTouchEvent(MotionEvent event) {
        switch (event.getActionMasked()) {
        case MotionEvent.ACTION_DOWN:
        case MotionEvent.ACTION_POINTER_DOWN: {
            final int index = event.getActionIndex();
            final int id = event.getPointerId(index);
            final float x = event.getX(index);
            final float y = event.getY(index);
            queueEvent(() -> RekenNative.nativeTouchDown(id, x, y));
            break;
        }
        case MotionEvent.ACTION_MOVE:
            for (int i = 0; i < event.getPointerCount(); ++i) {
                final int id = event.getPointerId(i);
                final float x = event.getX(i);
                final float y = event.getY(i);
                queueEvent(() -> RekenNative.nativeTouchMove(id, x, y));
            }
            break;
        case MotionEvent.ACTION_UP:
        case MotionEvent.ACTION_POINTER_UP: {
            final int index = event.getActionIndex();
            final int id = event.getPointerId(index);
            final float x = event.getX(index);
            final float y = event.getY(index);
            queueEvent(() -> RekenNative.nativeTouchUp(id, x, y));
            break;
        }
        case MotionEvent.ACTION_CANCEL:
            for (int i = 0; i < event.getPointerCount(); ++i) {
                final int id = event.getPointerId(i);
                final float x = event.getX(i);
                final float y = event.getY(i);
                queueEvent(() -> RekenNative.nativeTouchCancel(id, x, y));
            }
            break;
        default:
            return false;
        }
        return true;
    }
}
