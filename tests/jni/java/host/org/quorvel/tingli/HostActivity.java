package org.quorvel.tingli;

/** Stands in for the Android host activity: the two banner methods, counting their calls. */
public final class HostActivity {
    public static int showCalls = 0;
    public static int hideCalls = 0;

    public static void showBannerStatic() {
        showCalls++;
    }

    public static void hideBannerStatic() {
        hideCalls++;
    }
}
