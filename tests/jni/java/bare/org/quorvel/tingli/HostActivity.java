package org.quorvel.tingli;

/**
 * A host activity without the banner methods the native side asks for: one has the right name but
 * takes an argument, the other is not static. Neither may be called.
 */
public final class HostActivity {
    public static int wrongCalls = 0;

    public static void showBannerStatic(int unused) {
        wrongCalls++;
    }

    public void hideBannerStatic() {
        wrongCalls++;
    }

    // The permission's query with a result of another type.
    public static boolean recordPermissionStatic() {
        wrongCalls++;
        return true;
    }
}
