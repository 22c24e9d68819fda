#pragma once
// What the user did to the chip since it was identified, kept as the flz7xx-ctl run script that
// sends the same requests again: every register write, line switch, pulse, PWM change and Clear
// Faults, in order, with the pauses between them. The window hands it each request as it goes
// out; polls and reads never reach it. Times are milliseconds of one steady clock.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

struct ChipMap;

class SessionScript
{
public:
    // Pauses shorter than this are left out; the rest are rounded to a tenth of a second.
    static constexpr qint64 SHORTEST_PAUSE_MS = 50;
    // A longer pause is shortened to this, and says so.
    static constexpr qint64 LONGEST_PAUSE_MS = 60000;

    // A new identification: the chip's session starts empty.
    void start(const ChipMap& chip, const QDateTime& identified_at);
    const ChipMap* chip() const { return chip_; }
    bool empty() const { return actions_.empty(); }

    // A register write or a control line's level that went out. `pulse_ms` is the length of the
    // pulse a strobe-on starts (a timer will switch it off), 0 for none.
    void register_written(int command, int value, qint64 at_ms, int pulse_ms = 0);
    // A PWM frame that went out: its code and both data bytes.
    void pwm_sent(int command, int first, int second, qint64 at_ms);
    // Clear Faults: the fault register's read, which lets go what the chip latched.
    void faults_cleared(qint64 at_ms);

    // The lines that replay the session, with the sleeps between them; no header.
    QStringList lines() const;
    // The whole file: a header of "# " lines (what it is, the chip, the dates, the console's
    // version), then the lines.
    QString text(const QString& console_version, const QDateTime& saved_at) const;

private:
    // A pulse's timer may end it this much before its length.
    static constexpr qint64 PULSE_SLACK_MS = 20;
    struct Action {
        QStringList lines;  // what replays it; a comment line explains what cannot be replayed
        qint64 at_ms = 0;
        int pulse_ms = 0;         // a strobe-on a timer ends
        bool strobe_off = false;  // a strobe-off, which may end that pulse
    };
    void add(Action action);

    const ChipMap* chip_ = nullptr;
    QDateTime identified_at_;
    std::vector<Action> actions_;
};
