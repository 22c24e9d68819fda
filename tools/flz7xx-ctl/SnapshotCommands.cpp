// dump, apply and diff.

#include "Commands.h"
#include "CtlError.h"
#include "CtlLookups.h"
#include "RegisterCatalog.h"
#include "RegisterClass.h"
#include "SnapshotDiff.h"
#include "StuckBits.h"

#include <QDateTime>

// Every register of the board's chip is read in registers_of order; duration_ms is taken after the
// last read.
int run_dump(const GlobalOptions& options)
{
    ConnectedBoard board(options);
    Snapshot snapshot;
    snapshot.chip = &board.chip();
    snapshot.device_id = board.chip().devid;
    snapshot.port = board.session().port();
    // A UTC timestamp in ISO form with milliseconds.
    snapshot.taken_at = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    for (const NamedRegister& reg : RegisterNames::registers_of(board.chip()))
        snapshot.registers.push_back({reg, board.session().read(reg)});
    snapshot.duration_ms = board.elapsed_ms();

    if (options.json) {
        Output::json(snapshot.to_json());
        return ExitCode::OK;
    }
    Output::line(QStringLiteral("%1 on %2: %3 registers read in %4 ms")
                     .arg(RegisterNames::chip_text(board.chip()), snapshot.port)
                     .arg(snapshot.registers.size())
                     .arg(snapshot.duration_ms));
    Output::line(QStringLiteral("REGISTER   CMD  BYTE  FIELDS"));
    for (const SnapshotRegister& r : snapshot.registers)
        Output::line(register_line(r.reg, r.byte));
    return ExitCode::OK;
}

int run_apply(const GlobalOptions& options, const QString& path)
{
    const Snapshot snapshot = require_sendable_snapshot(path);
    ConnectedBoard board(options);
    // Chips are compared by map address; a mismatch is a board error thrown before any write.
    if (snapshot.chip != &board.chip())
        throw CtlError(ExitCode::BOARD, QStringLiteral("snapshot %1 is of the %2, but the board has an %3; nothing written")
                                              .arg(path, QLatin1String(snapshot.chip->name),
                                                   RegisterNames::chip_text(board.chip())));

    // Settings only: the chip's readings (faults, ADC results, read-backs) are not configuration.
    RegisterClass& model = board.session().model();
    std::vector<std::pair<NamedRegister, int>> written;
    QStringList skipped;
    for (const SnapshotRegister& r : snapshot.registers) {
        // Registers without settings are skipped and listed as readings, never written.
        if (!RegisterCatalog::holds_settings(*r.reg.layout)) {
            skipped << r.reg.mnemonic();
            continue;
        }
        // Each field's value from the snapshot byte is stored into the session's model through its
        // member pointer, and the byte is then packed from the model; that packed byte is the one
        // written and later compared.
        for (const FieldLayout* f : RegisterNames::fields_of(*r.reg.layout))
            model.*f->member = RegisterNames::field_value(*f, r.byte);
        const int byte = RegisterMaps::pack(*r.reg.layout, model);
        board.session().write(r.reg, byte);
        written.emplace_back(r.reg, byte);
    }

    // Read-back happens only after all writes, and each register is compared with the byte written
    // to it.
    std::vector<StuckBitReport> stuck;
    for (const auto& [reg, byte] : written) {
        const std::vector<StuckBitReport> bits = stuck_bits(reg, byte, board.session().read(reg));
        stuck.insert(stuck.end(), bits.begin(), bits.end());
    }

    if (options.json) {
        OrderedJson names = OrderedJson::array();
        OrderedJson not_written = OrderedJson::array();
        OrderedJson mismatches = OrderedJson::array();
        for (const auto& entry : written)
            names.append(entry.first.mnemonic());
        for (const QString& name : skipped)
            not_written.append(name);
        for (const StuckBitReport& s : stuck)
            mismatches.append(stuck_bit_json(s));
        OrderedJson object = OrderedJson::object();
        object.add(QStringLiteral("chip"), QLatin1String(board.chip().name))
            .add(QStringLiteral("written"), names)
            .add(QStringLiteral("skipped"), not_written)
            .add(QStringLiteral("mismatches"), mismatches);
        Output::json(object);
    } else {
        QString summary = QStringLiteral("wrote %1 registers of the %2 on %3")
                              .arg(written.size())
                              .arg(RegisterNames::chip_text(board.chip()), board.session().port());
        if (!skipped.isEmpty())
            summary += QStringLiteral("; not written (readings): ") + skipped.join(QStringLiteral(", "));
        Output::line(summary);
        for (const StuckBitReport& s : stuck)
            Output::line(stuck_bit_line(s));
        Output::line(stuck.empty() ? QStringLiteral("every register read back as written")
                                   : QStringLiteral("%1 bit%2 did not stick")
                                         .arg(stuck.size())
                                         .arg(stuck.size() == 1 ? QString() : QStringLiteral("s")));
    }
    // Any bit that did not stick gives DIFFERENT, in JSON mode too.
    return stuck.empty() ? ExitCode::OK : ExitCode::DIFFERENT;
}

int run_diff(const GlobalOptions& options, const QString& a_path, const QString& b_path, bool all)
{
    const Snapshot a = require_snapshot(a_path);
    const Snapshot b = require_snapshot(b_path);
    // all compares every register; otherwise only settings are compared; an error text from the
    // diff becomes a usage error.
    const SnapshotDiff diff = diff_snapshots(a, b, a_path, b_path, all ? DiffScope::All : DiffScope::Settings);
    if (!diff.error.isEmpty())
        throw CtlError(ExitCode::USAGE, diff.error);
    if (options.json) {
        OrderedJson differences = OrderedJson::array();
        for (const SnapshotDifference& d : diff.differences) {
            OrderedJson object = OrderedJson::object();
            object.add(QStringLiteral("register"), d.reg)
                .add(QStringLiteral("field"), d.field)
                .add(QStringLiteral("a"), d.a ? QJsonValue(*d.a) : QJsonValue())
                .add(QStringLiteral("b"), d.b ? QJsonValue(*d.b) : QJsonValue());
            differences.append(object);
        }
        OrderedJson object = OrderedJson::object();
        object.add(QStringLiteral("chip"), QLatin1String(a.chip->name))
            .add(QStringLiteral("equal"), diff.differences.empty())
            .add(QStringLiteral("differences"), differences);
        Output::json(object);
    } else {
        for (const SnapshotDifference& d : diff.differences)
            Output::line(d.text);
        if (diff.differences.empty())
            Output::line(QStringLiteral("no differences"));
    }
    // OK only when nothing differs, so scripts can test the exit code.
    return diff.differences.empty() ? ExitCode::OK : ExitCode::DIFFERENT;
}
