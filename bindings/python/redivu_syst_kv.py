"""ctypes binding for the redivu_syst_Kv driver library.

    from redivu_syst_kv import Driver
    driver = Driver("dist/linux-x86_64/libredivu_syst_Kv.so")
    driver.title, driver.detail, driver.channels("analog-in"), driver.read("analog-in", 1)

All 44 exports are declared with their result and argument types and are
reachable as ``driver.exports.NAME``; their texts come back as bytes. The
Driver methods use the standard-call family and give texts as str, decoded
from Windows-1252. Writing channel 0 of analog-out or binary-out drives the
CD tray.
"""
import ctypes
import os
import sys

ANALOG_IN = "analog-in"
ANALOG_OUT = "analog-out"
BINARY_IN = "binary-in"
BINARY_OUT = "binary-out"
KINDS = (ANALOG_IN, ANALOG_OUT, BINARY_IN, BINARY_OUT)

TEXT_ENCODING = "cp1252"
DEFAULT_MAX_CHANNELS = 16

_INT = ctypes.c_int32
_DOUBLE = ctypes.c_double
_TEXT = ctypes.c_char_p

# Operation suffix -> (result type, argument types). Each exists as std...
# (standard call) and c... (C call).
_OPERATIONS = {
    "ead": (_DOUBLE, (_INT,)),
    "ea": (_INT, (_INT,)),
    "nead": (_TEXT, (_INT,)),
    "nea": (_INT, (_INT,)),
    "sad": (_DOUBLE, (_INT, _DOUBLE)),
    "sa": (_INT, (_INT, _INT)),
    "nsad": (_TEXT, (_INT,)),
    "nsa": (_TEXT, (_INT,)),
    "eb": (_INT, (_INT,)),
    "neb": (_TEXT, (_INT,)),
    "sb": (_INT, (_INT, _INT)),
    "nsb": (_TEXT, (_INT,)),
    "detail": (_TEXT, ()),
    "titre": (_TEXT, ()),
    # The all-double forms: every number crossing the call is a double.
    "eadouble": (_DOUBLE, (_DOUBLE,)),
    "neadouble": (_TEXT, (_DOUBLE,)),
    "sadouble": (_DOUBLE, (_DOUBLE, _DOUBLE)),
    "nsadouble": (_TEXT, (_DOUBLE,)),
    "ebdouble": (_DOUBLE, (_DOUBLE,)),
    "nebdouble": (_TEXT, (_DOUBLE,)),
    "sbdouble": (_DOUBLE, (_DOUBLE, _DOUBLE)),
    "nsbdouble": (_TEXT, (_DOUBLE,)),
}
STANDARD_PREFIX = "std"
C_PREFIX = "c"

# name -> (prefix, result type, argument types), all 44.
SIGNATURES = {
    prefix + operation: (prefix, result, arguments)
    for prefix in (STANDARD_PREFIX, C_PREFIX)
    for operation, (result, arguments) in _OPERATIONS.items()
}

_NAME_EXPORTS = {ANALOG_IN: "stdnead", ANALOG_OUT: "stdnsad", BINARY_IN: "stdneb", BINARY_OUT: "stdnsb"}
_READ_EXPORTS = {ANALOG_IN: "stdead", BINARY_IN: "stdeb"}
_WRITE_EXPORTS = {ANALOG_OUT: ("stdsad", float), BINARY_OUT: ("stdsb", int)}


def uses_separate_standard_call():
    """True on 32-bit Windows, the one platform where std... and c... differ."""
    return sys.platform == "win32" and ctypes.sizeof(ctypes.c_void_p) == 4


def default_library_file_name():
    return "redivu_syst_Kv.dll" if os.name == "nt" else "libredivu_syst_Kv.so"


def decode(text):
    """A text from the library (bytes) as str; undefined bytes become U+FFFD."""
    return text.decode(TEXT_ENCODING, errors="replace")


class Exports:
    """The 44 functions, typed, as attributes."""


class Driver:
    def __init__(self, path):
        path = os.fspath(path)
        c_call = ctypes.CDLL(path)
        standard_call = ctypes.WinDLL(path) if uses_separate_standard_call() else c_call
        self.path = path
        self.exports = Exports()
        for name, (prefix, result, arguments) in SIGNATURES.items():
            function = getattr(standard_call if prefix == STANDARD_PREFIX else c_call, name)
            function.restype = result
            function.argtypes = arguments
            setattr(self.exports, name, function)

    @property
    def title(self):
        return decode(self.exports.stdtitre())

    @property
    def detail(self):
        return decode(self.exports.stddetail())

    def name(self, kind, k):
        return decode(getattr(self.exports, _NAME_EXPORTS[_checked_kind(kind)])(k))

    def channels(self, kind, max_channels=DEFAULT_MAX_CHANNELS):
        """[(channel, name)] from 0 upward until the first empty name."""
        named = []
        for k in range(max_channels):
            name = self.name(kind, k)
            if not name:
                break
            named.append((k, name))
        return named

    def read(self, kind, k):
        """An input: float for analog-in, int for binary-in."""
        if _checked_kind(kind) not in _READ_EXPORTS:
            raise ValueError(f"{kind} is not an input kind")
        return getattr(self.exports, _READ_EXPORTS[kind])(k)

    def write(self, kind, k, v):
        """Writes an output and returns what the library returned."""
        if _checked_kind(kind) not in _WRITE_EXPORTS:
            raise ValueError(f"{kind} is not an output kind")
        export, convert = _WRITE_EXPORTS[kind]
        return getattr(self.exports, export)(k, convert(v))


def _checked_kind(kind):
    if kind not in KINDS:
        raise ValueError(f"unknown channel kind {kind!r}; one of {', '.join(KINDS)}")
    return kind
