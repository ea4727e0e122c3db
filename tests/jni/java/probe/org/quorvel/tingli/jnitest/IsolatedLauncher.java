package org.quorvel.tingli.jnitest;

import java.io.File;
import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;

/**
 * Runs a probe the way Android loads an app: the probe and the host activity come from a class
 * loader of their own, which a native thread's FindClass (system class loader) cannot see.
 *
 * <p>Arguments: the probe class (in this package), its one argument, then the class directories to
 * load besides the probe's own.
 *
 * <p>main returns instead of exiting on success, so the JVM waits for every non-daemon thread: a
 * native thread the bridge attached and never detached would keep it from ending.
 */
public final class IsolatedLauncher {
    public static void main(String[] args) throws Exception {
        if (args.length < 2) {
            System.err.println("usage: IsolatedLauncher PROBE ARGUMENT [class dir...]");
            System.exit(2);
        }
        URL[] urls = new URL[args.length - 1];
        urls[0] = IsolatedLauncher.class.getProtectionDomain().getCodeSource().getLocation();
        for (int i = 2; i < args.length; i++) urls[i - 1] = new File(args[i]).toURI().toURL();
        ClassLoader app = new URLClassLoader(urls, ClassLoader.getPlatformClassLoader());
        Class<?> probe = app.loadClass(IsolatedLauncher.class.getPackageName() + "." + args[0]);
        Method main = probe.getMethod("main", String[].class);
        main.invoke(null, (Object) new String[] {args[1]});
    }
}
