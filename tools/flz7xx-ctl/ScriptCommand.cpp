// run: a script of subcommands over one connection, checked whole before anything is sent.

#include "Commands.h"
#include "CtlError.h"
#include "CtlLookups.h"
#include "NumberOptions.h"
#include "StopSignal.h"

#include <QFile>
#include <QProcess>

#include <cstdio>
#include <thread>

namespace {

// One parsed script line; only the members of its kind are filled, and run_script sets where and
// text after parsing.
struct Step {
    enum class Kind { Identify, Read, Write, Output, Sleep, Expect } kind = Kind::Identify;
    QString where;  // "FILE:LINE"
    QString text;   // the line as written
    QStringList registers;
    Write_Request write;
    OutputRequest output;
    std::chrono::milliseconds sleep{0};
    QString expect_reg, expect_field;
    int expect_value = 0;
};


// The first word, lowercased, picks the kind, and any other first word is taken as an output step;
// parse_output then gets the whole word list, command included. Each branch checks against the
// register model without a board, so mistakes show up before connecting.
Step parse_step(const QStringList& words)
{
    Step step;
    const QString command = words.front().toLower();
    const QStringList args = words.mid(1);
    if (command == QLatin1String("identify")) {
        if (!args.isEmpty())
            usage(QStringLiteral("identify takes nothing more"));
        step.kind = Step::Kind::Identify;
    } else if (command == QLatin1String("read")) {
        if (args.isEmpty())
            usage(QStringLiteral("read: name at least one register"));
        step.kind = Step::Kind::Read;
        step.registers = args;
        check_read(args);
    } else if (command == QLatin1String("write")) {
        step.kind = Step::Kind::Write;
        // Options may come anywhere; the first other word is the register and the rest are
        // assignments. A trailing "--from" with no value falls through to the "unknown option"
        // error.
        for (int i = 0; i < args.size(); ++i) {
            const QString& a = args[i];
            if (a == QLatin1String("--defaults"))
                step.write.defaults = true;
            else if (a == QLatin1String("--no-verify"))
                step.write.verify = false;
            else if (a == QLatin1String("--from") && i + 1 < args.size())
                step.write.from = args[++i];
            else if (a.startsWith(QLatin1String("--from=")))
                step.write.from = a.mid(7);
            else if (a.startsWith(QLatin1String("--")))
                usage(QStringLiteral("write: unknown option %1").arg(a));
            else if (step.write.reg.isEmpty())
                step.write.reg = a;
            else
                step.write.assignments << a;
        }
        if (step.write.reg.isEmpty())
            usage(QStringLiteral("write: name the register"));
        check_write(step.write);
    } else if (command == QLatin1String("sleep")) {
        if (args.size() != 1)
            usage(QStringLiteral("sleep: expected 'sleep SECONDS'"));
        step.kind = Step::Kind::Sleep;
        step.sleep = NumberOptions::seconds(QStringLiteral("sleep"), args[0]);
    } else if (command == QLatin1String("expect")) {
        const QString form = QStringLiteral("expect: expected 'expect REG.FIELD=VALUE'");
        if (args.size() != 1)
            usage(form);
        const QString& a = args[0];
        // The first dot must come after index 0, and the first '=' at least two places after it:
        // "OUTMOD.X=1" passes, while ".X=1", "OUTMOD.=1", "A=1.X" and a missing '=' (index -1) are
        // refused.
        const int dot = a.indexOf(QLatin1Char('.'));
        const int equals = a.indexOf(QLatin1Char('='));
        if (dot <= 0 || equals <= dot + 1)
            usage(form);
        step.kind = Step::Kind::Expect;
        step.expect_reg = a.left(dot);
        step.expect_field = a.mid(dot + 1, equals - dot - 1);
        const std::optional<int> value = parse_register_value(a.mid(equals + 1));
        if (!value)
            usage(QStringLiteral("%1: the value must be a whole number, decimal, 0x hex or 0b binary").arg(a));
        step.expect_value = *value;
        // Some chip must have the field; which one is the board's is known after the identification.
        bool known = false;
        QString why;
        // It is enough for any candidate register to have the field; why keeps the last failure's
        // message for the error.
        for (const NamedRegister& reg : require_candidates(step.expect_reg)) {
            try {
                require_field(reg, step.expect_field);
                known = true;
            } catch (const CtlError& error) {
                why = error.message();
            }
        }
        if (!known)
            usage(why);
    } else {
        step.kind = Step::Kind::Output;
        step.output = parse_output(words);
    }
    return step;
}

// The second check, once the board's chip is known; identify and sleep steps need no chip.
void check_on_chip(const Step& step, const ChipMap& chip)
{
    switch (step.kind) {
    case Step::Kind::Read: check_read_on_chip(step.registers, chip); break;
    case Step::Kind::Write: check_write_on_chip(step.write, chip); break;
    case Step::Kind::Output: check_output_on_chip(step.output, chip); break;
    case Step::Kind::Expect: require_field(require_on_chip(step.expect_reg, chip), step.expect_field); break;
    case Step::Kind::Identify:
    case Step::Kind::Sleep: break;
    }
}

// Each step's exit code goes back to run_script, which stops the script at the first code that is
// not OK.
int run_step(ConnectedBoard& board, const GlobalOptions& options, const Step& step)
{
    switch (step.kind) {
    case Step::Kind::Identify: return run_identify_on(board, options);
    case Step::Kind::Read: return run_read_on(board, options, step.registers);
    case Step::Kind::Write: return run_write_on(board, options, step.write);
    case Step::Kind::Output: return run_output_on(board, options, step.output);
    case Step::Kind::Sleep:
        board.session().trace().note(QStringLiteral("sleep %1 ms").arg(step.sleep.count()));
        // With a stop signal, wait_for returning true means a stop came during the wait, and that
        // becomes StopRequested; without one the sleep cannot be cut short.
        if (options.stop) {
            if (options.stop->wait_for(step.sleep))
                throw StopRequested{};
        } else {
            std::this_thread::sleep_for(step.sleep);
        }
        return ExitCode::OK;
    case Step::Kind::Expect: {
        const NamedRegister reg = require_on_chip(step.expect_reg, board.chip());
        const FieldLayout& field = require_field(reg, step.expect_field);
        // The whole register is read from the board and the field's bits taken from it; a mismatch
        // goes to stderr and returns DIFFERENT instead of throwing, so the outputs are still
        // switched off by run_script.
        const int value = RegisterNames::field_value(field, board.session().read(reg));
        if (value == step.expect_value)
            return ExitCode::OK;
        const QByteArray message = QStringLiteral("flz7xx-ctl: %1: expected %2 %3=%4, read %5\n")
                                       .arg(step.where, reg.title(), QLatin1String(field.name))
                                       .arg(step.expect_value)
                                       .arg(value)
                                       .toUtf8();
        std::fwrite(message.constData(), 1, static_cast<std::size_t>(message.size()), stderr);
        return ExitCode::DIFFERENT;
    }
    }
    return ExitCode::OK;
}

QString read_script(const QString& path)
{
    QFile file;
    // "-" opens stdin; otherwise the comma expression sets the file name before opening it.
    const bool opened = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                   : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened)
        usage(QStringLiteral("cannot read the script %1").arg(path));
    return QString::fromUtf8(file.readAll());
}

}  // namespace

int run_script(const GlobalOptions& options, const QString& path)
{
    // name is the FILE part of each step's "FILE:LINE".
    const QString name = path == QLatin1String("-") ? QStringLiteral("<stdin>") : path;
    std::vector<Step> steps;
    const QStringList lines = read_script(path).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // Lines are trimmed, and blank lines and lines starting with '#' are skipped; numbering
        // counts every line from 1, so the third line of s.txt is "s.txt:3".
        const QString text = lines[i].trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        const QString where = QStringLiteral("%1:%2").arg(name).arg(i + 1);
        // splitCommand honours quoting; only a whole word starting with '#' cuts the line, so
        // "a#b" stays one word.
        QStringList words = QProcess::splitCommand(text);
        // A word that starts with '#' starts a comment to the end of the line.
        for (int w = 0; w < words.size(); ++w) {
            if (words[w].startsWith(QLatin1Char('#'))) {
                words = words.mid(0, w);
                break;
            }
        }
        if (words.isEmpty())
            continue;
        // Parse errors are thrown again with the location in front and the same exit code.
        try {
            Step step = parse_step(words);
            step.where = where;
            step.text = text;
            steps.push_back(std::move(step));
        } catch (const CtlError& error) {
            throw CtlError(error.exit_code(), where + QStringLiteral(": ") + error.message());
        }
    }

    // The board is connected only after the whole script has parsed, so a bad line means nothing
    // is sent.
    ConnectedBoard board(options);
    // Every step is checked against the actual chip before the first one runs.
    for (const Step& step : steps) {
        try {
            check_on_chip(step, board.chip());
        } catch (const CtlError& error) {
            throw CtlError(error.exit_code(), step.where + QStringLiteral(": ") + error.message());
        }
    }
    // A stop is checked before each step; any exception, or an exit code other than OK, switches
    // the outputs off before the script ends.
    for (const Step& step : steps) {
        int code = ExitCode::OK;
        try {
            if (options.stop && options.stop->stopped())
                throw StopRequested{};
            board.session().trace().note(step.where + QStringLiteral(": ") + step.text);
            code = run_step(board, options, step);
        } catch (const CtlError& error) {
            switch_outputs_off(board);
            throw CtlError(error.exit_code(), step.where + QStringLiteral(": ") + error.message());
        } catch (...) {
            switch_outputs_off(board);
            throw;
        }
        if (code != ExitCode::OK) {
            // An expect has said why; a write's bits that did not stick are listed above.
            if (step.kind != Step::Kind::Expect) {
                const QByteArray message = QStringLiteral("flz7xx-ctl: %1: the script stops here (exit %2)\n")
                                               .arg(step.where)
                                               .arg(code)
                                               .toUtf8();
                std::fwrite(message.constData(), 1, static_cast<std::size_t>(message.size()), stderr);
            }
            switch_outputs_off(board);
            return code;
        }
    }
    return ExitCode::OK;
}
