// flz7xx._core: the board, the register tables and snapshots of the console's own C++ code for
// the flz7xx package. The Pythonic face (Board, Register, Snapshot) is in flz7xx/__init__.py.

// Python's headers first: Qt's `slots` keyword macro would rewrite a member name of theirs.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "BoardPorts.h"
#include "PlainEventLoop.h"
#include "FieldTexts.h"
#include "PythonBoard.h"
#include "RegisterCatalog.h"
#include "SnapshotDiff.h"

#include <QCoreApplication>

namespace py = pybind11;

namespace {

// Each wait for a job lasts at most this long, so a Ctrl-C is noticed within about 50 ms while a
// slow board call is still running.
constexpr std::chrono::milliseconds SIGNAL_CHECK_PERIOD{50};

// Conversions between Qt strings and the std::string values that pybind11 turns into Python str,
// UTF-8 both ways.
std::string text(const QString& s) { return s.toStdString(); }
QString qtext(const std::string& s) { return QString::fromStdString(s); }

// Holds the module's exception types, made once when the module loads. The translator below picks
// one of them by BoardFailure::Kind.
struct Errors {
    PyObject* error = nullptr;
    PyObject* port = nullptr;
    PyObject* no_answer = nullptr;
    PyObject* chip = nullptr;
    PyObject* board = nullptr;
    PyObject* unknown_name = nullptr;
};
Errors errors;

// Makes a type whose qualified name is "flz7xx.<name>", for example flz7xx.PortError, and binds it
// on the module under the short name. The new reference from PyErr_NewException is never released,
// so the type lives as long as the process.
PyObject* new_error(py::module_& m, const char* name, PyObject* base)
{
    const std::string full = std::string("flz7xx.") + name;
    PyObject* type = PyErr_NewException(full.c_str(), base, nullptr);
    m.attr(name) = py::handle(type);
    return type;
}

// Runs `job` on the board's worker while this thread waits without the interpreter lock; a
// signal handler that raises (Ctrl-C) stops the job's wait at once and its exception is raised.
template <typename Result>
Result run_blocking(PythonBoard& board, std::function<Result()> job)
{
    // The turn is taken with the interpreter lock released, then the lock is taken back. Otherwise
    // a thread holding the lock while waiting here would block the caller already inside, which
    // needs the lock to return. The unique_lock holds the turn until this function returns or
    // throws.
    std::unique_lock<std::mutex> turn(board.call_mutex(), std::defer_lock);
    {
        py::gil_scoped_release release;
        turn.lock();
    }
    // The job fills this on the worker thread. Result need not be default-constructible. The job
    // captures this frame by reference, so every path below waits for the job to end before
    // leaving.
    std::optional<Result> result;
    board.worker().post([&] { result = job(); });
    bool interrupted = false;
    for (;;) {
        bool done = false;
        {
            py::gil_scoped_release release;
            done = board.worker().wait_done(SIGNAL_CHECK_PERIOD);
        }
        if (done)
            break;
        // A nonzero return means a Python signal handler raised, and its exception is now pending.
        // The stop is asked for only once, and the loop keeps waiting until the job has actually
        // ended.
        if (!interrupted && PyErr_CheckSignals() != 0) {
            interrupted = true;
            board.stop().request_stop();
        }
    }
    // Taken on every path, so the error does not carry over to the next job. After an interrupt,
    // the job's own error is dropped in favour of the pending Python exception.
    const std::exception_ptr error = board.worker().take_error();
    if (interrupted) {
        // Cleared before the cleanup job is posted, so that job does not start with a stop already
        // requested.
        board.stop().clear();
        // Ctrl-C leaves no line on: switched off before the exception goes up.
        board.worker().post([&] { board.lines_off(); });
        {
            py::gil_scoped_release release;
            // This wait checks no signals. A second Ctrl-C cannot cut short switching the lines
            // off.
            while (!board.worker().wait_done(SIGNAL_CHECK_PERIOD)) {
            }
        }
        // Any failure of lines_off is discarded. The exception raised is the one the signal
        // handler set.
        board.worker().take_error();
        throw py::error_already_set();
    }
    if (error) {
        try {
            // Any exception other than StopRequested leaves this block as it is and reaches the
            // translator registered in the module. A BoardFailure is raised there as its Python
            // type.
            std::rethrow_exception(error);
        } catch (const StopRequested&) {
            // The job ended on a stop that no Python handler raised. It is still reported to
            // Python as KeyboardInterrupt.
            PyErr_SetNone(PyExc_KeyboardInterrupt);
            throw py::error_already_set();
        }
    }
    // Reached only when the job returned normally, so the optional holds a value.
    return std::move(*result);
}

// std::optional<void> cannot exist, so a job that returns nothing is run as one returning a bool
// that is thrown away.
void run_blocking_void(PythonBoard& board, std::function<void()> job)
{
    run_blocking<bool>(board, [&] {
        job();
        return true;
    });
}

// Each report becomes a tuple: register mnemonic, bit, field name, bit written, bit read, and the
// console's one-line text for it.
py::list stuck_list(const std::vector<StuckBitReport>& stuck)
{
    py::list list;
    for (const StuckBitReport& s : stuck)
        list.append(py::make_tuple(text(s.reg.mnemonic()), s.bit, text(s.field), s.wrote, s.read, text(stuck_bit_line(s))));
    return list;
}

// Each field of the register's layout, in the order fields_of gives, paired with its value decoded
// from `byte`.
py::list field_values(const NamedRegister& reg, int byte)
{
    py::list list;
    for (const FieldLayout* f : RegisterNames::fields_of(*reg.layout))
        list.append(py::make_tuple(std::string(f->name), RegisterNames::field_value(*f, byte)));
    return list;
}

// An unknown chip name raises UnknownName with a message listing every chip RegisterMaps knows.
const ChipMap& require_chip(const std::string& name)
{
    const ChipMap* chip = RegisterNames::chip_by_name(qtext(name));
    if (!chip) {
        QStringList known;
        for (const ChipMap& c : RegisterMaps::chips())
            known << QLatin1String(c.name);
        throw BoardFailure(BoardFailure::Kind::Unknown_Name,
                            QStringLiteral("no chip %1 (known chips: %2)").arg(qtext(name), known.join(QStringLiteral(", "))));
    }
    return *chip;
}

// One dict per register of the chip. Each field is listed with its bit range, its default and
// every allowed value.
py::list register_table(const std::string& chip_name)
{
    py::list list;
    for (const RegisterInfo& r : RegisterCatalog::registers(require_chip(chip_name))) {
        py::list fields;
        for (const FieldInfo& f : r.fields) {
            py::list allowed;
            // Each allowed value's text with its unit, as the window and flz7xx-ctl regs show it.
            py::dict texts;
            // Tries every value from 0 to field_max inclusive and keeps those that RegisterCatalog
            // allows. Only the allowed values with a non-empty text get an entry in `texts`, so it
            // may have fewer keys than `allowed`.
            for (int v = 0; v <= RegisterNames::field_max(*f.layout); ++v)
                if (RegisterCatalog::allows(*f.layout, v)) {
                    allowed.append(v);
                    const QString value_text = field_value_text(*r.reg.chip, *r.reg.layout, *f.layout, v);
                    if (!value_text.isEmpty())
                        texts[py::int_(v)] = text(value_text);
                }
            py::dict field;
            field["name"] = text(f.name);
            field["high_bit"] = f.high_bit;
            field["low_bit"] = f.low_bit;
            field["default"] = f.default_value;
            field["allowed"] = allowed;
            field["allowed_text"] = text(f.allowed);
            field["texts"] = texts;
            field["reading"] = f.reading;
            field["writable"] = f.writable;
            field["reported"] = f.reported;
            field["meaning"] = text(f.meaning);
            fields.append(field);
        }
        py::dict reg;
        reg["name"] = text(r.mnemonic);
        reg["command"] = r.command;
        reg["default"] = r.default_byte;
        reg["read_only"] = r.read_only;
        reg["holds_settings"] = r.holds_settings;
        reg["fields"] = fields;
        list.append(reg);
    }
    return list;
}

// Parses the JSON snapshot. A failure becomes Bad_Value, and so ValueError, with the reader's
// message, in which `source` names the text.
Snapshot require_snapshot_text(const std::string& json, const std::string& source)
{
    SnapshotRead read = Snapshot::from_json(QByteArray::fromStdString(json), qtext(source));
    if (!read)
        throw BoardFailure(BoardFailure::Kind::Bad_Value, read.error);
    return std::move(*read.snapshot);
}

// Static storage is used because QCoreApplication keeps referring to argc and argv for its whole
// life. prefer_plain_event_loop is called before the application object is made.
void ensure_application()
{
    // The link layer's Qt objects want an application object; a leaked one outlives every board.
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "flz7xx";
    static char* argv[] = {name, nullptr};
    prefer_plain_event_loop();
    new QCoreApplication(argc, argv);
}

}  // namespace

// Runs once, at import of flz7xx._core. The application object exists before any Session can be
// made.
PYBIND11_MODULE(_core, m)
{
    m.doc() = "The console's engine: ports, a board session, register tables and snapshots.";
    m.attr("__version__") = FLZ_PYTHON_VERSION;
    ensure_application();

    // Error is the base of PortError, NoAnswer, ChipError and BoardError, so `except flz7xx.Error`
    // catches all four.
    errors.error = new_error(m, "Error", PyExc_Exception);
    errors.port = new_error(m, "PortError", errors.error);
    errors.no_answer = new_error(m, "NoAnswer", errors.error);
    errors.chip = new_error(m, "ChipError", errors.error);
    errors.board = new_error(m, "BoardError", errors.error);
    {
        // UnknownName has two bases, Error and LookupError, so either except clause catches it.
        py::tuple bases = py::make_tuple(py::handle(errors.error), py::handle(PyExc_LookupError));
        errors.unknown_name = PyErr_NewException("flz7xx.UnknownName", bases.ptr(), nullptr);
        m.attr("UnknownName") = py::handle(errors.unknown_name);
    }
    // Only BoardFailure is handled here. Any other exception thrown again by rethrow_exception
    // leaves the lambda, and pybind11 tries its other translators.
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p)
                std::rethrow_exception(p);
        } catch (const BoardFailure& e) {
            // BoardError is set first, so the type is still set if `kind` holds a value outside
            // the enum.
            PyObject* type = errors.board;
            switch (e.kind) {
            case BoardFailure::Kind::Port: type = errors.port; break;
            case BoardFailure::Kind::No_Answer: type = errors.no_answer; break;
            case BoardFailure::Kind::Chip: type = errors.chip; break;
            case BoardFailure::Kind::Board: type = errors.board; break;
            // A bad value is raised as Python's built-in ValueError, not as one of the module's
            // types. A closed session is raised as the base Error.
            case BoardFailure::Kind::Bad_Value: type = PyExc_ValueError; break;
            case BoardFailure::Kind::Unknown_Name: type = errors.unknown_name; break;
            case BoardFailure::Kind::Closed: type = errors.error; break;
            }
            PyErr_SetString(type, e.what());
        }
    });

    m.def(
        "ports",
        [] {
            py::list list;
            std::vector<HardwarePort> found;
            {
                // The port scan runs without the interpreter lock. The Python list is filled after
                // the lock is back, because building it needs the lock.
                py::gil_scoped_release release;
                found = BoardPorts::supported();
            }
            for (const HardwarePort& p : found)
                list.append(py::make_tuple(text(p.name), text(p.hwid), text(p.description)));
            return list;
        },
        "The boards found: (port, hardware id, description), simulated boards included.");
    m.def("chips", [] {
        py::list list;
        // One (name, device id) tuple per chip the register maps know.
        for (const ChipMap& c : RegisterMaps::chips())
            list.append(py::make_tuple(std::string(c.name), c.devid));
        return list;
    });
    m.def("registers", &register_table, py::arg("chip"), "The chip's registers and fields with their allowed values.");
    m.def(
        "snapshot_check",
        [](const std::string& json, const std::string& source) {
            // The JSON is parsed and written back, so a caller gets the snapshot in the console's
            // own layout or a ValueError.
            return std::string(require_snapshot_text(json, source).to_json_text().toStdString());
        },
        "The snapshot as the console writes it; ValueError naming `source` when it is not one.");
    m.def(
        "snapshot_registers",
        [](const std::string& json) {
            // Returns (chip name, device id, [(mnemonic, byte, [(field, value)])]).
            const Snapshot s = require_snapshot_text(json, "snapshot");
            py::list list;
            for (const SnapshotRegister& r : s.registers)
                list.append(py::make_tuple(text(r.reg.mnemonic()), r.byte, field_values(r.reg, r.byte)));
            return py::make_tuple(std::string(s.chip->name), s.device_id, list);
        });
    m.def(
        "snapshot_diff",
        [](const std::string& a, const std::string& b, const std::string& a_name, const std::string& b_name, bool all) {
            // `all` chooses DiffScope::All, otherwise only settings are compared. A side lacking a
            // value appears as None in its tuple.
            const SnapshotDiff diff = diff_snapshots(require_snapshot_text(a, a_name), require_snapshot_text(b, b_name),
                                                      qtext(a_name), qtext(b_name), all ? DiffScope::All : DiffScope::Settings);
            if (!diff.error.isEmpty())
                throw BoardFailure(BoardFailure::Kind::Bad_Value, diff.error);
            py::list list;
            for (const SnapshotDifference& d : diff.differences)
                list.append(py::make_tuple(text(d.reg), text(d.field), d.a ? py::cast(*d.a) : py::none(),
                                           d.b ? py::cast(*d.b) : py::none(), text(d.text)));
            return list;
        },
        py::arg("a"), py::arg("b"), py::arg("a_name"), py::arg("b_name"), py::arg("all") = false);

    py::class_<PythonBoard>(m, "Session", "One open board; every call blocks without holding the interpreter lock.")
        .def(py::init([](std::optional<std::string> port, int settle_ms, int timeout_ms, const std::string& trace) {
                 PythonBoard::Options options;
                 if (port)
                     options.port = qtext(*port);
                 options.settle = std::chrono::milliseconds(settle_ms);
                 options.timeout = std::chrono::milliseconds(timeout_ms);
                 options.trace = qtext(trace);
                 return std::make_unique<PythonBoard>(options);
             }),
             py::arg("port"), py::arg("settle_ms"), py::arg("timeout_ms"), py::arg("trace") = "")
        .def("open", [](PythonBoard& b) { run_blocking_void(b, [&] { b.open(); }); })
        .def("close", [](PythonBoard& b) { run_blocking_void(b, [&] { b.close(); }); })
        .def_property_readonly("is_open", &PythonBoard::is_open)
        .def_property_readonly("chip", [](const PythonBoard& b) { return std::string(b.chip().name); })
        .def_property_readonly("device_id", [](const PythonBoard& b) { return b.chip().devid; })
        .def_property_readonly("port", [](const PythonBoard& b) { return text(b.port()); })
        .def("read",
             [](PythonBoard& b, const std::string& name) {
                 // The name is resolved on the calling thread before any job is posted, so an
                 // unknown register raises UnknownName without touching the worker.
                 const NamedRegister reg = b.named(qtext(name));
                 const int byte = run_blocking<int>(b, [&] { return b.read(reg); });
                 return py::make_tuple(text(reg.mnemonic()), byte, field_values(reg, byte));
             })
        .def("write",
             [](PythonBoard& b, const std::string& name, const std::vector<std::pair<std::string, int>>& values) {
                 const NamedRegister reg = b.named(qtext(name));
                 std::vector<std::pair<QString, int>> q;
                 for (const auto& [field, value] : values)
                     q.emplace_back(qtext(field), value);
                 // Returns (mnemonic, byte sent, byte read back or None, stuck-bit list).
                 const WriteOutcome outcome = run_blocking<WriteOutcome>(b, [&] { return b.write(reg, q); });
                 return py::make_tuple(text(reg.mnemonic()), outcome.byte,
                                       outcome.read_back ? py::cast(*outcome.read_back) : py::none(),
                                       stuck_list(outcome.stuck));
             })
        .def("dump",
             [](PythonBoard& b) {
                 const Snapshot s = run_blocking<Snapshot>(b, [&] { return b.dump(); });
                 return std::string(s.to_json_text().toStdString());
             })
        .def("apply",
             [](PythonBoard& b, const std::string& json) {
                 // The snapshot is parsed before the job is posted, so text that is not a snapshot
                 // raises ValueError before anything reaches the board.
                 const Snapshot s = require_snapshot_text(json, "snapshot");
                 return stuck_list(run_blocking<std::vector<StuckBitReport>>(b, [&] { return b.apply(s); }));
             })
        .def("faults",
             [](PythonBoard& b) {
                 // Returns (fault register byte, [names of its set bits]).
                 const auto [byte, names] = run_blocking<std::pair<int, QStringList>>(b, [&] { return b.faults(); });
                 py::list list;
                 for (const QString& n : names)
                     list.append(text(n));
                 return py::make_tuple(byte, list);
             })
        .def("watched",
             [](const PythonBoard& b) {
                 py::list list;
                 // Runs on the calling thread with the interpreter lock held; no job is posted.
                 for (const NamedRegister& reg : b.watched())
                     list.append(text(reg.mnemonic()));
                 return list;
             })
        .def("line", [](PythonBoard& b, const std::string& name,
                        bool on) { run_blocking_void(b, [&] { b.line(qtext(name), on); }); })
        .def("pulse", [](PythonBoard& b, const std::string& name,
                         int ms) { run_blocking_void(b, [&] { b.pulse(qtext(name), ms); }); })
        .def("pwm", [](PythonBoard& b, const std::string& line, int hz,
                       int duty) { run_blocking_void(b, [&] { b.pwm(qtext(line), hz, duty); }); })
        .def("pwm_off", [](PythonBoard& b) { run_blocking_void(b, [&] { b.pwm_off(); }); })
        .def("_time_reads",
             [](PythonBoard& b, const std::string& name, int count) {
                 const NamedRegister reg = b.named(qtext(name));
                 // Every read of the timed loop runs inside a single job, so the seconds returned
                 // include no per-call hand-off between threads.
                 return run_blocking<double>(b, [&] { return b.time_reads(reg, count); });
             })
        .def("fault_names", [](const PythonBoard& b, const std::string& name, int byte) {
            py::list list;
            // Decodes a byte the caller already holds, without a job or a board read. Unknown
            // register names still raise UnknownName through named().
            for (const QString& n : b.fault_names(b.named(qtext(name)), byte))
                list.append(text(n));
            return list;
        });
}
