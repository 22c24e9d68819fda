// watch: the fault register (and on an FLZ710 its ADC and low-battery registers) polled, one
// time-stamped line per change.

#include "Commands.h"
#include "CtlError.h"
#include "CtlLookups.h"
#include "StopSignal.h"

#include <QDateTime>

#include <cstdlib>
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

// ISO 8601 with the zone: "2026-01-02T03:04:05.006+01:00", as a log from another machine needs.
QString local_time_with_zone()
{
    const QDateTime now = QDateTime::currentDateTime();
    const int offset = now.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           QStringLiteral("%1%2:%3")
               .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

int run_watch(const Global_Options& options, std::chrono::milliseconds interval, std::optional<int> count)
{
    try {
        Connected_Board board(options);
        const std::vector<Named_Register> registers = watched(board.chip());
        std::map<const Register_Layout*, int> last;
        if (!options.json)
            Output::line(QStringLiteral("watching %1 on %2 every %3 s; Ctrl-C ends")
                             .arg(Register_Names::chip_text(board.chip()), board.session().port())
                             .arg(static_cast<double>(interval.count()) / 1000.0));
        for (int poll = 0; !options.stop->stopped() && (!count || poll < *count); ++poll) {
            if (poll > 0 && options.stop->wait_for(interval))
                break;
            for (const Named_Register& reg : registers) {
                const int byte = board.session().read(reg);
                const auto previous = last.find(reg.layout);
                if (previous != last.end() && previous->second == byte)
                    continue;
                last[reg.layout] = byte;
                const QString time = local_time_with_zone();
                const bool faults = Register_Names::is_fault_register(*reg.layout);
                if (options.json) {
                    Ordered_Json object = register_json(reg, byte);
                    object.add(QStringLiteral("time"), time);
                    if (faults) {
                        Ordered_Json names = Ordered_Json::array();
                        for (const QString& name : fault_names(*reg.layout, byte))
                            names.append(name);
                        object.add(QStringLiteral("faults"), names);
                    }
                    Output::json_line(object);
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
                                 .arg(time, reg.mnemonic().leftJustified(8), Register_Names::byte_text(byte), detail));
            }
        }
    } catch (const Stop_Requested&) {
        // Ctrl-C while waiting for an answer or settling: the end the user asked for.
    }
    return Exit_Code::OK;
}
