#include "CtlLookups.h"

#include "CtlError.h"

#include <QStringList>

std::vector<Named_Register> require_candidates(const QString& text)
{
    Register_Lookup lookup = Register_Names::candidates(text);
    if (!lookup)
        throw Ctl_Error(Exit_Code::USAGE, lookup.error);
    return lookup.found;
}

Named_Register require_on_chip(const QString& text, const Chip_Map& chip)
{
    const Register_Lookup lookup = Register_Names::on_chip(text, chip);
    if (!lookup)
        throw Ctl_Error(lookup.other_chip ? Exit_Code::BOARD : Exit_Code::USAGE, lookup.error);
    return lookup.found.front();
}

const Field_Layout& require_field(const Named_Register& reg, const QString& text)
{
    const Field_Lookup lookup = Register_Names::field(reg, text);
    if (!lookup)
        throw Ctl_Error(Exit_Code::USAGE, lookup.error);
    return *lookup.field;
}

Snapshot require_snapshot(const QString& path)
{
    Snapshot_Read read = Snapshot::load(path);
    if (!read)
        throw Ctl_Error(Exit_Code::USAGE, read.error);
    return std::move(*read.snapshot);
}

Snapshot require_sendable_snapshot(const QString& path)
{
    Snapshot snapshot = require_snapshot(path);
    if (const std::optional<QString> why = snapshot.unsendable(path))
        throw Ctl_Error(Exit_Code::USAGE, *why + QStringLiteral("; nothing was sent"));
    return snapshot;
}

QString register_line(const Named_Register& reg, int byte)
{
    QStringList fields;
    for (const Field_Layout* f : Register_Names::fields_of(*reg.layout))
        fields << QStringLiteral("%1=%2").arg(QLatin1String(f->name)).arg(Register_Names::field_value(*f, byte));
    return QStringLiteral("%1 %2  %3  %4")
        .arg(reg.mnemonic().leftJustified(10))
        .arg(reg.command(), 3)
        .arg(Register_Names::byte_text(byte), fields.join(QLatin1Char(' ')));
}
