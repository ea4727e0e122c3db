package org.quorvel.tingli;

/**
 * Stands in for the Android host activity: the banner methods and the asset unpacking, counting their
 * calls. The assets are the build's own, named by the system property quorvel.assets.
 */
public final class HostActivity {
    public static int showCalls = 0;
    public static int hideCalls = 0;
    public static int prepareCalls = 0;
    // The microphone's permission as a probe sets it (1 granted, 0 not answered, -1 refused).
    public static int recordAnswer = 0;
    public static int recordRequests = 0;

    public static void showBannerStatic() {
        showCalls++;
    }

    public static void hideBannerStatic() {
        hideCalls++;
    }

    public static int recordPermissionStatic() {
        return recordAnswer;
    }

    public static void requestRecordPermissionStatic() {
        recordRequests++;
    }

    public static String prepareAssets() {
        prepareCalls++;
        return System.getProperty("quorvel.assets");
    }
}
