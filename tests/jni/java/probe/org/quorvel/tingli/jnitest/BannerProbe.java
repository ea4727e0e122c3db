package org.quorvel.tingli.jnitest;

import static org.quorvel.tingli.jnitest.ProbeChecks.expect;

import java.util.Arrays;
import java.util.function.Supplier;

/**
 * Drives the native banner bridge on a real JVM. The class path holds the host activity stand-in
 * ("host"), a host activity lacking the banner methods ("bare"), or no host activity ("none").
 */
public final class BannerProbe {
    static {
        System.loadLibrary("quorvel_jni_probe");
    }

    // Each returns the engine log lines written during the call.
    static native String[] showBanner();

    static native String[] hideBanner();

    static native String[] showBannerOnNativeThread();


    // A Java exception left pending by the native side surfaces here, when the native call returns.
    private static void expectLog(String what, Supplier<String[]> call, String... expected) {
        String[] lines;
        try {
            lines = call.get();
        } catch (Throwable t) {
            expect(false, what + ": threw " + t);
            return;
        }
        expect(Arrays.equals(lines, expected),
                what + ": logged " + Arrays.toString(lines) + ", expected " + Arrays.toString(expected));
    }

    private static int counter(String name) throws ReflectiveOperationException {
        return Class.forName("org.quorvel.tingli.HostActivity").getField(name).getInt(null);
    }

    private static void withHost() throws ReflectiveOperationException {
        // First, so that the class can only come from what the library resolved when it was loaded.
        expectLog("showBanner on a native thread", BannerProbe::showBannerOnNativeThread,
                "jni:showBannerStatic true");
        expect(counter("showCalls") == 1,
                "native thread: showBannerStatic called " + counter("showCalls") + " times");
        expectLog("showBanner", BannerProbe::showBanner, "jni:showBannerStatic true");
        expect(counter("showCalls") == 2,
                "showBannerStatic called " + counter("showCalls") + " times, expected 2");
        expectLog("hideBanner", BannerProbe::hideBanner);
        expect(counter("hideCalls") == 1, "hideBannerStatic called " + counter("hideCalls") + " times");
        expect(counter("showCalls") == 2, "hideBanner reached showBannerStatic");
    }

    private static void withoutMethods(boolean classPresent) throws ReflectiveOperationException {
        expectLog("showBanner", BannerProbe::showBanner, "jni:showBannerStatic false");
        expectLog("hideBanner", BannerProbe::hideBanner, "jni:hideBannerStatic false");
        expectLog("showBanner on a native thread", BannerProbe::showBannerOnNativeThread,
                "jni:showBannerStatic false");
        expectLog("showBanner again", BannerProbe::showBanner, "jni:showBannerStatic false");
        if (classPresent) expect(counter("wrongCalls") == 0, "a method of another signature was called");
    }

    public static void main(String[] args) throws Exception {
        ProbeChecks.runMode("BannerProbe", args, BannerProbe::withHost, BannerProbe::withoutMethods, "jni bridge");
    }
}
