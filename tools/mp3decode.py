"""Decodes audio files exactly as the app hears them: through the installed SDL2_mixer (its MP3
decoder is mpg123), by way of ctypes, with no audio device (SDL's dummy driver).

A file's decoded samples start with the coder's delay (the encoder's look-ahead and the decoder's
own), which our MP3s carry no tag to remove; whatever the app plays or seeks, it counts from the
first decoded sample. The cue times and lengths the builder writes are taken from this decoding.
"""

import array
import ctypes
import ctypes.util
import os
import threading

AUDIO_S16LSB = 0x8010
SDL_INIT_AUDIO = 0x10


class _Chunk(ctypes.Structure):
    _fields_ = [("allocated", ctypes.c_int), ("abuf", ctypes.POINTER(ctypes.c_uint8)),
                ("alen", ctypes.c_uint32), ("volume", ctypes.c_uint8)]


class DecodeError(RuntimeError):
    pass


_lock = threading.Lock()
_opened = {}


def _library(names):
    for name in names:
        try:
            return ctypes.CDLL(name)
        except OSError:
            continue
    found = ctypes.util.find_library(names[0].split("-")[0].removeprefix("lib"))
    if found:
        return ctypes.CDLL(found)
    raise DecodeError("cannot load %s (the app's audio library; tools/setup.sh installs it)"
                      % names[0])


def _mixer(rate):
    """SDL2_mixer opened at RATE, mono, 16-bit, so that a decoded file is not converted."""
    if rate in _opened:
        return _opened[rate]
    if _opened:
        raise DecodeError("the mixer is open at %d Hz, not %d" % (next(iter(_opened)), rate))
    os.environ["SDL_AUDIODRIVER"] = "dummy"
    sdl = _library(["libSDL2-2.0.so.0", "libSDL2.so"])
    mix = _library(["libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"])
    sdl.SDL_GetError.restype = ctypes.c_char_p
    sdl.SDL_RWFromFile.restype = ctypes.c_void_p
    sdl.SDL_RWFromFile.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
    mix.Mix_LoadWAV_RW.restype = ctypes.POINTER(_Chunk)
    mix.Mix_LoadWAV_RW.argtypes = [ctypes.c_void_p, ctypes.c_int]
    mix.Mix_FreeChunk.argtypes = [ctypes.POINTER(_Chunk)]
    if sdl.SDL_Init(SDL_INIT_AUDIO) != 0 or mix.Mix_OpenAudio(rate, AUDIO_S16LSB, 1, 1024) != 0:
        raise DecodeError("cannot open the mixer: %s" % sdl.SDL_GetError().decode(errors="replace"))
    got_rate, got_format, got_channels = ctypes.c_int(), ctypes.c_uint16(), ctypes.c_int()
    mix.Mix_QuerySpec(ctypes.byref(got_rate), ctypes.byref(got_format), ctypes.byref(got_channels))
    if (got_rate.value, got_format.value, got_channels.value) != (rate, AUDIO_S16LSB, 1):
        raise DecodeError("the mixer opened as %d Hz, format %#x, %d channel(s)"
                          % (got_rate.value, got_format.value, got_channels.value))
    _opened[rate] = (sdl, mix)
    return _opened[rate]


def decode(path, rate=22050):
    """The samples (array of 16-bit ints) of the file at PATH as SDL2_mixer decodes it at RATE."""
    with _lock:
        sdl, mix = _mixer(rate)
        stream = sdl.SDL_RWFromFile(os.fsencode(path), b"rb")
        chunk = mix.Mix_LoadWAV_RW(stream, 1) if stream else None
        if not chunk:
            raise DecodeError("cannot decode %s: %s"
                              % (path, sdl.SDL_GetError().decode(errors="replace")))
        try:
            samples = array.array("h", ctypes.string_at(chunk.contents.abuf, chunk.contents.alen))
        finally:
            mix.Mix_FreeChunk(chunk)
    return samples
