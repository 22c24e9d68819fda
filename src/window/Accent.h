#pragma once
// The console's accent blue, as a colour name: titles, framed buttons' text and edges.

#include <QString>

inline const QString kAccent = QStringLiteral("#1A69B3");
