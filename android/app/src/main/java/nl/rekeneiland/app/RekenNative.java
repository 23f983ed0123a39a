package nl.rekeneiland.app;

/**
 * The game's native side in libreken.so, which registers the VM and creates the game's
 * application object when it is loaded. Every method is called on the GL thread of the game's
 * view: the renderer calls the surface and frame methods, and touches, pause, resume and back
 * are queued onto that thread. Sizes and positions are in pixels, from the top left.
 */
public final class RekenNative {
    private RekenNative() {}

    /**
     * The GL context is new and current. The first call starts the game; later ones set its
     * drawing up in the new context. Returns null when the game runs, else why it cannot.
     *
     * @param assetManager the app's AssetManager, whose hd/ and sd/ are unpacked into
     *     assetsFolder once
     * @param assetsFolder a folder of the app's own, named after the app's version
     * @param dataFolder where the progress file is kept
     * @param languageCode the device's language, such as "nl"
     */
    public static native String nativeSurfaceCreated(int width, int height, Object assetManager,
            String assetsFolder, String dataFolder, String languageCode);

    public static native void nativeSurfaceChanged(int width, int height);

    /** The game moves on by 1/60 s and draws. */
    public static native void nativeDrawFrame();

    public static native void nativeTouchDown(int pointerId, float x, float y);

    public static native void nativeTouchMove(int pointerId, float x, float y);

    public static native void nativeTouchUp(int pointerId, float x, float y);

    public static native void nativeTouchCancel(int pointerId, float x, float y);

    /** The activity leaves the screen: the game stops its clock and saves the progress. */
    public static native void nativePause();

    public static native void nativeResume();

    /** True when the game used the back key; otherwise the activity does what back does. */
    public static native boolean nativeBackPressed();
}
