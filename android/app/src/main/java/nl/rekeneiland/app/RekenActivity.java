package nl.rekeneiland.app;

import android.app.Activity;
import android.content.pm.PackageManager;
import android.os.Bundle;
import android.util.Log;
import android.widget.Toast;

import java.io.File;
import java.util.Locale;

/** The app's one screen: the game in a GL surface view. */
public final class RekenActivity extends Activity {
    private static final String TAG = "rekeneiland";
    private static final String ASSETS_PREFIX = "assets-";

    static {
        // Registers the VM and creates the game's application object (JNI_OnLoad).
        System.loadLibrary("reken");
    }

    private GameView view;

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        File assetsFolder = new File(getNoBackupFilesDir(), ASSETS_PREFIX + appVersionStamp());
        removeOtherAssetFolders(assetsFolder);
        GameRenderer renderer = new GameRenderer(getAssets(), assetsFolder.getPath(),
                getFilesDir().getPath(), Locale.getDefault().getLanguage(),
                reason -> runOnUiThread(() -> gameFailed(reason)));
        view = new GameView(this, renderer);
        setContentView(view);
    }

    @Override
    protected void onPause() {
        view.pauseGame();
        super.onPause();
    }

    @Override
    protected void onResume() {
        super.onResume();
        view.resumeGame();
    }

    @SuppressWarnings("deprecation")
    @Override
    public void onBackPressed() {
        view.backPressed(usedByGame -> {
            if (!usedByGame) {
                // Like the home button: the game and its progress stay as they are.
                runOnUiThread(() -> moveTaskToBack(true));
            }
        });
    }

    private void gameFailed(String reason) {
        Log.e(TAG, "The game cannot start: " + reason);
        Toast.makeText(this, "Rekeneiland cannot start: " + reason, Toast.LENGTH_LONG).show();
        finish();
    }

    // Changes with every install and update, so that new assets are unpacked afresh.
    private String appVersionStamp() {
        try {
            return Long.toString(
                    getPackageManager().getPackageInfo(getPackageName(), 0).lastUpdateTime);
        } catch (PackageManager.NameNotFoundException e) {
            return "0";
        }
    }

    // Assets unpacked for an earlier version of the app.
    private static void removeOtherAssetFolders(File current) {
        File[] siblings = current.getParentFile().listFiles();
        if (siblings == null) {
            return;
        }
        for (File sibling : siblings) {
            if (sibling.getName().startsWith(ASSETS_PREFIX) && !sibling.equals(current)) {
                removeTree(sibling);
            }
        }
    }

    private static void removeTree(File file) {
        File[] children = file.listFiles();
        if (children != null) {
            for (File child : children) {
                removeTree(child);
            }
        }
        if (!file.delete()) {
            Log.w(TAG, "cannot remove " + file);
        }
    }
}
