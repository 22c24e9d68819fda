"""flz7xx: the FLZ7XX evaluation board from Python, on the console's own engine.

    import flz7xx
    with flz7xx.Board() as b:          # FLZ7XX_PORT, or the only board found
        print(b.chip, b.read("led1_fl"))
        b.write("led1_fl", i_fl1=32)    # read, modify, write, read back
        snapshot = b.dump()

Every call that waits for the board releases the GIL, and Ctrl-C ends the wait at once.
"""
from __future__ import annotations

import datetime as _datetime
import json as _json
import os as _os
import time as _time
from typing import Any, Dict, Iterator, List, NamedTuple, Optional, Set, Union

from . import _core
from ._core import BoardError, ChipError, Error, NoAnswer, PortError, UnknownName

__version__: str = _core.__version__

__all__ = [
    "Board", "Register", "Snapshot", "Port", "Mismatch", "Difference", "Reading",
    "ports", "Error", "PortError", "NoAnswer", "ChipError", "BoardError", "UnknownName",
    "VerifyError", "__version__",
]

DEFAULT_SETTLE = 2.0  # seconds: the controller board resets when its port opens
MAX_PULSE_MS = 60_000


class Port(NamedTuple):
    """A board found: its port, hardware id and what the console's port dialog shows."""
    port: str
    hwid: str
    description: str


class Mismatch(NamedTuple):
    """One bit of a setting that did not read back as written."""
    register: str
    bit: int
    field: str
    wrote: int
    read: int
    text: str  # "OUTMOD bit 3 (OUTPUT_EN): wrote 1, read back 0"


class Difference(NamedTuple):
    """One field that two snapshots hold differently; a or b is None where one side lacks it."""
    register: str
    field: str
    a: Optional[int]
    b: Optional[int]
    text: str  # "OUTMOD.LED_MOD  0 -> 3"


class VerifyError(Error):
    """A setting did not stick: what was written is not what the chip reads back."""

    def __init__(self, message: str, mismatches: List[Mismatch]):
        super().__init__(message)
        self.mismatches = mismatches


def ports() -> List[Port]:
    """The boards found now, simulated boards included, as the console's port dialog lists them."""
    return [Port(*p) for p in _core.ports()]


class Register:
    """A register's byte and its fields, read from the chip or held by a snapshot.

    Fields are attributes, case-insensitive (``r.i_fl1`` or ``r.I_FL1``), and a dict (``r.fields``).
    """

    __slots__ = ("name", "byte", "fields")

    def __init__(self, name: str, byte: int, fields: Dict[str, int]):
        self.name = name
        self.byte = byte
        self.fields = dict(fields)

    def __getattr__(self, field: str) -> int:
        for name, value in self.fields.items():
            if name.lower() == field.lower():
                return value
        raise AttributeError(f"{self.name} has no field {field} (fields: {', '.join(self.fields)})")

    def __getitem__(self, field: str) -> int:
        try:
            return self.__getattr__(field)
        except AttributeError as e:
            raise KeyError(field) from e

    def __eq__(self, other: object) -> bool:
        return isinstance(other, Register) and (self.name, self.byte) == (other.name, other.byte)

    def __repr__(self) -> str:
        fields = " ".join(f"{k}={v}" for k, v in self.fields.items())
        return f"<Register {self.name} 0x{self.byte:02x} {fields}>"


def _register(raw) -> Register:
    name, byte, fields = raw
    return Register(name, byte, dict(fields))


def _mismatches(raw) -> List[Mismatch]:
    return [Mismatch(*m) for m in raw]


class Snapshot:
    """A register snapshot of one chip, in the JSON format the console and flz7xx-ctl share."""

    def __init__(self, text: str, source: str = "snapshot"):
        self._text = _core.snapshot_check(text, source)
        chip, device_id, registers = _core.snapshot_registers(self._text)
        self.chip: str = chip
        self.device_id: int = device_id
        self.registers: Dict[str, Register] = {r[0]: _register(r) for r in registers}

    @classmethod
    def load(cls, path: Union[str, "_os.PathLike[str]"]) -> "Snapshot":
        """Reads a snapshot file; ValueError, naming the file, when it is not a good one."""
        path = _os.fspath(path)
        try:
            with open(path, encoding="utf-8") as f:
                text = f.read()
        except OSError as e:
            raise ValueError(f"snapshot {path}: {e.strerror}") from e
        return cls(text, path)

    def save(self, path: Union[str, "_os.PathLike[str]"]) -> None:
        with open(_os.fspath(path), "w", encoding="utf-8") as f:
            f.write(self._text)

    def to_json(self) -> str:
        return self._text

    def as_dict(self) -> Dict[str, Any]:
        return _json.loads(self._text)

    def diff(self, other: "Snapshot", all: bool = False) -> List[Difference]:
        """The settings that differ (with all=True also readings and bits outside fields)."""
        return [Difference(*d) for d in _core.snapshot_diff(self._text, other._text, "a", "b", all)]

    def __getitem__(self, register: str) -> Register:
        for name, reg in self.registers.items():
            if name.lower() == register.lower():
                return reg
        raise KeyError(register)

    def __repr__(self) -> str:
        return f"<Snapshot {self.chip} {len(self.registers)} registers>"


class Reading(NamedTuple):
    """A watched register that changed: when, its value and, for the fault register, the faults."""
    time: _datetime.datetime
    register: Register
    faults: Optional[Set[str]]  # the set fault bits by name; None for other registers
    set: Set[str]               # faults that set since the last reading
    cleared: Set[str]           # faults that cleared since the last reading


def _env_number(name: str) -> Optional[float]:
    value = _os.environ.get(name)
    if value is None or value == "":
        return None
    try:
        number = float(value)
    except ValueError:
        raise ValueError(f"{name}={value}: not a number of milliseconds") from None
    if number < 0:
        raise ValueError(f"{name}={value}: must not be negative")
    return number


class Board:
    """One board, opened and identified when made; a context manager that closes it.

    port: a path; else FLZ7XX_PORT; else the only board found (PortError for none or several).
    settle: seconds to wait after opening; else FLZ7XX_SETTLE_MS; else 2 s.
    timeout: seconds to wait for each answer (NoAnswer after it).
    trace: a file to write every frame to, "-" for standard error.
    """

    def __init__(self, port: Optional[str] = None, settle: Optional[float] = None,
                 timeout: float = 0.5, trace: Optional[str] = None):
        if port is None:
            port = _os.environ.get("FLZ7XX_PORT") or None
        if settle is None:
            ms = _env_number("FLZ7XX_SETTLE_MS")
            settle = DEFAULT_SETTLE if ms is None else ms / 1000.0
        if settle < 0 or timeout <= 0:
            raise ValueError("settle must not be negative and timeout must be positive")
        self._session = _core.Session(port, round(settle * 1000), round(timeout * 1000), trace or "")
        self._session.open()
        self._regs: Optional[Dict[str, Dict[str, Any]]] = None

    # --- the board ---------------------------------------------------------------------------
    @property
    def chip(self) -> str:
        """The chip that answered: "FLZ710", "FLZ715" or "FLZ720"."""
        return self._session.chip

    @property
    def device_id(self) -> int:
        return self._session.device_id

    @property
    def port(self) -> str:
        return self._session.port

    def close(self) -> None:
        """Switches off the lines and PWM this board switched on and closes the port."""
        if self._session.is_open:
            self._session.close()

    def __enter__(self) -> "Board":
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    def __repr__(self) -> str:
        state = f"{self.chip} on {self.port}" if self._session.is_open else "closed"
        return f"<flz7xx.Board {state}>"

    # --- registers ---------------------------------------------------------------------------
    def read(self, register: str) -> Register:
        """Reads a register by name, case-insensitive, chip prefix optional ("led1_fl")."""
        return _register(self._session.read(register))

    def write(self, register: str, **fields: int) -> Register:
        """Sets fields by name: reads the register, changes them, writes it and reads it back.

        ValueError (nothing sent) for a value the field does not allow; VerifyError naming the
        field, what was written and what was read when a setting does not stick. Returns what
        was written.
        """
        values = []
        for name, value in fields.items():
            if isinstance(value, bool):
                value = int(value)
            if not isinstance(value, int):
                raise ValueError(f"{name}={value!r}: a field's value is a whole number")
            values.append((name, value))
        name, byte, read_back, stuck = self._session.write(register, values)
        written = Register(name, byte, self._fields_of(name, byte))
        if stuck:
            mismatches = _mismatches(stuck)
            lines = [self._field_mismatch(name, f, byte, read_back) for f in
                     dict.fromkeys(m.field for m in mismatches)]
            raise VerifyError("; ".join(lines), mismatches)
        return written

    def __getitem__(self, key: str) -> int:
        """b["led1_fl.i_fl1"]: one field's value, read from the chip."""
        register, field = self._split(key)
        return self.read(register)[field]

    def __setitem__(self, key: str, value: int) -> None:
        register, field = self._split(key)
        self.write(register, **{field: value})

    def regs(self) -> Dict[str, Dict[str, Any]]:
        """The chip's registers: command code, default, and each field's bits, default,
        allowed values (a list, the range text, and each value's text with its unit under
        "texts"), whether it is a setting,
        and its meaning."""
        if self._regs is None:
            self._regs = {r["name"]: r for r in _core.registers(self.chip)}
        return self._regs

    # --- snapshots ---------------------------------------------------------------------------
    def dump(self) -> Snapshot:
        """Every register read into a snapshot."""
        return Snapshot(self._session.dump())

    def apply(self, snapshot: Union[Snapshot, str, "_os.PathLike[str]"]) -> List[Mismatch]:
        """Writes a snapshot's settings and reads them back; the bits that did not stick."""
        if not isinstance(snapshot, Snapshot):
            snapshot = Snapshot.load(snapshot)
        return _mismatches(self._session.apply(snapshot.to_json()))

    # --- lines and output -------------------------------------------------------------------
    def line(self, name: str, on: bool) -> None:
        """Switches a control line ("strobe", "torch", "txmask") on or off."""
        self._session.line(name, bool(on))

    def pulse(self, ms: float = 20, line: str = "strobe") -> None:
        """The line on for `ms` milliseconds, then off (also when Ctrl-C ends the wait)."""
        if not 0 < ms <= MAX_PULSE_MS:
            raise ValueError(f"ms={ms}: a pulse lasts more than 0 and at most {MAX_PULSE_MS} ms")
        self._session.pulse(line, max(1, round(ms)))

    def pwm(self, line: str, hz: int, duty: int) -> None:
        """The FLZ720's PWM on "strobe" or "gpio2": 31 to 255 Hz, duty cycle 1 to 99 %."""
        self._session.pwm(line, int(hz), int(duty))

    def pwm_off(self) -> None:
        """Stops the PWM (one enable serves both lines)."""
        self._session.pwm_off()

    # --- faults ------------------------------------------------------------------------------
    def faults(self) -> Set[str]:
        """The fault register's set bits, by the names the console shows."""
        return set(self._session.faults()[1])

    def clear_faults(self) -> Set[str]:
        """As the console's "Clear Faults": a read of the fault register, which clears what is
        latched; returns what a fresh read still reports."""
        self._session.faults()
        return self.faults()

    def watch(self, interval: float = 1.0, count: Optional[int] = None) -> Iterator[Reading]:
        """Polls the fault register (and on an FLZ710 its ADC and low-battery registers) every
        `interval` seconds; yields a Reading for each register whose value changed, the first
        poll's included. Ends after `count` polls when given."""
        last: Dict[str, int] = {}
        last_faults: Dict[str, Set[str]] = {}
        poll = 0
        while count is None or poll < count:
            if poll > 0:
                _time.sleep(interval)
            for name in self._session.watched():
                reg = self.read(name)
                if last.get(name) == reg.byte:
                    continue
                last[name] = reg.byte
                now = _datetime.datetime.now().astimezone()
                faults = None
                newly: Set[str] = set()
                gone: Set[str] = set()
                if name == self._fault_register():
                    faults = set(self._session.fault_names(name, reg.byte))
                    before = last_faults.get(name, set())
                    newly, gone = faults - before, before - faults
                    last_faults[name] = faults
                yield Reading(now, reg, faults, newly, gone)
            poll += 1

    # --- helpers -----------------------------------------------------------------------------
    def _fault_register(self) -> Optional[str]:
        for name in self._session.watched():
            if self._session.fault_names(name, 0xFF):
                return name
        return None

    @staticmethod
    def _split(key: str):
        register, dot, field = key.partition(".")
        if not dot or not register or not field:
            raise KeyError(f"{key}: expected REGISTER.FIELD, as in 'led1_fl.i_fl1'")
        return register, field

    def _layout(self, register: str) -> Dict[str, Any]:
        return self.regs()[register]

    def _fields_of(self, register: str, byte: int) -> Dict[str, int]:
        fields = {}
        for f in self._layout(register)["fields"]:
            width = f["high_bit"] - f["low_bit"] + 1
            fields[f["name"]] = (byte >> f["low_bit"]) & ((1 << width) - 1)
        return fields

    def _field_mismatch(self, register: str, field: str, wrote: int, read: Optional[int]) -> str:
        a = self._fields_of(register, wrote).get(field)
        b = self._fields_of(register, read if read is not None else 0).get(field)
        return f"{register}.{field}: wrote {a}, read back {b}"
