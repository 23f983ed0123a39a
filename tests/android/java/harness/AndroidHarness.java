package harness;

import java.io.IOException;
import java.lang.reflect.Method;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.stream.Stream;

import nl.rekeneiland.app.RekenNative;

/**
 * Plays the activity's part against libreken.so in a plain JVM: loads the library, calls its
 * native methods in the order an activity with a GL surface view does, on one thread with a GL
 * context current, and checks what the game did through the bridge class, the progress file,
 * the log and the drawn pixels.
 *
 * Arguments: the library, the harness's GL library, the assets folder, a work folder. The
 * environment's REKEN_LOG names the log file the library writes. System properties give the
 * bridge class and the game-service identifiers the build configured.
 */
public final class AndroidHarness {
    // 1.5 pixels per design unit: touches have to be converted to land.
    private static final int WIDTH = 480;
    private static final int HEIGHT = 720;
    private static final float PIXELS_PER_UNIT = 1.5f;
    private static final float DESIGN_HEIGHT = 480;

    private static final float[] START_BUTTON = {240, 240};
    private static final float[] SIGN_IN_BUTTON = {190, 450};
    private static final float[] ACHIEVEMENTS_BUTTON = {240, 450};
    private static final float[] LEADERBOARDS_BUTTON = {290, 450};
    private static final float[] LEVEL_1_TILE = {60, 350};
    private static final float[] FIRST_CHOICE = {160, 240};
    private static final float[] CONTINUE_BUTTON = {160, 240};
    private static final float[] SELECT_LEVEL_BUTTON = {290, 450};

    private static final String ENTRY_LINE = "rekenNativeEntry: creating the application";
    private static final String LAUNCH_LINE = "Taal string |_nl|";
    private static final int ANSWERS_IN_A_LEVEL = 10;

    private static int failures = 0;
    private static int checks = 0;
    private static final List<String> bridgeCalls = new ArrayList<>();

    private static Method takeCalls;
    private static Path logFile;
    private static Path dataFolder;
    private static String assetsFolder;

    private AndroidHarness() {}

    public static void main(String[] args) throws Exception {
        if (args.length != 4 || System.getenv("REKEN_LOG") == null) {
            System.err.println("usage: REKEN_LOG=FILE AndroidHarness LIBRARY GL_LIBRARY ASSETS WORK");
            System.exit(2);
        }
        Path work = Paths.get(args[3]);
        emptyFolder(work);
        dataFolder = work.resolve("data");
        assetsFolder = args[2];
        logFile = Paths.get(System.getenv("REKEN_LOG"));
        takeCalls = Class.forName(property("reken.bridgeClass")).getMethod("takeCalls");

        System.load(args[1]);
        loadLibrary(args[0]);
        startOnFirstSurface();
        touchesThatDoNotTap();
        tapGameServiceButtons();
        tapStartAndLevel();
        answerLevel();
        pauseSaves();
        resumeAndPlayOn();
        newContextKeepsTheGame();

        System.out.println(checks + " checks, " + failures + " failed");
        System.exit(failures == 0 ? 0 : 1);
    }

    // --- the steps, in an activity's order ---

    private static void loadLibrary(String library) throws IOException {
        System.load(library);
        check(count(ENTRY_LINE) == 1, "loading the library calls the native entry once");
        check(count("Taal string") == 0, "the game waits for its surface to launch");
    }

    private static void startOnFirstSurface() throws IOException {
        check(HarnessGL.makeCurrent(WIDTH, HEIGHT) == null, "an offscreen GL context");
        String error = RekenNative.nativeSurfaceCreated(WIDTH, HEIGHT, null, assetsFolder,
                dataFolder.toString(), "nl");
        check(error == null, "the first surface starts the game: " + error);
        RekenNative.nativeSurfaceChanged(WIDTH, HEIGHT);
        check(count(ENTRY_LINE) == 1, "the start-up used the application the load made");
        check(count(LAUNCH_LINE) == 1, "the game launched once, in Dutch");
        check(countLines("HD") == 1, "a 720 pixel high surface takes the hd assets");
        expectCalls("the title screen is shown",
                "unlockAchievement(" + property("reken.ACHIEVEMENT_TITLE_SCREEN") + ")");
        drawFrames(180); // the start button slides in
        check(HarnessGL.litPixels() > WIDTH * HEIGHT / 2, "frames are drawn on the surface");
    }

    private static void touchesThatDoNotTap() throws Exception {
        float[] start = pixel(START_BUTTON);
        RekenNative.nativeTouchDown(4, start[0], start[1]);
        drawFrames(1);
        RekenNative.nativeTouchCancel(4, start[0], start[1]);
        RekenNative.nativeTouchUp(4, start[0], start[1]);
        drawFrames(1);
        expectCalls("a cancelled touch presses nothing");

        RekenNative.nativeTouchDown(5, start[0], start[1]);
        drawFrames(1);
        check(!RekenNative.nativeBackPressed(), "the game leaves the back key to the activity");
        RekenNative.nativeTouchUp(5, start[0], start[1]);
        drawFrames(1);
        expectCalls("back lets go of the fingers that are down");

        Thread other = new Thread(() -> RekenNative.nativeTouchDown(6, start[0], start[1]));
        other.start();
        other.join();
        RekenNative.nativeTouchUp(6, start[0], start[1]);
        drawFrames(1);
        expectCalls("a touch from another thread is refused");
        check(count("touch down called off the GL thread") == 1, "and the refusal is logged");
    }

    private static void tapGameServiceButtons() {
        tap(8, SIGN_IN_BUTTON);
        expectCalls("the sign-in button", "gameServicesSignIn()");
        tap(9, ACHIEVEMENTS_BUTTON);
        expectCalls("the achievements button", "showAchievements()");
        tap(10, LEADERBOARDS_BUTTON);
        expectCalls("the leaderboards button", "showLeaderboards()");
    }

    private static void tapStartAndLevel() throws IOException {
        tap(7, START_BUTTON);
        expectCalls("the start button signs in and opens the level selection",
                "gameServicesSignIn()",
                "unlockAchievement(" + property("reken.ACHIEVEMENT_FIRST_START") + ")");
        drawFrames(120); // the fade and the tiles coming in
        tap(0, LEVEL_1_TILE);
        expectCalls("the level 1 tile starts level 1",
                "submitScore(" + property("reken.LEADERBOARD_LEVEL") + ",1)");
        drawFrames(90); // the fade into the play scene
    }

    // Level 1 is answered by the three buttons; the harness cannot read the sums, so it always
    // takes the first answer, right or wrong. The level ends with a save that submits the total.
    private static void answerLevel() throws IOException {
        String totalPrefix = "submitScore(" + property("reken.LEADERBOARD_TOTAL_SCORE") + ",";
        int taps = 0;
        boolean completed = false;
        while (!completed && taps < ANSWERS_IN_A_LEVEL * 2) {
            tap(1, FIRST_CHOICE);
            ++taps;
            drawFrames(120);
            completed = takeCalls().stream().anyMatch(call -> call.startsWith(totalPrefix));
        }
        check(completed, "answering the ten sums completes the level (" + taps + " taps)");
        check(taps >= ANSWERS_IN_A_LEVEL, "no level completes before ten answers");
    }

    private static void pauseSaves() throws IOException {
        Path progress = dataFolder.resolve("settings.txt");
        Files.deleteIfExists(progress);
        RekenNative.nativePause();
        check(Files.exists(progress), "pausing writes the progress file");
        Map<String, Integer> saved = readProgress(progress);
        check(Integer.valueOf(1).equals(saved.get("status.aantalkeergestart")),
                "the file counts one start: " + saved);
        String totalPrefix = "submitScore(" + property("reken.LEADERBOARD_TOTAL_SCORE") + ",";
        String submitted = takeCalls().stream().filter(call -> call.startsWith(totalPrefix))
                .findFirst().orElse("none");
        check(submitted.equals(totalPrefix + saved.get("highscore0") + ")"),
                "the pause submits the total, level 1's high score in the file: " + submitted);
        int unlock = saved.getOrDefault("unlocklevel", 1); // a missing key reads as level 1
        check(unlock == 1 || unlock == 2, "level 1 unlocks at most level 2: " + unlock);
    }

    private static void resumeAndPlayOn() throws IOException {
        RekenNative.nativeResume();
        drawFrames(30);
        tap(2, CONTINUE_BUTTON);
        drawFrames(120); // to the results list
        tap(3, SELECT_LEVEL_BUTTON);
        drawFrames(120); // back to the level selection
        takeCalls();
        tap(0, LEVEL_1_TILE);
        expectCalls("after the resume the game plays on",
                "submitScore(" + property("reken.LEADERBOARD_LEVEL") + ",1)");
    }

    // A GL surface view may lose its context (after a pause, or with a new activity); the game
    // goes on in the new one without launching again, its images uploaded anew.
    private static void newContextKeepsTheGame() throws IOException {
        check(HarnessGL.makeCurrent(WIDTH, HEIGHT) == null, "a second offscreen GL context");
        check(HarnessGL.litPixels() == 0, "the new context starts empty");
        String error = RekenNative.nativeSurfaceCreated(WIDTH, HEIGHT, null, assetsFolder,
                dataFolder.toString(), "nl");
        check(error == null, "the new surface is taken: " + error);
        drawFrames(30);
        check(HarnessGL.litPixels() > WIDTH * HEIGHT / 2, "the game draws in the new context");
        check(count(ENTRY_LINE) == 1 && count(LAUNCH_LINE) == 1, "and did not start again");
        RekenNative.nativePause();
        Map<String, Integer> saved = readProgress(dataFolder.resolve("settings.txt"));
        check(Integer.valueOf(1).equals(saved.get("status.aantalkeergestart")),
                "still one start in the progress file: " + saved);
    }

    // --- helpers ---

    private static float[] pixel(float[] design) {
        return new float[] {design[0] * PIXELS_PER_UNIT,
            (DESIGN_HEIGHT - design[1]) * PIXELS_PER_UNIT};
    }

    private static void tap(int pointer, float[] design) {
        float[] at = pixel(design);
        RekenNative.nativeTouchDown(pointer, at[0], at[1]);
        drawFrames(1);
        RekenNative.nativeTouchUp(pointer, at[0], at[1]);
        drawFrames(1);
    }

    private static void drawFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            RekenNative.nativeDrawFrame();
        }
    }

    private static List<String> takeCalls() {
        try {
            return Arrays.asList((String[]) takeCalls.invoke(null));
        } catch (ReflectiveOperationException e) {
            throw new IllegalStateException("the bridge recorder cannot be read", e);
        }
    }

    private static void expectCalls(String what, String... expected) {
        List<String> calls = takeCalls();
        check(calls.equals(Arrays.asList(expected)),
                what + ": expected " + Arrays.asList(expected) + ", the bridge saw " + calls);
    }

    private static Map<String, Integer> readProgress(Path file) throws IOException {
        Map<String, Integer> values = new HashMap<>();
        for (String line : Files.readAllLines(file, StandardCharsets.UTF_8)) {
            int equals = line.indexOf('=');
            if (!line.startsWith("#") && equals > 0) {
                values.put(line.substring(0, equals), Integer.valueOf(line.substring(equals + 1)));
            }
        }
        return values;
    }

    // Lines of the log holding the text.
    private static int count(String text) throws IOException {
        return (int) logLines().stream().filter(line -> line.contains(text)).count();
    }

    // Lines of the log that are the text.
    private static int countLines(String text) throws IOException {
        return (int) logLines().stream().filter(line -> line.equals(text)).count();
    }

    private static List<String> logLines() throws IOException {
        return Files.exists(logFile) ? Files.readAllLines(logFile, StandardCharsets.UTF_8)
                                     : new ArrayList<>();
    }

    private static String property(String name) {
        String value = System.getProperty(name);
        if (value == null) {
            throw new IllegalStateException("system property " + name + " is not set");
        }
        return value;
    }

    private static void emptyFolder(Path folder) throws IOException {
        if (Files.exists(folder)) {
            try (Stream<Path> inside = Files.walk(folder)) {
                for (Path path : (Iterable<Path>) inside.sorted(Comparator.reverseOrder())::iterator) {
                    Files.delete(path);
                }
            }
        }
        Files.createDirectories(folder);
    }

    private static void check(boolean passed, String what) {
        ++checks;
        if (!passed) {
            ++failures;
            System.err.println("FAILED: " + what);
        }
    }
}
