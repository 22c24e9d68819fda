#pragma once
// flz7xx-ctl run as a user runs it, for the end-to-end tests: its exit code and both outputs.

#include "SimProcess.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

// The identification request every connection starts with, as the simulator logs it.
inline const char* const DEVID_REQUEST = "RX AF FF 05 02 01 00 FF AF 82 00";

inline QStringList lines_of(const QString& text) { return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

struct CtlResult {
    int exit_code = -1;  // -1: crashed or did not finish
    QString out;
    QString err;
};

// Extra environment: name and value pairs set for this run only.
using CtlEnvironment = std::vector<std::pair<QString, QString>>;

inline CtlResult ctl(const QStringList& args, const CtlEnvironment& environment = {})
{
    QProcess process;
    process.setProgram(QStringLiteral(FLZ_BIN_DIR "/flz7xx-ctl"));
    process.setArguments(args);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A developer's own defaults must not leak into the tests.
    env.remove(QStringLiteral("FLZ7XX_PORT"));
    env.remove(QStringLiteral("FLZ7XX_SETTLE_MS"));
    for (const auto& [name, value] : environment)
        env.insert(name, value);
    process.setProcessEnvironment(env);
    process.start();
    CtlResult result;
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        return result;
    }
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    if (process.exitStatus() == QProcess::NormalExit)
        result.exit_code = process.exitCode();
    return result;
}

// The tool on the simulator's port, without the settle a real board needs, and with a timeout
// no loaded machine reaches unless the board really stays silent.
inline QStringList on(const SimProcess& sim, const QStringList& args)
{
    QStringList all{QStringLiteral("--port"), sim.port()};
    if (!args.contains(QStringLiteral("--settle-ms")))
        all << QStringLiteral("--settle-ms") << QStringLiteral("0");
    if (!args.contains(QStringLiteral("--timeout-ms")))
        all << QStringLiteral("--timeout-ms") << QStringLiteral("20000");
    return all + args;
}

inline std::unique_ptr<SimProcess> board(const QStringList& args)
{
    auto sim = std::make_unique<SimProcess>(args);
    EXPECT_TRUE(sim->started());
    return sim;
}

inline std::unique_ptr<SimProcess> chip(const char* number, QStringList more = {})
{
    return board(QStringList{QStringLiteral("--chip"), QString::fromLatin1(number)} + more);
}

inline QJsonObject json_of(const QString& text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

inline QString write_file(const QTemporaryDir& dir, const QString& name, const QString& content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content.toUtf8());
    return path;
}

// A snapshot file of `chip` with the given "registers" list, as a user might write it by hand.
inline QString snapshot_file(const QTemporaryDir& dir, const QString& name, const char* chip, const char* registers,
                             const char* more = "")
{
    return write_file(dir, name,
                      QStringLiteral(R"({"format": "flz7xx-ctl snapshot", "version": 1, "chip": "%1"%3, "registers": %2})")
                          .arg(QLatin1String(chip), QLatin1String(registers), QLatin1String(more)));
}
