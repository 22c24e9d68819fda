#pragma once
// The board's end of the serial line: a pseudo-terminal master whose slave the console opens.

#include <QByteArray>

#include <string>

class PtyEndpoint {
public:
    PtyEndpoint() = default;
    ~PtyEndpoint();
    PtyEndpoint(const PtyEndpoint&) = delete;
    PtyEndpoint& operator=(const PtyEndpoint&) = delete;

    bool open(std::string& error);
    // Makes `path` a symbolic link to the slave; a stale link left by an earlier run is replaced.
    bool make_link(const std::string& path, std::string& error);
    const std::string& slave_path() const { return slave_path_; }
    int fd() const { return master_; }

    // Reads what the console sent; empty when nothing was waiting. False on a terminal error.
    bool receive(QByteArray& bytes);
    // Sends bytes, keeping what the terminal cannot take yet for flush().
    bool send(const QByteArray& bytes);
    bool flush();
    bool has_pending() const { return !outgoing_.isEmpty(); }

    // Closes both ends as an unplugged board would: the console sees a hang-up.
    void unplug();

private:
    int master_ = -1;
    int keeper_ = -1;  // our own slave fd, so the master stays usable while the console has the port closed
    std::string slave_path_;
    std::string link_;
    QByteArray outgoing_;
};
