#pragma once
// The event loop every program of the project runs, on every thread: Qt's own, not GLib's.
//
// A connected console posts a handful of events a second across threads (the poller's requests,
// each decoded answer, each log line). GLib's loop writes its wake-up descriptor once per posted
// event and polls twice per pass; Qt's own loop writes it once per pass. Nothing here needs
// GLib: the console shows no native GTK dialogs, which are what would.
//
// Call before the application object exists: Qt picks the loop when it creates the first one.

#include <QByteArray>
#include <QtGlobal>

inline void prefer_plain_event_loop()
{
    // A user's own setting wins, an empty one included, which asks for GLib's loop.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", QByteArrayLiteral("1"));
}
