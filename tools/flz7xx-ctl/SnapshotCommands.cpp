// dump, apply and diff.

#include "Commands.h"
#include "CtlError.h"
#include "RegisterClass.h"
#include "Snapshot.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace {

struct Stuck_Bit_Report {
    Named_Register reg;
    int bit;
    QString field;
    int wrote;
    int read;
};

QString field_at_bit(const Register_Layout& layout, int bit)
{
    for (const Field_Layout* f : Register_Names::fields_of(layout))
        if (bit >= f->position && bit < f->position + f->length)
            return QLatin1String(f->name);
    return QString();
}

// The bits a load of the register writes: those of every field the chip does not set itself.
int written_mask(const Register_Layout& layout)
{
    int mask = 0;
    for (const Field_Layout* f : Register_Names::fields_of(layout))
        if (f->use != Field_Use::Decoded)
            mask |= Register_Names::field_mask(*f);
    return mask & 0xFF;
}

}  // namespace

int run_dump(const Global_Options& options)
{
    Connected_Board board(options);
    Snapshot snapshot;
    snapshot.chip = &board.chip();
    snapshot.device_id = board.chip().devid;
    snapshot.port = board.session().port();
    snapshot.taken_at = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    for (const Named_Register& reg : Register_Names::registers_of(board.chip()))
        snapshot.registers.push_back({reg, board.session().read(reg)});
    snapshot.duration_ms = board.elapsed_ms();

    if (options.json) {
        Output::json(QJsonDocument(snapshot.to_json()));
        return Exit_Code::OK;
    }
    Output::line(QStringLiteral("%1 on %2: %3 registers read in %4 ms")
                     .arg(Register_Names::chip_text(board.chip()), snapshot.port)
                     .arg(snapshot.registers.size())
                     .arg(snapshot.duration_ms));
    Output::line(QStringLiteral("REGISTER   CMD  BYTE  FIELDS"));
    for (const Snapshot_Register& r : snapshot.registers)
        Output::line(register_line(r.reg, r.byte));
    return Exit_Code::OK;
}

int run_apply(const Global_Options& options, const QString& path)
{
    const Snapshot snapshot = Snapshot::load(path);
    Connected_Board board(options);
    if (snapshot.chip != &board.chip())
        throw Ctl_Error(Exit_Code::BOARD, QStringLiteral("snapshot %1 is of the %2, but the board has an %3; nothing written")
                                              .arg(path, QLatin1String(snapshot.chip->name),
                                                   Register_Names::chip_text(board.chip())));

    // Settings only: read-only registers have no load, and a fault register holds status.
    RegisterClass& model = board.session().model();
    std::vector<std::pair<Named_Register, int>> written;
    QStringList skipped;
    for (const Snapshot_Register& r : snapshot.registers) {
        if (!Register_Maps::loadable(*r.reg.layout) || Register_Names::is_fault_register(*r.reg.layout)) {
            skipped << QLatin1String(r.reg.layout->mnemonic);
            continue;
        }
        for (const Field_Layout* f : Register_Names::fields_of(*r.reg.layout))
            model.*f->member = Register_Names::field_value(*f, r.byte);
        const int byte = Register_Maps::pack(*r.reg.layout, model);
        board.session().write(r.reg, byte);
        written.emplace_back(r.reg, byte);
    }

    std::vector<Stuck_Bit_Report> stuck;
    for (const auto& [reg, byte] : written) {
        const int read = board.session().read(reg);
        const int differ = (read ^ byte) & written_mask(*reg.layout);
        for (int bit = 7; bit >= 0; --bit)
            if (differ & (1 << bit))
                stuck.push_back({reg, bit, field_at_bit(*reg.layout, bit), (byte >> bit) & 1, (read >> bit) & 1});
    }

    if (options.json) {
        QJsonArray names, mismatches;
        for (const auto& entry : written)
            names.append(QLatin1String(entry.first.layout->mnemonic));
        for (const Stuck_Bit_Report& s : stuck)
            mismatches.append(QJsonObject{{QStringLiteral("register"), QLatin1String(s.reg.layout->mnemonic)},
                                          {QStringLiteral("bit"), s.bit},
                                          {QStringLiteral("field"), s.field},
                                          {QStringLiteral("wrote"), s.wrote},
                                          {QStringLiteral("read"), s.read}});
        Output::json(QJsonDocument(QJsonObject{{QStringLiteral("chip"), QLatin1String(board.chip().name)},
                                               {QStringLiteral("written"), names},
                                               {QStringLiteral("skipped"), QJsonArray::fromStringList(skipped)},
                                               {QStringLiteral("mismatches"), mismatches}}));
    } else {
        QString summary = QStringLiteral("wrote %1 registers of the %2 on %3")
                              .arg(written.size())
                              .arg(Register_Names::chip_text(board.chip()), board.session().port());
        if (!skipped.isEmpty())
            summary += QStringLiteral("; not written (read-only or status): ") + skipped.join(QStringLiteral(", "));
        Output::line(summary);
        for (const Stuck_Bit_Report& s : stuck)
            Output::line(QStringLiteral("%1 bit %2 (%3): wrote %4, read back %5")
                             .arg(QLatin1String(s.reg.layout->mnemonic))
                             .arg(s.bit)
                             .arg(s.field)
                             .arg(s.wrote)
                             .arg(s.read));
        Output::line(stuck.empty() ? QStringLiteral("every register read back as written")
                                   : QStringLiteral("%1 bit%2 did not stick")
                                         .arg(stuck.size())
                                         .arg(stuck.size() == 1 ? QString() : QStringLiteral("s")));
    }
    return stuck.empty() ? Exit_Code::OK : Exit_Code::DIFFERENT;
}

int run_diff(const Global_Options& options, const QString& a_path, const QString& b_path)
{
    const Snapshot a = Snapshot::load(a_path);
    const Snapshot b = Snapshot::load(b_path);
    if (a.chip != b.chip)
        throw Ctl_Error(Exit_Code::BOARD, QStringLiteral("%1 is of the %2 and %3 of the %4: no fields to compare")
                                              .arg(a_path, QLatin1String(a.chip->name), b_path,
                                                   QLatin1String(b.chip->name)));
    QJsonArray differences;
    QStringList lines;
    const auto differ = [&](const QString& reg, const QString& field, const QJsonValue& va, const QJsonValue& vb,
                            const QString& text) {
        differences.append(QJsonObject{{QStringLiteral("register"), reg},
                                       {QStringLiteral("field"), field},
                                       {QStringLiteral("a"), va},
                                       {QStringLiteral("b"), vb}});
        lines << text;
    };
    for (const Named_Register& reg : Register_Names::registers_of(*a.chip)) {
        const QString name = QLatin1String(reg.layout->mnemonic);
        const std::optional<int> in_a = a.byte_of(*reg.layout);
        const std::optional<int> in_b = b.byte_of(*reg.layout);
        if (!in_a && !in_b)
            continue;
        if (!in_a || !in_b) {
            differ(name, QString(), in_a ? QJsonValue(*in_a) : QJsonValue(), in_b ? QJsonValue(*in_b) : QJsonValue(),
                   QStringLiteral("%1 only in %2").arg(name, in_a ? a_path : b_path));
            continue;
        }
        int covered = 0;
        for (const Field_Layout* f : Register_Names::fields_of(*reg.layout)) {
            covered |= Register_Names::field_mask(*f);
            const int va = Register_Names::field_value(*f, *in_a);
            const int vb = Register_Names::field_value(*f, *in_b);
            if (va != vb)
                differ(name, QLatin1String(f->name), va, vb,
                       QStringLiteral("%1.%2  %3 -> %4").arg(name, QLatin1String(f->name)).arg(va).arg(vb));
        }
        if ((*in_a ^ *in_b) & ~covered & 0xFF)
            differ(name, QString(), *in_a, *in_b,
                   QStringLiteral("%1 byte  %2 -> %3 (bits outside its fields)")
                       .arg(name, Register_Names::byte_text(*in_a), Register_Names::byte_text(*in_b)));
    }
    if (options.json) {
        Output::json(QJsonDocument(QJsonObject{{QStringLiteral("chip"), QLatin1String(a.chip->name)},
                                               {QStringLiteral("equal"), differences.isEmpty()},
                                               {QStringLiteral("differences"), differences}}));
    } else {
        for (const QString& text : lines)
            Output::line(text);
        if (lines.isEmpty())
            Output::line(QStringLiteral("no differences"));
    }
    return differences.isEmpty() ? Exit_Code::OK : Exit_Code::DIFFERENT;
}
