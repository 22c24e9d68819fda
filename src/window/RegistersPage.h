#pragma once
// The seventh section page, "Registers": every register of the identified chip at a glance,
// Read all (does the chip hold what the pages show?) with the offer to show the chip's values on
// the pages or to write the pages' values to the chip, a field edited in the table and
// verified, snapshots saved, loaded and compared in flz7xx-ctl's JSON format, the offer to
// restore what the console had written to a board that was lost, and the frame trace recorded
// to a file. Its transactions go one at a time through RegisterTraffic.

#include "RegisterNames.h"
#include "Snapshot.h"

#include <QDateTime>
#include <QFrame>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MainWindow;
class PyLabel;
class PyTextPushButton;
class QTableView;
class RegisterTableModel;
class RegisterTraffic;
class TraceRecorder;
struct RegisterJob;

// The bar across the top of the window that offers, once, to restore a lost board's settings.
class RestoreBar : public QFrame
{
    Q_OBJECT

public:
    explicit RestoreBar(QWidget* parent = nullptr);
    void offer(const QString& text);

    PyLabel* RestoreText = nullptr;
    PyTextPushButton* RestoreButton = nullptr;
    PyTextPushButton* DeclineButton = nullptr;
};

class RegistersPage : public QWidget
{
    Q_OBJECT

public:
    explicit RegistersPage(MainWindow& window, QWidget* parent = nullptr);
    ~RegistersPage() override;

    // What the window tells the page.
    void chip_identified(int devid, bool connected);
    void connection_lost();
    // Shown, the page asks for room for a dozen rows of its table; behind another page, for no
    // more than its neighbours, which share its height.
    void set_page_shown(bool shown);

    // The page's operations; the buttons ask for a file first. Each answers false, and sends
    // nothing, when it cannot start; an operation started ends with operationFinished.
    bool read_all();
    bool save_snapshot(const QString& path);
    bool load_snapshot(const QString& path);
    bool compare_snapshot(const QString& path);
    bool restore_kept();
    void decline_restore();
    // After Read all found fields where the chip and the pages differ: every control takes the
    // chip's value (nothing is written), or the pages' values are written and read back.
    bool show_chip_values();
    bool write_pages();
    bool start_trace(const QString& path);
    void stop_trace();
    bool recording_trace() const;
    bool busy() const;

    // The settings the console wrote before the board was lost, kept for the restore.
    const std::optional<Snapshot>& kept_snapshot() const { return kept_; }

    PyTextPushButton* ReadAllButton = nullptr;
    PyTextPushButton* SaveButton = nullptr;
    PyTextPushButton* LoadButton = nullptr;
    PyTextPushButton* CompareButton = nullptr;
    PyTextPushButton* TraceButton = nullptr;
    PyLabel* StatusLabel = nullptr;
    // The two answers to a Read all that found differences, shown only then.
    QWidget* PageActions = nullptr;
    PyTextPushButton* ShowChipButton = nullptr;
    PyTextPushButton* WritePagesButton = nullptr;
    QTableView* RegisterTable = nullptr;
    RegisterTableModel* table = nullptr;
    RegisterTraffic* traffic = nullptr;
    RestoreBar* Restore_Bar = nullptr;

signals:
    // "Read all", "Save", "Load", "Compare", "Restore", "Edit", "Show the chip's values" or
    // "Write the pages" has ended, done or not.
    void operationFinished(const QString& operation, bool ok);

private:
    using Done = std::function<bool(bool complete, const QString& why)>;
    struct PageDifference {
        NamedRegister reg;
        const FieldLayout* field;
        int chip;  // what the chip holds (its last answer, or what the console wrote since)
        int page;  // what the page shows
    };

    bool start(const QString& operation, std::vector<RegisterJob> jobs, Done done);
    void finished(bool complete, const QString& why);
    std::vector<RegisterJob> read_jobs() const;
    std::optional<Snapshot> snapshot_of_chip(const std::vector<RegisterJob>& jobs) const;
    // A snapshot of another chip, or one that cannot be read or sent, is refused with the reason.
    std::optional<Snapshot> snapshot_for_chip(const QString& path, const QString& operation, bool to_send);
    bool apply(const Snapshot& snapshot, const QString& operation, const QString& source);
    bool finish_apply(const QString& source, bool complete, const QString& why);
    void field_edited(const NamedRegister& reg, const FieldLayout* field, int value);
    void refuse(const QString& operation, const QString& why, bool dialog);
    void say(const QString& level, const QString& text);
    void forget_defaults();
    // What the pages stand for in a field: what its control shows or, where no control shows
    // it, what the register model writes with its register.
    int page_value(const FieldLayout& field) const;
    bool page_shows(const FieldLayout& field, int value) const;
    int page_byte(const NamedRegister& reg) const;
    std::vector<PageDifference> page_differences() const;
    // Marks the fields where the chip and the pages differ, once Read all has compared them.
    void compare_with_pages();
    void update_buttons();
    void lay_out_spans();
    void choose_file(const QString& title, bool saving, const std::function<bool(const QString&)>& use);
    // Where a snapshot dialog opens: the folder last used, else the user's documents.
    QString snapshot_folder() const;

    const ChipMap* chip() const;
    QString gate() const;
    // What the console wrote of the chip's settings this connection, as a snapshot to restore.
    Snapshot written_settings() const;
    // The batch's reads found the chip back at its defaults where the console had written others.
    bool reads_show_a_reset(const std::vector<RegisterJob>& jobs) const;
    void offer_after_reset();

    MainWindow& window_;
    QString operation_;
    Done done_;
    std::unique_ptr<TraceRecorder> recorder_;
    std::optional<Snapshot> kept_;
    QDateTime lost_at_;
    bool offer_pending_ = false;
    bool reset_offered_ = false;  // the restore bar stands for a chip reset while connected
    bool comparing_pages_ = false;
    QString last_folder_;
};
