package org.quorvel.tingli;

import android.Manifest;
import android.content.pm.PackageInfo;
import android.content.pm.PackageManager;
import android.content.res.AssetManager;
import android.graphics.Color;
import android.os.Build;
import android.os.Bundle;
import android.util.Log;
import android.util.TypedValue;
import android.view.Gravity;
import android.view.View;
import android.view.ViewGroup;
import android.widget.FrameLayout;
import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import org.libsdl.app.SDLActivity;

/**
 * The Android host. SDL's activity loads the native libraries and runs their SDL_main on SDL's own
 * thread, forwarding the surface, touches, keys and the lifecycle; this class adds the advertising
 * banner the native side shows and hides, and unpacks the packaged assets into plain files.
 */
public class HostActivity extends SDLActivity {
    private static final String TAG = "HostActivity";
    private static final int BANNER_HEIGHT_DP = 50;
    private static final int RECORD_REQUEST = 7101;
    // The assets' one folder of files, 跟读's recogniser model; everything else is flat.
    private static final String SPEECH_DIR = "speech";

    // The student's last answer to the microphone question in this run: refused until asked again.
    private static volatile boolean sRecordRefused = false;
    private static volatile boolean sRecordAsking = false;

    // The running activity, for the static methods the native side calls from its thread.
    private static volatile HostActivity sInstance;

    private FrameLayout bannerSlot;

    @Override
    protected String[] getLibraries() {
        // SDL2 and libmain.so share the C++ runtime, loaded first for the older dynamic linkers;
        // SDL2_image, SDL2_ttf and SDL2_mixer are linked into libmain.so; "main" must stay last.
        return new String[] {"c++_shared", "SDL2", "main"};
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        sInstance = this;
        super.onCreate(savedInstanceState);
        bannerSlot = createBannerSlot();
        addContentView(bannerSlot, new FrameLayout.LayoutParams(
                ViewGroup.LayoutParams.MATCH_PARENT, dp(BANNER_HEIGHT_DP), Gravity.BOTTOM));
    }

    @Override
    protected void onDestroy() {
        if (sInstance == this) sInstance = null;
        super.onDestroy();
    }

    /** Native side, signature "()V", any thread: shows the banner. */
    public static void showBannerStatic() {
        setBannerVisible(true);
    }

    /** Native side, signature "()V", any thread: hides the banner. */
    public static void hideBannerStatic() {
        setBannerVisible(false);
    }

    /**
     * Native side, signature "()I", any thread: whether the app may record. 1 granted, -1 refused
     * (the student said no to the last question), 0 not answered yet.
     */
    public static int recordPermissionStatic() {
        HostActivity activity = sInstance;
        if (activity == null) return -1;
        // Before Android 6 the permission came with the installation.
        if (Build.VERSION.SDK_INT < Build.VERSION_CODES.M) return 1;
        if (activity.checkSelfPermission(Manifest.permission.RECORD_AUDIO)
                == PackageManager.PERMISSION_GRANTED) {
            return 1;
        }
        return sRecordRefused ? -1 : 0;
    }

    /**
     * Native side, signature "()V", any thread: asks the student for the microphone, once at a time;
     * the answer arrives in onRequestPermissionsResult.
     */
    public static void requestRecordPermissionStatic() {
        final HostActivity activity = sInstance;
        if (activity == null || sRecordAsking || Build.VERSION.SDK_INT < Build.VERSION_CODES.M) return;
        sRecordAsking = true;
        sRecordRefused = false;
        activity.runOnUiThread(() -> activity.requestPermissions(
                new String[] {Manifest.permission.RECORD_AUDIO}, RECORD_REQUEST));
    }

    @Override
    public void onRequestPermissionsResult(int requestCode, String[] permissions, int[] grantResults) {
        if (requestCode != RECORD_REQUEST) {
            super.onRequestPermissionsResult(requestCode, permissions, grantResults);
            return;
        }
        sRecordRefused = grantResults.length == 0
                || grantResults[0] != PackageManager.PERMISSION_GRANTED;
        sRecordAsking = false;
    }

    /**
     * Native side, signature "()Ljava/lang/String;", on SDL's thread before launch: the native code
     * opens its assets as plain files (SQLite, SDL_mixer), so the APK's assets are copied into
     * files/assets once per installed version. Returns that directory, or null when the copy failed.
     */
    public static String prepareAssets() {
        HostActivity activity = sInstance;
        if (activity == null) return null;
        try {
            return activity.unpackAssets().getAbsolutePath();
        } catch (IOException | PackageManager.NameNotFoundException e) {
            Log.e(TAG, "cannot unpack the packaged assets", e);
            return null;
        }
    }

    /**
     * The banner's place: a strip along the bottom of the screen, hidden until the native side asks
     * for it. An advertising SDK's banner view (a 320 × 50 dp ad view) is added to this layout in
     * place of the placeholder; no advertising SDK is part of this project.
     */
    private FrameLayout createBannerSlot() {
        FrameLayout slot = new FrameLayout(this);
        View placeholder = new View(this);
        placeholder.setBackgroundColor(Color.rgb(64, 64, 64));
        slot.addView(placeholder, new FrameLayout.LayoutParams(ViewGroup.LayoutParams.MATCH_PARENT,
                ViewGroup.LayoutParams.MATCH_PARENT));
        slot.setVisibility(View.GONE);
        return slot;
    }

    private static void setBannerVisible(final boolean visible) {
        final HostActivity activity = sInstance;
        if (activity == null) return;
        // Views belong to the UI thread; the native side calls from SDL's thread.
        activity.runOnUiThread(() -> {
            if (activity.bannerSlot == null) return;
            activity.bannerSlot.setVisibility(visible ? View.VISIBLE : View.GONE);
        });
    }

    private int dp(int value) {
        return Math.round(TypedValue.applyDimension(TypedValue.COMPLEX_UNIT_DIP, value,
                getResources().getDisplayMetrics()));
    }

    private File unpackAssets() throws IOException, PackageManager.NameNotFoundException {
        File dir = new File(getFilesDir(), "assets");
        File stamp = new File(dir, ".installed");
        PackageInfo info = getPackageManager().getPackageInfo(getPackageName(), 0);
        String installed = info.versionName + "/" + info.lastUpdateTime;
        if (installed.equals(readText(stamp))) return dir;
        if (!dir.isDirectory() && !dir.mkdirs()) throw new IOException("cannot create " + dir);
        AssetManager assets = getAssets();
        String[] names = assets.list("");
        if (names == null) throw new IOException("no asset list");
        for (String name : names) {
            String[] inside = assets.list(name);
            // The packaged assets are flat but for the recogniser's folder; other directories at the
            // top come from the platform.
            if (inside != null && inside.length > 0) {
                if (name.equals(SPEECH_DIR)) copyTree(assets, name, new File(dir, name));
                continue;
            }
            copyAsset(assets, name, new File(dir, name));
        }
        writeText(stamp, installed);
        return dir;
    }

    private static void copyTree(AssetManager assets, String path, File target) throws IOException {
        if (!target.isDirectory() && !target.mkdirs()) throw new IOException("cannot create " + target);
        String[] names = assets.list(path);
        if (names == null) return;
        for (String name : names) {
            String child = path + "/" + name;
            String[] inside = assets.list(child);
            if (inside != null && inside.length > 0) {
                copyTree(assets, child, new File(target, name));
            } else {
                copyAsset(assets, child, new File(target, name));
            }
        }
    }

    // Through a temporary file, so that an interrupted copy never leaves a truncated asset in place.
    private static void copyAsset(AssetManager assets, String name, File target) throws IOException {
        File part = new File(target.getPath() + ".part");
        try (InputStream in = assets.open(name); OutputStream out = new FileOutputStream(part)) {
            byte[] buffer = new byte[64 * 1024];
            for (int n; (n = in.read(buffer)) > 0;) out.write(buffer, 0, n);
        }
        if (!part.renameTo(target)) throw new IOException("cannot move " + part + " to " + target);
    }

    private static String readText(File file) {
        if (!file.isFile()) return "";
        try (InputStream in = new FileInputStream(file)) {
            ByteArrayOutputStream bytes = new ByteArrayOutputStream();
            byte[] buffer = new byte[256];
            for (int n; (n = in.read(buffer)) > 0;) bytes.write(buffer, 0, n);
            return new String(bytes.toByteArray(), StandardCharsets.UTF_8);
        } catch (IOException e) {
            return "";
        }
    }

    private static void writeText(File file, String text) throws IOException {
        try (OutputStream out = new FileOutputStream(file)) {
            out.write(text.getBytes(StandardCharsets.UTF_8));
        }
    }
}
