package org.quorvel.tingli.jnitest;

import java.io.File;
import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;

/**
 * Runs BannerProbe the way Android loads an app: the probe and the host activity come from a class
 * loader of their own, which a native thread's FindClass (system class loader) cannot see.
 *
 * <p>Arguments: the probe's mode, then the class directories to load besides the probe's own.
 *
 * <p>main returns instead of exiting on success, so the JVM waits for every non-daemon thread: a
 * native thread the bridge attached and never detached would keep it from ending.
 */
public final class IsolatedLauncher {
    public static void main(String[] args) throws Exception {
        if (args.length == 0) {
            System.err.println("usage: IsolatedLauncher host|bare|none [class dir...]");
            System.exit(2);
        }
        URL[] urls = new URL[args.length];
        urls[0] = IsolatedLauncher.class.getProtectionDomain().getCodeSource().getLocation();
        for (int i = 1; i < args.length; i++) urls[i] = new File(args[i]).toURI().toURL();
        ClassLoader app = new URLClassLoader(urls, ClassLoader.getPlatformClassLoader());
        Method main = app.loadClass("org.quorvel.tingli.jnitest.BannerProbe").getMethod("main", String[].class);
        main.invoke(null, (Object) new String[] {args[0]});
    }
}
