/*
 * Turns each RegisterNames lookup and each snapshot load into its value or a CtlError that carries
 * the lookup's own message. The exit code is USAGE, except for a register name that only other
 * chips know, which is BOARD. require_sendable_snapshot builds on require_snapshot, and
 * register_line formats one register byte through RegisterNames.
 */
#include "CtlLookups.h"

#include "CtlError.h"

#include <QStringList>

std::vector<NamedRegister> require_candidates(const QString& text)
{
    RegisterLookup lookup = RegisterNames::candidates(text);
    if (!lookup)
        throw CtlError(ExitCode::USAGE, lookup.error);
    return lookup.found;
}

NamedRegister require_on_chip(const QString& text, const ChipMap& chip)
{
    const RegisterLookup lookup = RegisterNames::on_chip(text, chip);
    if (!lookup)
        throw CtlError(lookup.other_chip ? ExitCode::BOARD : ExitCode::USAGE, lookup.error);
    // A successful lookup on one chip is taken to hold that chip's register first.
    return lookup.found.front();
}

const FieldLayout& require_field(const NamedRegister& reg, const QString& text)
{
    const FieldLookup lookup = RegisterNames::field(reg, text);
    if (!lookup)
        throw CtlError(ExitCode::USAGE, lookup.error);
    return *lookup.field;
}

Snapshot require_snapshot(const QString& path)
{
    SnapshotRead read = Snapshot::load(path);
    if (!read)
        throw CtlError(ExitCode::USAGE, read.error);
    return std::move(*read.snapshot);
}

Snapshot require_sendable_snapshot(const QString& path)
{
    Snapshot snapshot = require_snapshot(path);
    if (const std::optional<QString> why = snapshot.unsendable(path))
        throw CtlError(ExitCode::USAGE, *why + QStringLiteral("; nothing was sent"));
    return snapshot;
}

QString register_line(const NamedRegister& reg, int byte)
{
    QStringList fields;
    for (const FieldLayout* f : RegisterNames::fields_of(*reg.layout))
        fields << QStringLiteral("%1=%2").arg(QLatin1String(f->name)).arg(RegisterNames::field_value(*f, byte));
    // The mnemonic is padded to ten columns and the command code right-aligned in three, so the
    // lines of several registers line up.
    return QStringLiteral("%1 %2  %3  %4")
        .arg(reg.mnemonic().leftJustified(10))
        .arg(reg.command(), 3)
        .arg(RegisterNames::byte_text(byte), fields.join(QLatin1Char(' ')));
}
