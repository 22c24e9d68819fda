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

// The set fault bits by the names the register table gives them, for the roles in `roles`.
QStringList fault_names(const RegisterLayout& layout, int byte, const RegisterValues& roles)
{
    QStringList names;
    for (const FieldLayout* f : RegisterNames::fields_of(layout)) {
        if (!f->fault || RegisterNames::field_value(*f, byte) == 0)
            continue;
        names << QLatin1String(RegisterMaps::fault_name(*f, &roles));
    }
    return names;
}

// The roles of the pins whose fault bits follow them, read once from the chip: nobody else can
// change them while this holds the port. A role that cannot be read leaves the bit's own name.
RegisterValues fault_roles(ConnectedBoard& board)
{
    RegisterValues roles;
    const ChipMap& chip = board.chip();
    for (const FieldLayout* f : RegisterNames::fields_of(RegisterMaps::fault_register(chip))) {
        if (!f->role)
            continue;
        // Until read, the bit keeps its own name.
        roles.*f->role = f->role_value == 0 ? 1 : 0;
        const RegisterLayout* holder = RegisterMaps::register_of(chip, f->role);
        if (!holder)
            continue;
        for (const NamedRegister& reg : RegisterNames::registers_of(chip)) {
            if (reg.layout != holder)
                continue;
            try {
                const int byte = board.session().read(reg);
                for (const FieldLayout* role : RegisterNames::fields_of(*holder))
                    if (role->member == f->role)
                        roles.*f->role = RegisterNames::field_value(*role, byte);
            } catch (const CtlError&) {
            }
        }
    }
    return roles;
}

// What the console polls: the registers whose answers the decoder reports as faults, ADC or
// low battery.
std::vector<NamedRegister> watched(const ChipMap& chip)
{
    std::vector<NamedRegister> list;
    for (const NamedRegister& reg : RegisterNames::registers_of(chip)) {
        for (const DecodedResponse& response : RegisterMaps::decoded_responses()) {
            const AnswerKind kind = response.kind;
            if (response.layout == reg.layout &&
                (kind == AnswerKind::Faults || kind == AnswerKind::Adc || kind == AnswerKind::Low_Battery))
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

int run_watch(const GlobalOptions& options, std::chrono::milliseconds interval, std::optional<int> count)
{
    try {
        ConnectedBoard board(options);
        const std::vector<NamedRegister> registers = watched(board.chip());
        const RegisterValues roles = fault_roles(board);
        std::map<const RegisterLayout*, int> last;
        if (!options.json)
            Output::line(QStringLiteral("watching %1 on %2 every %3 s; Ctrl-C ends")
                             .arg(RegisterNames::chip_text(board.chip()), board.session().port())
                             .arg(static_cast<double>(interval.count()) / 1000.0));
        for (int poll = 0; !options.stop->stopped() && (!count || poll < *count); ++poll) {
            if (poll > 0 && options.stop->wait_for(interval))
                break;
            for (const NamedRegister& reg : registers) {
                const int byte = board.session().read(reg);
                const auto previous = last.find(reg.layout);
                if (previous != last.end() && previous->second == byte)
                    continue;
                last[reg.layout] = byte;
                const QString time = local_time_with_zone();
                const bool faults = RegisterNames::is_fault_register(*reg.layout);
                if (options.json) {
                    OrderedJson object = register_json(reg, byte);
                    object.add(QStringLiteral("time"), time);
                    if (faults) {
                        OrderedJson names = OrderedJson::array();
                        for (const QString& name : fault_names(*reg.layout, byte, roles))
                            names.append(name);
                        object.add(QStringLiteral("faults"), names);
                    }
                    Output::json_line(object);
                    continue;
                }
                QString detail;
                if (faults) {
                    const QStringList names = fault_names(*reg.layout, byte, roles);
                    detail = names.isEmpty() ? QStringLiteral("no faults") : names.join(QStringLiteral(", "));
                } else {
                    QStringList fields;
                    for (const FieldLayout* f : RegisterNames::fields_of(*reg.layout))
                        fields << QStringLiteral("%1=%2").arg(QLatin1String(f->name)).arg(RegisterNames::field_value(*f, byte));
                    detail = fields.join(QLatin1Char(' '));
                }
                Output::line(QStringLiteral("%1  %2  %3  %4")
                                 .arg(time, reg.mnemonic().leftJustified(8), RegisterNames::byte_text(byte), detail));
            }
        }
    } catch (const StopRequested&) {
        // Ctrl-C while waiting for an answer or settling: the end the user asked for.
    }
    return ExitCode::OK;
}
