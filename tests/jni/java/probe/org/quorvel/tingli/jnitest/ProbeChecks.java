package org.quorvel.tingli.jnitest;

/**
 * What the bridge probes share: failures counted as they are found, and the three kinds of host
 * activity a probe runs against ("host": the stand-in with the methods, "bare": one whose methods
 * have other signatures, "none": no host activity class at all).
 */
final class ProbeChecks {
    private static int failures = 0;

    interface WithHost {
        void run() throws ReflectiveOperationException;
    }

    interface WithoutMethods {
        void run(boolean classPresent) throws ReflectiveOperationException;
    }

    private ProbeChecks() {}

    static void expect(boolean ok, String what) {
        if (!ok) {
            failures++;
            System.err.println("FAIL: " + what);
        }
    }

    /** Runs the part for the mode in args[0]; exits 1 after a failure, 2 on a bad mode. */
    static void runMode(String probe, String[] args, WithHost withHost, WithoutMethods withoutMethods,
            String what) throws ReflectiveOperationException {
        String mode = args.length > 0 ? args[0] : "";
        switch (mode) {
            case "host":
                withHost.run();
                break;
            case "bare":
            case "none":
                withoutMethods.run(mode.equals("bare"));
                break;
            default:
                System.err.println("usage: " + probe + " host|bare|none");
                System.exit(2);
        }
        if (failures > 0) System.exit(1);
        System.out.println(what + ", " + mode + ": ok");
    }
}
