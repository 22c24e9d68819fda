#pragma once
// A pseudo-terminal pair for link tests: the test holds the master end and plays the board;
// the code under test opens slavePath() like a serial port.

#include <QByteArray>
#include <QString>

#include <chrono>

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master_ >= 0; }
    QString slavePath() const { return slave_path_; }

    // Writes everything to the master end (what the board sends).
    bool send(const QByteArray& bytes);
    // Reads what the console wrote until `count` bytes came or the deadline passed.
    QByteArray receive(int count, std::chrono::milliseconds deadline = std::chrono::seconds(10));
    // Closes the master end: the slave side sees a hang-up, as when a board is unplugged.
    void hangUp();

private:
    int master_ = -1;
    QString slave_path_;
};
