// sweep: one field stepped over a range, each step written and verified, optionally pulsed, the
// named registers read, one CSV row per step, and the field put back at the end.

#include "Commands.h"
#include "CtlError.h"
#include "CtlLookups.h"
#include "FieldTexts.h"
#include "RegisterCatalog.h"
#include "RegisterClass.h"
#include "StopSignal.h"

#include <QFile>

#include <unistd.h>

#include <cstdio>

namespace {


// Ends through usage() on text that is not a number, so callers receive only parsed values.
int number(const QString& what, const QString& text)
{
    const std::optional<int> value = parse_register_value(text);
    if (!value)
        usage(QStringLiteral("%1 %2: expected a whole number, decimal, 0x hex or 0b binary").arg(what, text));
    return *value;
}

struct SweepField {
    QString reg;
    QString field;
};

SweepField split_field(const QString& text)
{
    const int dot = text.indexOf(QLatin1Char('.'));
    // A dot at index 0 or no dot at all (-1) means an empty register, and a final dot means an
    // empty field. indexOf takes the first dot, so "A.B.C" splits into "A" and "B.C".
    if (dot <= 0 || dot == text.size() - 1)
        usage(QStringLiteral("sweep %1: expected REG.FIELD").arg(text));
    return {text.left(dot), text.mid(dot + 1)};
}

// The sweep's values, FROM to TO in steps of STEP, either way.
std::vector<int> values_of(const SweepRequest& request)
{
    const int from = number(QStringLiteral("FROM"), request.from);
    const int to = number(QStringLiteral("TO"), request.to);
    // STEP is a size; the direction comes from comparing FROM and TO.
    const int step = number(QStringLiteral("--step"), request.step);
    if (step < 1)
        usage(QStringLiteral("--step %1: expected a whole number from 1").arg(request.step));
    std::vector<int> values;
    // v is long long so that adding the step past INT_MAX or INT_MIN cannot overflow before the
    // bound test ends the loop. For example, FROM 5 TO 1 step 2 gives 5, 3, 1, and FROM 0 TO 5
    // step 2 gives 0, 2, 4. FROM equal to TO gives one value.
    for (long long v = from; from <= to ? v <= to : v >= to; v += from <= to ? step : -step)
        values.push_back(static_cast<int>(v));
    return values;
}

// The sweep's CSV, on standard output or in a file, written out row by row.
class CsvOut {
public:
    explicit CsvOut(const QString& path)
    {
        // An empty path or "-" means standard output, which is not owned and is never closed.
        if (path.isEmpty() || path == QLatin1String("-")) {
            file_ = stdout;
            return;
        }
        file_ = std::fopen(QFile::encodeName(path).constData(), "w");
        owned_ = true;
        if (!file_)
            usage(QStringLiteral("cannot write the CSV to %1").arg(path));
    }
    ~CsvOut()
    {
        if (owned_ && file_)
            std::fclose(file_);
    }
    CsvOut(const CsvOut&) = delete;
    CsvOut& operator=(const CsvOut&) = delete;
    void row(const QStringList& cells)
    {
        QStringList quoted;
        // A cell containing a comma or a quote is wrapped in quotes, with inner quotes doubled:
        // a"b becomes "a""b".
        for (const QString& cell : cells)
            quoted << (cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"'))
                           ? QLatin1Char('"') + QString(cell).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                                 QLatin1Char('"')
                           : cell);
        const QByteArray line = quoted.join(QLatin1Char(',')).toUtf8() + '\n';
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), file_);
        // Flushed per row, so a sweep that stops or fails part-way leaves every finished row in
        // the file.
        std::fflush(file_);
    }

private:
    std::FILE* file_ = nullptr;
    bool owned_ = false;
};

void note(const QString& text)
{
    const QByteArray line = "flz7xx-ctl: " + text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    std::fflush(stderr);
}

// The register's byte with the field set to `value`, the other fields as in `byte`.
int with_field(RegisterClass& model, const NamedRegister& reg, const FieldLayout& field, int byte, int value)
{
    // Every field of the register is loaded from `byte` into the shared session model, then the
    // one field is overridden and the model packed back into a byte.
    for (const FieldLayout* f : RegisterNames::fields_of(*reg.layout))
        model.*f->member = RegisterNames::field_value(*f, byte);
    model.*field.member = value;
    return RegisterMaps::pack(*reg.layout, model);
}

}  // namespace

int run_sweep(const GlobalOptions& options, const SweepRequest& request)
{
    // Everything the names and numbers alone decide, before the port opens.
    const SweepField target = split_field(request.field);
    const std::vector<int> values = values_of(request);
    // The register name can match several candidates before the chip is known. The sweep goes on
    // if any of them has a writable field of that name; otherwise it reports the last lookup
    // error.
    bool known = false;
    QString why;
    for (const NamedRegister& reg : require_candidates(target.reg)) {
        try {
            const FieldLayout& field = require_field(reg, target.field);
            if (!RegisterCatalog::is_writable(field))
                usage(QStringLiteral("%1 %2 is a reading the chip sets; it is not written")
                          .arg(reg.title(), QLatin1String(field.name)));
            known = true;
        } catch (const CtlError& error) {
            why = error.message();
        }
    }
    if (!known)
        usage(why);
    check_read(request.reads);
    std::optional<OutputRequest> pulse;
    if (request.pulse_ms)
        pulse = parse_output({QStringLiteral("pulse"), QStringLiteral("--ms"), *request.pulse_ms});
    CsvOut csv(request.csv);

    // The chip decides which candidate is real, so the field checks repeat here against the
    // register actually on the board.
    ConnectedBoard board(options);
    const ChipMap& chip = board.chip();
    const NamedRegister reg = require_on_chip(target.reg, chip);
    const FieldLayout& field = require_field(reg, target.field);
    if (!RegisterCatalog::is_writable(field))
        usage(QStringLiteral("%1 %2 is a reading the chip sets; it is not written")
                  .arg(reg.title(), QLatin1String(field.name)));
    // Without kept setting bits the read-back cannot show the field, so neither verifying a step
    // nor restoring it would work.
    if (RegisterCatalog::kept_setting_mask(*reg.layout) == 0)
        usage(QStringLiteral("%1 does not report what is written to it, so a sweep cannot verify or put it back")
                  .arg(reg.title()));
    // Every value is checked before anything is written, so a refused value ends the sweep with
    // the board untouched.
    for (const int v : values)
        if (const std::optional<QString> refused = RegisterCatalog::refusal(reg, field, v))
            usage(QStringLiteral("sweep %1: %2").arg(request.field, *refused));
    check_read_on_chip(request.reads, chip);
    std::vector<NamedRegister> reads;
    for (const QString& name : request.reads)
        reads.push_back(require_on_chip(name, chip));

    const QString field_title = QStringLiteral("%1.%2").arg(reg.mnemonic(), QLatin1String(field.name));
    // The columns are the step, the value, its text, one column per field of each read register,
    // and the elapsed time.
    QStringList header{QStringLiteral("step"), field_title, QStringLiteral("text")};
    for (const NamedRegister& r : reads)
        for (const FieldLayout* f : RegisterNames::fields_of(*r.layout))
            header << QStringLiteral("%1.%2").arg(r.mnemonic(), QLatin1String(f->name));
    header << QStringLiteral("time_ms");
    csv.row(header);

    BoardSession& session = board.session();
    RegisterClass& model = session.model();
    // The whole register byte is kept so that put_back restores every field, not just the swept
    // one.
    const int before = session.read(reg);
    const int original = RegisterNames::field_value(field, before);
    const bool progress = ::isatty(STDERR_FILENO) == 1;
    const auto started = std::chrono::steady_clock::now();
    int result = ExitCode::OK;
    // Runs on every way out that it is reached from. Stops are switched off while restoring, so a
    // second Ctrl-C cannot cut the restore short. Errors are only noted, so the exception that
    // ended the sweep is the one rethrown.
    auto put_back = [&] {
        session.set_stoppable(false);
        switch_outputs_off(board);
        try {
            session.write(reg, before);
            const int back = RegisterNames::field_value(field, session.read(reg));
            note(QStringLiteral("%1 put back to %2%3")
                     .arg(field_title)
                     .arg(original)
                     .arg(back == original ? QString() : QStringLiteral(", but it reads %1").arg(back)));
        } catch (const CtlError& error) {
            note(QStringLiteral("%1 could not be put back to %2: %3")
                     .arg(field_title)
                     .arg(original)
                     .arg(error.message()));
        }
        session.set_stoppable(true);
    };
    try {
        // Each next byte is built from what the chip last reported, so the other fields follow the
        // chip rather than the first read.
        int current = before;
        for (std::size_t i = 0; i < values.size(); ++i) {
            // Checked once per step, so a stop lands between steps and goes through put_back.
            if (options.stop && options.stop->stopped())
                throw StopRequested{};
            const int value = values[i];
            const int byte = with_field(model, reg, field, current, value);
            session.trace().note(
                QStringLiteral("sweep step %1 of %2: %3=%4").arg(i + 1).arg(values.size()).arg(field_title).arg(value));
            session.write(reg, byte);
            const int read_back = session.read(reg);
            if (RegisterNames::field_value(field, read_back) != value) {
                note(QStringLiteral("step %1: wrote %2=%3, read back %4")
                         .arg(i + 1)
                         .arg(field_title)
                         .arg(value)
                         .arg(RegisterNames::field_value(field, read_back)));
                // A mismatch ends the sweep with DIFFERENT, but the register is still put back
                // below.
                result = ExitCode::DIFFERENT;
                break;
            }
            current = read_back;
            if (pulse)
                fire_pulse(board, options, pulse->ms);
            QStringList row{QString::number(i + 1), QString::number(value),
                            field_value_text(chip, *reg.layout, field, value)};
            for (const NamedRegister& r : reads) {
                const int got = session.read(r);
                for (const FieldLayout* f : RegisterNames::fields_of(*r.layout))
                    row << QString::number(RegisterNames::field_value(*f, got));
            }
            const auto elapsed =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
            row << QString::number(elapsed.count());
            csv.row(row);
            if (progress) {
                // The remaining steps are estimated at the average time so far. Three steps done
                // in 1500 ms with seven left gives 1500*7/3 = 3500 ms, shown as 3.5 s.
                const long long left_ms =
                    elapsed.count() * static_cast<long long>(values.size() - i - 1) / static_cast<long long>(i + 1);
                // The leading \r rewrites one line in place. That is why progress is shown only
                // when stderr is a terminal, and why a newline follows the loop.
                std::fprintf(stderr, "\rstep %zu of %zu, %.1f s left   ", i + 1, values.size(), left_ms / 1000.0);
                std::fflush(stderr);
            }
        }
        if (progress)
            std::fputs("\n", stderr);
    } catch (const StopRequested&) {
        put_back();
        throw;
    } catch (const CtlError&) {
        put_back();
        throw;
    }
    put_back();
    return result;
}
