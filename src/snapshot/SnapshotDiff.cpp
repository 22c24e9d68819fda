/*
 * Compares two snapshots of one chip register by register and returns the differences in register
 * order, each with a ready text. If the chips differ, it returns only an error. For each register
 * it looks up both sides' bytes, reports a register that only one side holds, and then compares
 * field values. Under DiffScope::All it also reports bits that no field covers.
 */
#include "SnapshotDiff.h"

#include "RegisterCatalog.h"

namespace {

// Settings scope compares only the fields the catalog keeps as settings; All compares every field.
bool compared(const FieldLayout& field, DiffScope scope)
{
    return scope == DiffScope::All || RegisterCatalog::is_kept_setting(field);
}

}  // namespace

SnapshotDiff diff_snapshots(const Snapshot& a, const Snapshot& b, const QString& a_name, const QString& b_name,
                             DiffScope scope)
{
    SnapshotDiff diff;
    // The chips are compared by pointer; on a mismatch the result carries the error and no
    // differences.
    if (a.chip != b.chip) {
        diff.error = QStringLiteral("%1 is of the %2 and %3 of the %4: no fields to compare")
                         .arg(a_name, QLatin1String(a.chip->name), b_name, QLatin1String(b.chip->name));
        return diff;
    }
    for (const NamedRegister& reg : RegisterNames::registers_of(*a.chip)) {
        const QString name = reg.mnemonic();
        const std::optional<int> in_a = a.byte_of(*reg.layout);
        const std::optional<int> in_b = b.byte_of(*reg.layout);
        if (!in_a && !in_b)
            continue;
        // A register of readings only is no difference in settings when one side lacks it.
        if (!in_a || !in_b) {
            if (scope == DiffScope::All || RegisterCatalog::kept_setting_mask(*reg.layout) != 0)
                diff.differences.push_back({name, QString(), in_a, in_b,
                                            QStringLiteral("%1 only in %2").arg(name, in_a ? a_name : b_name)});
            continue;
        }
        int covered = 0;
        for (const FieldLayout* f : RegisterNames::fields_of(*reg.layout)) {
            covered |= RegisterNames::field_mask(*f);
            if (!compared(*f, scope))
                continue;
            const int va = RegisterNames::field_value(*f, *in_a);
            const int vb = RegisterNames::field_value(*f, *in_b);
            if (va != vb)
                diff.differences.push_back(
                    {name, QLatin1String(f->name), va, vb,
                     QStringLiteral("%1.%2  %3 -> %4").arg(name, QLatin1String(f->name)).arg(va).arg(vb)});
        }
        // Example: with fields covering 0x0F, bytes 0x81 and 0x01 leave 0x80 outside them, which
        // is reported as one whole-byte entry with both bytes.
        if (scope == DiffScope::All && ((*in_a ^ *in_b) & ~covered & 0xFF))
            diff.differences.push_back({name, QString(), *in_a, *in_b,
                                        QStringLiteral("%1 byte  %2 -> %3 (bits outside its fields)")
                                            .arg(name, RegisterNames::byte_text(*in_a), RegisterNames::byte_text(*in_b))});
    }
    return diff;
}
