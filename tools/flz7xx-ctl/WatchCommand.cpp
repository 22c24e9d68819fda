// watch: the fault register (and on an FLZ710 its ADC and low-battery registers) polled, one
// time-stamped line per change.

#include "Commands.h"
#include "CtlError.h"
#include "Snapshot.h"
#include "StopSignal.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <map>

namespace {

// The fault indicators' captions, by fault field name without its FL_ prefix.
const std::map<QString, QString>& fault_captions()
{
    static const std::map<QString, QString> captions = {
        {QStringLiteral("OVP"), QStringLiteral("OVERVOLTAGE")},
        {QStringLiteral("OV"), QStringLiteral("OVERVOLTAGE")},
        {QStringLiteral("SC"), QStringLiteral("SHORT CIRCUIT")},
        {QStringLiteral("OT"), QStringLiteral("OVER TEMPERATURE")},
        {QStringLiteral("TO"), QStringLiteral("TIMEOUT")},
        {QStringLiteral("TX1"), QStringLiteral("TXMASK1")},
        {QStringLiteral("TX"), QStringLiteral("TXMASK")},
        {QStringLiteral("IO2"), QStringLiteral("TXMASK2")},
        {QStringLiteral("VB_LO"), QStringLiteral("LOW BATTERY")},
        {QStringLiteral("IL"), QStringLiteral("INDUCTOR PEAK LIMIT")},
        {QStringLiteral("CL"), QStringLiteral("INDUCTOR PEAK LIMIT")},
        {QStringLiteral("IDC"), QStringLiteral("DC CURRENT LIMIT")},
    };
    return captions;
}

QStringList fault_names(const Register_Layout& layout, int byte)
{
    QStringList names;
    for (const Field_Layout* f : Register_Names::fields_of(layout)) {
        if (f->use == Field_Use::Written || Register_Names::field_value(*f, byte) == 0)
            continue;
        QString key = QLatin1String(f->name);
        if (key.startsWith(QLatin1String("FL_")))
            key = key.mid(3);
        const auto caption = fault_captions().find(key);
        names << (caption != fault_captions().end() ? caption->second : QLatin1String(f->name));
    }
    return names;
}

// What the console polls: the registers whose answers the decoder reports as faults, ADC or
// low battery.
std::vector<Named_Register> watched(const Chip_Map& chip)
{
    std::vector<Named_Register> list;
    for (const Named_Register& reg : Register_Names::registers_of(chip)) {
        for (const Decoded_Response& response : Register_Maps::decoded_responses()) {
            const QString kind = QLatin1String(response.kind);
            if (response.layout == reg.layout &&
                (kind == QLatin1String("FAULTS") || kind == QLatin1String("ADC") || kind == QLatin1String("LOBAT")))
                list.push_back(reg);
        }
    }
    return list;
}

}  // namespace

int run_watch(const Global_Options& options, double interval_s, std::optional<int> count, Stop_Signal& stop)
{
    Connected_Board board(options);
    const std::vector<Named_Register> registers = watched(board.chip());
    const auto interval = std::chrono::milliseconds(std::llround(interval_s * 1000.0));
    std::map<const Register_Layout*, int> last;
    if (!options.json)
        Output::line(QStringLiteral("watching %1 on %2 every %3 s; Ctrl-C ends")
                         .arg(Register_Names::chip_text(board.chip()), board.session().port())
                         .arg(interval_s));
    for (int poll = 0; !stop.stopped() && (!count || poll < *count); ++poll) {
        if (poll > 0 && stop.wait_for(interval))
            break;
        for (const Named_Register& reg : registers) {
            const int byte = board.session().read(reg);
            const auto previous = last.find(reg.layout);
            if (previous != last.end() && previous->second == byte)
                continue;
            last[reg.layout] = byte;
            const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
            const bool faults = Register_Names::is_fault_register(*reg.layout);
            if (options.json) {
                QJsonObject object = register_json(reg, byte);
                object.insert(QStringLiteral("time"), time);
                if (faults)
                    object.insert(QStringLiteral("faults"), QJsonArray::fromStringList(fault_names(*reg.layout, byte)));
                Output::line(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
                continue;
            }
            QString detail;
            if (faults) {
                const QStringList names = fault_names(*reg.layout, byte);
                detail = names.isEmpty() ? QStringLiteral("no faults") : names.join(QStringLiteral(", "));
            } else {
                QStringList fields;
                for (const Field_Layout* f : Register_Names::fields_of(*reg.layout))
                    fields << QStringLiteral("%1=%2").arg(QLatin1String(f->name)).arg(Register_Names::field_value(*f, byte));
                detail = fields.join(QLatin1Char(' '));
            }
            Output::line(QStringLiteral("%1  %2  %3  %4")
                             .arg(time, QString(QLatin1String(reg.layout->mnemonic)).leftJustified(8),
                                  Register_Names::byte_text(byte), detail));
        }
    }
    return Exit_Code::OK;
}
