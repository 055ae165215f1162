"""ctypes binding for the redivu_syst_Kv driver library.

    from redivu_syst_kv import Driver
    driver = Driver("dist/linux-x86_64/libredivu_syst_Kv.so")  # dist/macos/libredivu_syst_Kv.dylib on a Mac
    driver.title, driver.detail, driver.channels("analog-in"), driver.read("analog-in", 1)

All 44 exports are declared with their result and argument types and are
reachable as ``driver.exports.NAME``; their texts come back as bytes. The
Driver methods use the standard-call family and give texts as str, decoded
from Windows-1252. Writing channel 0 of analog-out or binary-out drives the
CD tray.

Nothing reaches the library changed. Channel numbers and int32 values must be
integers from -2147483648 to 2147483647: anything else raises TypeError or
ValueError (ctypes.ArgumentError through ``driver.exports``) instead of being
wrapped. A float given for an int32 value is rounded as the library rounds
doubles (to nearest, ties to even) and refused when that does not fit; an int
given for a double must convert exactly. Every way loading fails (no such
file, not a library, another architecture, missing exports) raises
LibraryLoadError, a subclass of OSError.
"""
import ctypes
import math
import operator
import os
import sys
import sysconfig

ANALOG_IN = "analog-in"
ANALOG_OUT = "analog-out"
BINARY_IN = "binary-in"
BINARY_OUT = "binary-out"
KINDS = (ANALOG_IN, ANALOG_OUT, BINARY_IN, BINARY_OUT)

INT32_MIN = -2**31
INT32_MAX = 2**31 - 1
INT32_RANGE = f"an integer from {INT32_MIN} to {INT32_MAX}"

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


class LibraryLoadError(OSError):
    """The library could not be loaded from ``path``; ``missing`` names the
    exports it lacks when it loaded but is not a complete redivu_syst_Kv."""

    def __init__(self, path, reason, missing=()):
        super().__init__(f"cannot load {path}: {reason}")
        self.path = path
        self.reason = reason
        self.missing = tuple(missing)


def as_int32(value, what="value"):
    """``value`` as an int32 exactly, or TypeError / ValueError saying why not."""
    if isinstance(value, float):
        raise TypeError(f"{what} must be {INT32_RANGE}, not the float {value!r}")
    try:
        number = operator.index(value)
    except TypeError:
        raise TypeError(f"{what} must be {INT32_RANGE}, not {type(value).__name__} {value!r}") from None
    if not INT32_MIN <= number <= INT32_MAX:
        raise ValueError(f"{what} {number} does not fit the library's int32: {INT32_RANGE}")
    return number


def round_to_int32(value, what="value"):
    """An int32 parameter from a float, as the library rounds doubles: to
    nearest, ties to even; NaN, infinities and what does not fit raise."""
    if not isinstance(value, float):
        return as_int32(value, what)
    if not math.isfinite(value):
        raise ValueError(f"{what} {value!r} has no nearest int32: give {INT32_RANGE}")
    return as_int32(round(value), f"{what} {value!r} rounded to")


def as_double(value, what="value"):
    """A double parameter: floats as they are, ints only when exact."""
    if isinstance(value, float):
        return value
    try:
        number = operator.index(value)
    except TypeError:
        raise TypeError(f"{what} must be a float or an int, not {type(value).__name__} {value!r}") from None
    try:
        converted = float(number)
    except OverflowError:
        converted = math.inf
    if converted != number:
        raise ValueError(f"{what} {number} has no exact double; give a float to have it rounded")
    return converted


class _Int32Argument(ctypes.c_int32):
    """c_int32 that refuses what does not fit instead of wrapping it."""

    @classmethod
    def from_param(cls, value):
        return ctypes.c_int32(as_int32(value))


class _DoubleArgument(ctypes.c_double):
    """c_double that refuses ints without an exact double."""

    @classmethod
    def from_param(cls, value):
        return ctypes.c_double(as_double(value))


_CHECKED_ARGUMENTS = {_INT: _Int32Argument, _DOUBLE: _DoubleArgument}
# Output kind -> (export, conversion of the value to the export's parameter).
_WRITE_EXPORTS = {ANALOG_OUT: ("stdsad", as_double), BINARY_OUT: ("stdsb", round_to_int32)}


def uses_separate_standard_call():
    """True on 32-bit Windows, the one platform where std... and c... differ."""
    return sys.platform == "win32" and ctypes.sizeof(ctypes.c_void_p) == 4


def default_library_file_name():
    if os.name == "nt":
        return "redivu_syst_Kv.dll"
    return "libredivu_syst_Kv.dylib" if sys.platform == "darwin" else "libredivu_syst_Kv.so"


# What the system's loader is asked for when no file was found: the plain name
# (a development install's link), then on Linux the versioned name, which the
# runtime package alone installs. macOS has the one universal file.
if os.name == "nt":
    SYSTEM_LIBRARY_NAMES = ("redivu_syst_Kv.dll",)
elif sys.platform == "darwin":
    SYSTEM_LIBRARY_NAMES = ("libredivu_syst_Kv.dylib",)
else:
    SYSTEM_LIBRARY_NAMES = ("libredivu_syst_Kv.so", "libredivu_syst_Kv.so.1")


# Where an installed tree keeps the library, seen from share/redivu_syst_Kv/python:
# bin/ (Windows), lib/, and on Linux the multiarch folder (lib/x86_64-linux-gnu).
_INSTALLED_LIBRARY_FOLDERS = tuple(
    os.path.join("..", "..", "..", *folder)
    for folder in (("bin",), ("lib",), ("lib", sysconfig.get_config_var("MULTIARCH") or ""))
    if all(folder)
)


def find_library(path=None):
    """The library to load: `path` when given; else the one beside this module
    (the one a platform wheel brings), else the one of the installed tree this
    module is in; else the plain file name, for the system's loader to find (an
    installed Debian package; the Driver also asks for the versioned name)."""
    if path is not None:
        return os.fspath(path)
    here = os.path.dirname(os.path.abspath(__file__))
    for folder in ("",) + _INSTALLED_LIBRARY_FOLDERS:
        candidate = os.path.normpath(os.path.join(here, folder, default_library_file_name()))
        if os.path.isfile(candidate):
            return candidate
    return default_library_file_name()


def decode(text):
    """A text from the library (bytes) as str; undefined bytes become U+FFFD."""
    return text.decode(TEXT_ENCODING, errors="replace")


class Exports:
    """The 44 functions, typed, as attributes."""


def _load(path):
    if not path:
        raise LibraryLoadError(path, "an empty path; give the path of the library file")
    try:
        c_call = ctypes.CDLL(path)
        standard_call = ctypes.WinDLL(path) if uses_separate_standard_call() else c_call
    except (OSError, ValueError) as error:  # ValueError: a path holding a NUL byte
        raise LibraryLoadError(path, str(error)) from error
    return c_call, standard_call


def _load_found(path):
    """(path, c_call, standard_call) of `path`, or of the first system name
    the loader finds when find_library fell back to the plain name."""
    if path != default_library_file_name():
        return (path,) + _load(path)
    first_error = None
    for name in SYSTEM_LIBRARY_NAMES:
        try:
            return (name,) + _load(name)
        except LibraryLoadError as error:
            first_error = first_error or error
    raise first_error


class Driver:
    def __init__(self, path=None):
        path, c_call, standard_call = _load_found(find_library(path))
        self.path = path
        self.exports = Exports()
        missing = []
        for name, (prefix, result, arguments) in SIGNATURES.items():
            try:
                function = getattr(standard_call if prefix == STANDARD_PREFIX else c_call, name)
            except AttributeError:
                missing.append(name)
                continue
            function.restype = result
            function.argtypes = tuple(_CHECKED_ARGUMENTS[argument] for argument in arguments)
            setattr(self.exports, name, function)
        if missing:
            raise LibraryLoadError(path, f"lacks {len(missing)} of the {len(SIGNATURES)} exports: "
                                   + " ".join(missing), missing)

    @property
    def title(self):
        return decode(self.exports.stdtitre())

    @property
    def detail(self):
        return decode(self.exports.stddetail())

    def name(self, kind, k):
        return decode(getattr(self.exports, _NAME_EXPORTS[_checked_kind(kind)])(as_int32(k, "channel")))

    def channels(self, kind, max_channels=DEFAULT_MAX_CHANNELS):
        """[(channel, name)] from 0 upward until the first empty name."""
        _checked_kind(kind)
        if as_int32(max_channels, "max_channels") < 0:
            raise ValueError(f"max_channels {max_channels} is negative: give 0 or more")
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
            raise ValueError(f"{kind} is not an input kind; one of {', '.join(_READ_EXPORTS)}")
        return getattr(self.exports, _READ_EXPORTS[kind])(as_int32(k, "channel"))

    def write(self, kind, k, v):
        """Writes an output and returns what the library returned."""
        if _checked_kind(kind) not in _WRITE_EXPORTS:
            raise ValueError(f"{kind} is not an output kind; one of {', '.join(_WRITE_EXPORTS)}")
        export, convert = _WRITE_EXPORTS[kind]
        return getattr(self.exports, export)(as_int32(k, "channel"), convert(v))


def _checked_kind(kind):
    if kind not in KINDS:
        raise ValueError(f"unknown channel kind {kind!r}; one of {', '.join(KINDS)}")
    return kind
