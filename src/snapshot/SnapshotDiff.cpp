#include "SnapshotDiff.h"

#include "RegisterCatalog.h"

namespace {

bool compared(const Field_Layout& field, Diff_Scope scope)
{
    return scope == Diff_Scope::All || Register_Catalog::is_kept_setting(field);
}

}  // namespace

Snapshot_Diff diff_snapshots(const Snapshot& a, const Snapshot& b, const QString& a_name, const QString& b_name,
                             Diff_Scope scope)
{
    Snapshot_Diff diff;
    if (a.chip != b.chip) {
        diff.error = QStringLiteral("%1 is of the %2 and %3 of the %4: no fields to compare")
                         .arg(a_name, QLatin1String(a.chip->name), b_name, QLatin1String(b.chip->name));
        return diff;
    }
    for (const Named_Register& reg : Register_Names::registers_of(*a.chip)) {
        const QString name = reg.mnemonic();
        const std::optional<int> in_a = a.byte_of(*reg.layout);
        const std::optional<int> in_b = b.byte_of(*reg.layout);
        if (!in_a && !in_b)
            continue;
        // A register of readings only is no difference in settings when one side lacks it.
        if (!in_a || !in_b) {
            if (scope == Diff_Scope::All || Register_Catalog::kept_setting_mask(*reg.layout) != 0)
                diff.differences.push_back({name, QString(), in_a, in_b,
                                            QStringLiteral("%1 only in %2").arg(name, in_a ? a_name : b_name)});
            continue;
        }
        int covered = 0;
        for (const Field_Layout* f : Register_Names::fields_of(*reg.layout)) {
            covered |= Register_Names::field_mask(*f);
            if (!compared(*f, scope))
                continue;
            const int va = Register_Names::field_value(*f, *in_a);
            const int vb = Register_Names::field_value(*f, *in_b);
            if (va != vb)
                diff.differences.push_back(
                    {name, QLatin1String(f->name), va, vb,
                     QStringLiteral("%1.%2  %3 -> %4").arg(name, QLatin1String(f->name)).arg(va).arg(vb)});
        }
        if (scope == Diff_Scope::All && ((*in_a ^ *in_b) & ~covered & 0xFF))
            diff.differences.push_back({name, QString(), *in_a, *in_b,
                                        QStringLiteral("%1 byte  %2 -> %3 (bits outside its fields)")
                                            .arg(name, Register_Names::byte_text(*in_a), Register_Names::byte_text(*in_b))});
    }
    return diff;
}
