"""Decodes audio files exactly as the app hears them, both ways it plays them, by way of ctypes:
`decode` through the installed SDL2_mixer (the page's music stream; its MP3 decoder is mpg123), with
no audio device (SDL's dummy driver), and `decode_stream` through libmpg123 opened as the engine's
own stream source opens it (the study panel's spans).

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
MPG123_ADD_FLAGS = 2
MPG123_QUIET = 0x20
MPG123_ENC_SIGNED_16 = 0xD0
MPG123_OK, MPG123_NEW_FORMAT, MPG123_DONE = 0, -11, -12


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


_mpg123 = []


def _stream_library():
    if not _mpg123:
        lib = _library(["libmpg123.so.0", "libmpg123.so"])
        lib.mpg123_new.restype = ctypes.c_void_p
        lib.mpg123_new.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_int)]
        lib.mpg123_param.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_long, ctypes.c_double]
        lib.mpg123_open.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
        lib.mpg123_getformat.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_long),
                                         ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
        lib.mpg123_format_none.argtypes = [ctypes.c_void_p]
        lib.mpg123_format.argtypes = [ctypes.c_void_p, ctypes.c_long, ctypes.c_int, ctypes.c_int]
        lib.mpg123_read.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t,
                                    ctypes.POINTER(ctypes.c_size_t)]
        lib.mpg123_plain_strerror.restype = ctypes.c_char_p
        lib.mpg123_close.argtypes = [ctypes.c_void_p]
        lib.mpg123_delete.argtypes = [ctypes.c_void_p]
        if lib.mpg123_init() != MPG123_OK:
            raise DecodeError("libmpg123 does not start")
        _mpg123.append(lib)
    return _mpg123[0]


def decode_stream(path):
    """(the samples, 16-bit, interleaved, and the rate) of the file at PATH as libmpg123 decodes it
    with its default flags (the engine adds only quiet), in the file's own rate and channels."""
    lib = _stream_library()
    error = ctypes.c_int(0)
    handle = lib.mpg123_new(None, ctypes.byref(error))
    if not handle:
        raise DecodeError("mpg123: %s" % lib.mpg123_plain_strerror(error.value).decode())
    try:
        lib.mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0)
        rate, channels, encoding = ctypes.c_long(), ctypes.c_int(), ctypes.c_int()
        if (lib.mpg123_open(handle, os.fsencode(path)) != MPG123_OK
                or lib.mpg123_getformat(handle, ctypes.byref(rate), ctypes.byref(channels),
                                        ctypes.byref(encoding)) != MPG123_OK):
            raise DecodeError("mpg123 cannot open %s" % path)
        lib.mpg123_format_none(handle)
        if lib.mpg123_format(handle, rate, channels, MPG123_ENC_SIGNED_16) != MPG123_OK:
            raise DecodeError("mpg123 cannot give 16-bit samples of %s" % path)
        out, buffer, got = bytearray(), ctypes.create_string_buffer(1 << 16), ctypes.c_size_t()
        while True:
            status = lib.mpg123_read(handle, buffer, len(buffer), ctypes.byref(got))
            out += buffer.raw[:got.value]
            if status == MPG123_DONE or (status == MPG123_OK and got.value == 0):
                break
            if status not in (MPG123_OK, MPG123_NEW_FORMAT):
                raise DecodeError("mpg123 stopped in %s: %s"
                                  % (path, lib.mpg123_plain_strerror(status).decode()))
        lib.mpg123_close(handle)
    finally:
        lib.mpg123_delete(handle)
    return array.array("h", bytes(out)), rate.value
