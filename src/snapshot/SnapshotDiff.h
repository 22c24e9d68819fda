#pragma once
// Two snapshots of one chip compared field by field. By default only the settings: two boards
// that differ in an ADC result or a fault flag are configured alike.

#include "Snapshot.h"

#include <QString>

#include <optional>
#include <vector>

enum class DiffScope {
    Settings,  // the settings a read reports back
    All,       // also the readings, write-only bits and bits outside any field
};

struct SnapshotDifference {
    QString reg;    // "OUTMOD"
    QString field;  // "LED_MOD"; empty for a register only one side has, or bits outside its fields
    std::optional<int> a;
    std::optional<int> b;
    QString text;   // "OUTMOD.LED_MOD  0 -> 3"
};

struct SnapshotDiff {
    std::vector<SnapshotDifference> differences;
    QString error;  // the snapshots are of two chips: nothing to compare
};

// `a_name` and `b_name` name the snapshots in the texts ("OUTMOD only in a.json").
SnapshotDiff diff_snapshots(const Snapshot& a, const Snapshot& b, const QString& a_name, const QString& b_name,
                             DiffScope scope);
