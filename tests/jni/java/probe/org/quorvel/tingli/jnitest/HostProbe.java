package org.quorvel.tingli.jnitest;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.stream.Stream;

/**
 * Runs the Android host's native entry (SDL_main) on a desktop JVM, as SDL's Java glue would on a
 * device: start line, assets from the host activity, the back key trapped, launch with the banner,
 * then background, foreground and quit, one frame each.
 */
public final class HostProbe {
    static {
        System.loadLibrary("quorvel_jni_host_probe");
    }

    // The engine log lines written while SDL_main ran, ending with its exit code.
    static native String[] runMain(String filesDir);

    private static int failures = 0;

    private static void expect(boolean ok, String what) {
        if (!ok) {
            failures++;
            System.err.println("FAIL: " + what);
        }
    }

    private static int counter(String name) throws ReflectiveOperationException {
        return Class.forName("org.quorvel.tingli.HostActivity").getField(name).getInt(null);
    }

    private static void deleteTree(Path root) throws IOException {
        try (Stream<Path> paths = Files.walk(root)) {
            for (Path p : (Iterable<Path>) paths.sorted(Comparator.reverseOrder())::iterator) Files.delete(p);
        }
    }

    public static void main(String[] args) throws Exception {
        Path filesDir = Files.createTempDirectory("quorvel-android-files");
        List<String> log;
        try {
            log = Arrays.asList(runMain(filesDir.toString()));
            expect(Files.isDirectory(filesDir.resolve("data")), "no writable dir under the files dir");
        } finally {
            deleteTree(filesDir);
        }
        String[] inOrder = {
            "D/main: quorvel_native_start",
            "jni:showBannerStatic true",
            "probe: back key trapped",
            "probe: first frame, frame loop running",
            "probe: in the background, frame loop stopped",
            "probe: back in the foreground, frame loop running",
            "probe: SDL_main returned 0",
        };
        int at = -1;
        for (String line : inOrder) {
            int found = log.subList(at + 1, log.size()).indexOf(line);
            expect(found >= 0, "missing, or out of order: \"" + line + "\"");
            if (found >= 0) at += 1 + found;
        }
        for (String line : log)
            expect(!line.startsWith("android:") && !line.startsWith("runner:"), "host complained: " + line);
        expect(counter("prepareCalls") == 1, "prepareAssets called " + counter("prepareCalls") + " times");
        expect(counter("showCalls") == 1, "showBannerStatic called " + counter("showCalls") + " times");
        expect(counter("hideCalls") == 0, "hideBannerStatic called");
        if (failures > 0) {
            System.err.println("log:\n  " + String.join("\n  ", log));
            System.exit(1);
        }
        System.out.println("android host on the JVM: ok");
    }
}
