#pragma once
// How a chip's build step reconfigures the shared page controls:
//   1. remove every handler connection an earlier build step made;
//   2. bring every page control back to its state at construction;
//   3. apply the chip's settings, in their table order;
//   4. connect the chip's handlers.
// Steps 1 to 3 run with no handler connected, so a build step never writes to the chip, and
// afterwards each control drives exactly one handler: the one of the chip last identified.

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class MainWindow;

// One setting of a build step, applied to the window's controls.
using Setting = std::function<void(MainWindow&)>;
// One handler connection of a build step; the connection is kept so that the next build
// step can remove it.
using Connector = std::function<QMetaObject::Connection(MainWindow&)>;

struct ChipConfiguration {
    std::vector<Setting> settings;
    std::vector<Connector> connections;
};

// The state of the page controls at construction: what step 2 restores.
class ControlSnapshot
{
public:
    // Records the control's present state as its construction state.
    void track(QWidget* control);
    void restore() const;
    int size() const { return static_cast<int>(states_.size()); }

private:
    struct State {
        QPointer<QWidget> control;
        bool hidden = false;
        bool enabled = true;
        QString tool_tip;
        QString text;         // label caption
        bool checked = false; // toggle or mode button
        QStringList items;    // selector entries
        int index = -1;       // selector's current entry
        QString placeholder;  // selector's text while no entry is current
        int minimum = 0;      // slider range and position
        int maximum = 0;
        int value = 0;
    };
    std::vector<State> states_;
};

class Reconfigurator
{
public:
    void run(MainWindow& window, const ControlSnapshot& construction, const ChipConfiguration& chip);
    // Removes every handler connection made so far.
    void disconnectAll();
    int connectionCount() const { return static_cast<int>(connections_.size()); }

private:
    QList<QMetaObject::Connection> connections_;
};
