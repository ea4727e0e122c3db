// Whether the student lets the app use the microphone. On Android the host activity holds the
// RECORD_AUDIO permission and asks for it at the first recording (through the Java bridge); the
// answer comes later, so callers ask once and then look at the state each frame. A host without the
// methods (the desktop) needs no permission.
#pragma once

class RecordPermission {
public:
    enum class State { Granted, Asking, Refused };

    // The state now, asking the student when nobody has yet.
    static State request();
    // The state now, without asking.
    static State state();
};
