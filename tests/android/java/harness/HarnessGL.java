package harness;

/** The GL context a GL surface view would make, from the harness's own test library. */
final class HarnessGL {
    private HarnessGL() {}

    /** A new context current on this thread (the one before is gone): null, or why not. */
    static native String makeCurrent(int width, int height);

    /** The pixels of the surface that are not black. */
    static native int litPixels();
}
