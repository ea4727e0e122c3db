package org.quorvel.tingli.jnitest;

import static org.quorvel.tingli.jnitest.ProbeChecks.expect;

/**
 * Drives the microphone's permission through the native bridge on a real JVM: a host activity that
 * holds the permission ("host"), one whose query has another signature ("bare"), none ("none").
 * Results: 1 granted, 0 asking, -1 refused.
 */
public final class RecordProbe {
    static {
        System.loadLibrary("quorvel_jni_probe");
    }

    static native int request();

    static native int state();

    static native int stateOnNativeThread();


    private static Class<?> host() throws ClassNotFoundException {
        return Class.forName("org.quorvel.tingli.HostActivity");
    }

    private static int field(String name) throws ReflectiveOperationException {
        return host().getField(name).getInt(null);
    }

    private static void answer(int value) throws ReflectiveOperationException {
        host().getField("recordAnswer").setInt(null, value);
    }

    private static void withHost() throws ReflectiveOperationException {
        expect(stateOnNativeThread() == 0, "not answered yet, from a native thread");
        expect(field("recordRequests") == 0, "looking asked the student");
        expect(request() == 0, "the first request waits for the answer");
        expect(field("recordRequests") == 1, "the first request asked " + field("recordRequests") + " times");
        answer(1);
        expect(state() == 1, "granted");
        expect(request() == 1, "granted, asked again");
        expect(field("recordRequests") == 1, "a granted permission was asked for again");
        answer(-1);
        expect(state() == -1, "refused");
        expect(request() == -1, "refused, asked again");
        expect(field("recordRequests") == 1, "a refusal was asked again without the student");
    }

    private static void withoutMethods(boolean classPresent) throws ReflectiveOperationException {
        // No permission to hold: the recording goes ahead (and the device decides).
        expect(state() == 1, "no host method: granted");
        expect(request() == 1, "no host method: request granted");
        expect(stateOnNativeThread() == 1, "no host method, native thread: granted");
        if (classPresent) expect(field("wrongCalls") == 0, "a method of another signature was called");
    }

    public static void main(String[] args) throws Exception {
        ProbeChecks.runMode("RecordProbe", args, RecordProbe::withHost, RecordProbe::withoutMethods, "record permission");
    }
}
