/*
 * The Registers page: buttons that read every register, save, load or compare snapshots and record
 * a frame trace, above a table whose model is fed by RegisterTraffic's chipRead and consoleWrote
 * signals. Each operation builds a list of RegisterJobs and hands it to start() with a Done
 * callback; when the traffic emits finished, that callback reads the jobs' answers and reports
 * through say(), and a non-Restore batch may then be found to show a reset. On a loss,
 * connection_lost keeps the bytes the console wrote in kept_, and chip_identified offers them back
 * through the restore bar when the same chip is identified again. Once a complete Read all has
 * run, comparing_pages_ stays on, and every later write or answer compares the pages' controls
 * with the table again; this feeds the marks and the Show/Write buttons.
 */
#include "RegistersPage.h"
#include "SaveNames.h"

#include "Accent.h"
#include "CommandTable.h"
#include "FieldControls.h"
#include "LogBox.h"
#include "MainWindow.h"
#include "PyStyledWidgets.h"
#include "PyTextPushButton.h"
#include "RegisterCatalog.h"
#include "RegisterClass.h"
#include "RegisterTableModel.h"
#include "RegisterTraffic.h"
#include "SnapshotDiff.h"
#include "StuckBits.h"
#include "System_Mod.h"
#include "TraceRecorder.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <bitset>
#include <utility>
#include <set>

namespace {

// Every page button has the same accent colours and a height of 35. The object name and the
// accessible name (the text the button starts with) are set here; checked_text is passed on for
// checkable buttons.
PyTextPushButton* pageButton(const char* name, const QString& text, int width, bool checkable = false,
                             const QString& checked_text = QString())
{
    auto* button = new PyTextPushButton(text, width, 35, QColor(kAccent), QColor("#E3E6F1"), QColor(kAccent),
                                        QEasingCurve::OutQuint, checkable, checked_text);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(text);
    return button;
}

// Only a count of exactly 1 takes the singular, so 0 gives "0 registers".
QString plural(int count, const QString& one, const QString& many) { return count == 1 ? one : many; }

// The last component of the path. It is used in messages and as the name shown for a comparison.
QString file_name(const QString& path) { return QFileInfo(path).fileName(); }

// The status text at start. chip_identified puts it back for each new connection.
const QString kStatusAtStart = QStringLiteral("Read all shows what the chip holds.");
// The table's minimum height while another page is shown, so that it asks for no more room than
// its neighbours.
constexpr int kTableMinimumHeight = 120;
// How many rows the table's minimum height holds while its own page is shown.
constexpr int kRowsShown = 12;

// A field's value typed in its cell: the editor takes the room its largest number needs, even
// where the column is narrower.
class ValueEditor : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The spin box runs from 0 to the model's MaximumRole value for that cell. If the model gives
    // 7 (a 3-bit field, say), 0 to 7 is accepted. A role the model leaves empty converts to 0,
    // which allows only 0.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* editor = new QSpinBox(parent);
        editor->setFrame(false);
        editor->setAlignment(Qt::AlignCenter);
        editor->setRange(0, index.data(RegisterTableModel::MaximumRole).toInt());
        return editor;
    }
    // The editor keeps the cell's height and position but never gets narrower than its own size
    // hint. In a 52-pixel value column, an editor whose hint is 70 is 70 wide and covers part of
    // the next column.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        QRect area = option.rect;
        area.setWidth(std::max(area.width(), editor->sizeHint().width()));
        editor->setGeometry(area);
    }
};

}  // namespace

// A yellow framed bar holding a message and two buttons. It starts hidden, and only offer() shows
// it; the page connects the buttons.
RestoreBar::RestoreBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("RestoreBar"));
    setStyleSheet(QStringLiteral("#RestoreBar {background: #FFF3CD; border: 1px solid #E6D39A; border-radius: 12px}"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 6, 10, 6);
    layout->setSpacing(10);
    RestoreText = new PyLabel(QString(), 14, QStringLiteral("#5C4A00"));
    RestoreText->setObjectName(QStringLiteral("RestoreText"));
    RestoreText->setWordWrap(true);
    RestoreButton = pageButton("RestoreButton", QStringLiteral("Restore"), 80);
    DeclineButton = pageButton("DeclineButton", QStringLiteral("Keep defaults"), 110);
    layout->addWidget(RestoreText, 1);
    layout->addWidget(RestoreButton);
    layout->addWidget(DeclineButton);
    hide();
}

// A second offer replaces the text of the first.
void RestoreBar::offer(const QString& text)
{
    RestoreText->setText(text);
    show();
}

// Builds the buttons, the table and the traffic, then wires them. Every connection to the
// traffic's signals is made here, once, so each signal reaches the table before the page.
RegistersPage::RegistersPage(MainWindow& window, QWidget* parent) : QWidget(parent), window_(window)
{
    setObjectName(QStringLiteral("RegistersFrame"));
    setToolTip(QStringLiteral("Registers"));

    ReadAllButton = pageButton("ReadAllButton", QStringLiteral("Read all"), 80);
    SaveButton = pageButton("SaveButton", QStringLiteral("Save…"), 70);
    LoadButton = pageButton("LoadButton", QStringLiteral("Load…"), 70);
    CompareButton = pageButton("CompareButton", QStringLiteral("Compare…"), 85);
    TraceButton = pageButton("TraceButton", QStringLiteral("Record trace…"), 105, true, QStringLiteral("Stop trace"));
    StatusLabel = new PyLabel(kStatusAtStart, 13, QStringLiteral("#4D4D4D"));
    StatusLabel->setObjectName(QStringLiteral("RegistersStatus"));
    StatusLabel->setWordWrap(true);
    ShowChipButton = pageButton("ShowChipButton", QStringLiteral("Show the chip's values"), 150);
    ShowChipButton->setToolTip(QStringLiteral("Every control takes the value the chip holds; nothing is written"));
    WritePagesButton = pageButton("WritePagesButton", QStringLiteral("Write the pages"), 120);
    WritePagesButton->setToolTip(QStringLiteral("The pages' values are written to the chip and read back"));
    // Holds the two page actions. update_buttons shows it only while the pages are being compared,
    // some field differs and no batch runs.
    PageActions = new QWidget;
    PageActions->setObjectName(QStringLiteral("PageActions"));
    auto* actions = new QHBoxLayout(PageActions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(8);
    actions->addWidget(ShowChipButton);
    actions->addWidget(WritePagesButton);
    actions->addStretch(1);
    PageActions->hide();

    // The model is parented to the page; the view only displays it.
    table = new RegisterTableModel(this);
    RegisterTable = new QTableView;
    RegisterTable->setObjectName(QStringLiteral("RegisterTable"));
    RegisterTable->setAccessibleName(QStringLiteral("Registers"));
    RegisterTable->setModel(table);
    RegisterTable->verticalHeader()->hide();
    RegisterTable->verticalHeader()->setDefaultSectionSize(22);
    RegisterTable->horizontalHeader()->setStretchLastSection(true);
    RegisterTable->horizontalHeader()->setHighlightSections(false);
    RegisterTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing a key starts an edit as well. Only cells that the model's flags mark editable open an
    // editor.
    RegisterTable->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
    RegisterTable->setWordWrap(false);
    // Only the value column gets the spin box editor.
    RegisterTable->setItemDelegateForColumn(RegisterTableModel::ValueColumn, new ValueEditor(RegisterTable));
    RegisterTable->setStyleSheet(QStringLiteral(
        "QTableView {border: 1px solid rgba(211, 211, 211, 160); gridline-color: #E6E6EE; "
        "font: 12px 'Barlow Semi Condensed SemiBold';}"
        "QHeaderView::section {background: #F0EFFF; color: #1A69B3; border: none; padding: 3px; "
        "font: 12px 'Barlow Semi Condensed SemiBold';}"));
    // CodeColumn has no width here: it is the last column, and the header stretches it over what
    // is left.
    const struct {
        int column;
        int width;
    } widths[] = {{RegisterTableModel::RegisterColumn, 78}, {RegisterTableModel::FieldColumn, 88},
                  {RegisterTableModel::BitsColumn, 36},     {RegisterTableModel::ValueColumn, 52},
                  {RegisterTableModel::CheckColumn, 104},   {RegisterTableModel::SourceColumn, 150},
                  {RegisterTableModel::ByteColumn, 102}};
    for (const auto& w : widths)
        RegisterTable->setColumnWidth(w.column, w.width);
    // The table scrolls inside the page: behind another page it asks for no more room than its
    // neighbours (see set_page_shown).
    RegisterTable->setMinimumSize(240, kTableMinimumHeight);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    for (PyTextPushButton* b : {ReadAllButton, SaveButton, LoadButton, CompareButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(TraceButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);
    layout->addLayout(buttons);
    layout->addWidget(StatusLabel);
    layout->addWidget(PageActions);
    layout->addWidget(RegisterTable, 1);

    // The gate is asked by run() before the batch starts and again before each send, so a
    // disconnect or a fault between two jobs stops the batch.
    traffic = new RegisterTraffic(*window_.Registers, [this] { return gate(); }, this);
    // The table is connected to the traffic before compare_with_pages below. Qt calls slots in
    // connection order, so the table already holds the new byte when the pages are compared with
    // it.
    connect(traffic, &RegisterTraffic::chipRead, table, &RegisterTableModel::chip_read);
    connect(traffic, &RegisterTraffic::consoleWrote, table, &RegisterTableModel::console_wrote);
    connect(traffic, &RegisterTraffic::logLine, this, &RegistersPage::say);
    connect(traffic, &RegisterTraffic::finished, this, &RegistersPage::finished);
    // Queued: the edit is handled from the event loop after setData has returned to the view, not
    // inside the model's call.
    connect(table, &RegisterTableModel::fieldEdited, this, &RegistersPage::field_edited, Qt::QueuedConnection);
    // A new chip resets the model with other rows, so the spans are laid out again each time.
    connect(table, &QAbstractItemModel::modelReset, this, &RegistersPage::lay_out_spans);
    // After the table has taken a write or an answer in, the pages are compared with it again.
    connect(traffic, &RegisterTraffic::chipRead, this, &RegistersPage::compare_with_pages);
    connect(traffic, &RegisterTraffic::consoleWrote, this, &RegistersPage::compare_with_pages);
    connect(ShowChipButton, &QAbstractButton::clicked, this, [this] { show_chip_values(); });
    connect(WritePagesButton, &QAbstractButton::clicked, this, [this] { write_pages(); });

    connect(ReadAllButton, &QAbstractButton::clicked, this, [this] { read_all(); });
    // choose_file ignores each of the three uses' bool results; the uses report through say() and
    // operationFinished.
    connect(SaveButton, &QAbstractButton::clicked, this, [this] {
        choose_file(QStringLiteral("Save a snapshot of the chip"), true, [this](const QString& p) { return save_snapshot(p); });
    });
    connect(LoadButton, &QAbstractButton::clicked, this, [this] {
        choose_file(QStringLiteral("Load a snapshot into the chip"), false,
                    [this](const QString& p) { return load_snapshot(p); });
    });
    connect(CompareButton, &QAbstractButton::clicked, this, [this] {
        choose_file(QStringLiteral("Compare the chip with a snapshot"), false,
                    [this](const QString& p) { return compare_snapshot(p); });
    });
    // On a click the checkable button has already toggled, and checked is the state the click
    // asked for.
    connect(TraceButton, &QAbstractButton::clicked, this, [this](bool checked) {
        // The button shows whether a trace is being recorded, whatever the click asked for.
        TraceButton->setChecked(recording_trace());
        // Unchecking stops the recording. A cancelled file dialog leaves the button unchecked,
        // because nothing is recording; start_trace checks it only on success.
        if (!checked) {
            stop_trace();
            return;
        }
        QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Record the frame trace to"),
                                                    QStringLiteral("flz7xx-trace.txt"),
                                                    QStringLiteral("Trace (*.txt *.trace);;All files (*)"));
        if (!path.isEmpty())
            start_trace(path);
    });

    // The window shows the bar across its top; until then it waits here, hidden.
    Restore_Bar = new RestoreBar(this);
    connect(Restore_Bar->RestoreButton, &QAbstractButton::clicked, this, [this] { restore_kept(); });
    connect(Restore_Bar->DeclineButton, &QAbstractButton::clicked, this, [this] { decline_restore(); });
    // A disconnect ends what the page offered for that connection.
    connect(window_.ConnectButton, &QAbstractButton::toggled, this, [this](bool connected) {
        // Connecting is left to chip_identified, which runs once the chip is known.
        if (connected)
            return;
        Restore_Bar->hide();
        table->set_editable(false);
        comparing_pages_ = false;
        table->set_page_differences({});
        // The batch is cancelled first, so its finished comes before the waiting lines are
        // cleared. After the clear, a late answer from the old connection matches no request and
        // is taken as a read.
        traffic->cancel(QStringLiteral("the connection ended"));
        traffic->forget_requests();
        // A close is noted only while a port open time is known.
        if (recorder_ && System_Mod::SYS_MOD_Opened_At())
            recorder_->note(QStringLiteral("close %1").arg(window_.connected_port));
        update_buttons();
    });
    update_buttons();
}

// recorder_ is destroyed after this body, so the observer is detached while the recorder still
// exists.
RegistersPage::~RegistersPage()
{
    // No frame may reach a recorder that is gone.
    if (recorder_)
        System_Mod::SYS_MOD_Set_Frame_Observer(nullptr);
}

// Null until an identified device id maps to a known chip.
const ChipMap* RegistersPage::chip() const { return table->chip(); }

// The minimum height holds the header, kRowsShown rows, a horizontal scroll bar and both frame
// edges. With a 24-pixel header, 22-pixel rows, a 17-pixel scroll bar and a 1-pixel frame, that is
// 24 + 264 + 17 + 2 = 307.
void RegistersPage::set_page_shown(bool shown)
{
    // A scroll bar along the bottom, on a narrow window, takes no row away.
    const int rows = RegisterTable->horizontalHeader()->sizeHint().height() +
                     kRowsShown * RegisterTable->verticalHeader()->defaultSectionSize() +
                     RegisterTable->horizontalScrollBar()->sizeHint().height() + 2 * RegisterTable->frameWidth();
    RegisterTable->setMinimumHeight(shown ? rows : kTableMinimumHeight);
}

// An empty string opens the gate, and any text is the reason given for a refusal.
QString RegistersPage::gate() const
{
    if (!chip() || !window_.isDeviceConnected)
        return QStringLiteral("no chip is connected");
    // Answers are held back while a fault is latched: nothing would come back.
    if (window_.Registers->FLZ710_FLT_INF != 0 || window_.Registers->FLZ720_FLT_INF != 0)
        return QStringLiteral("a fault is latched; clear the faults first");
    return QString();
}

bool RegistersPage::busy() const { return traffic->busy(); }

// Every line goes to the log. DEBUG lines never reach the status label. WARNING and ERROR turn it
// red, and INFO puts the default colour back.
void RegistersPage::say(const QString& level, const QString& text)
{
    window_.Main_Logs->log(level, text);
    if (level != QLatin1String("DEBUG")) {
        StatusLabel->setText(text);
        const bool bad = level == QLatin1String("WARNING") || level == QLatin1String("ERROR");
        StatusLabel->setStyleSheet(bad ? QStringLiteral("color: #B3261E;") : QString());
    }
}

// Called before and after each batch starts and when a connection changes. TraceButton is not
// among these buttons, so a trace can be started with no chip connected.
void RegistersPage::update_buttons()
{
    const bool usable = chip() && window_.isDeviceConnected && !busy();
    for (PyTextPushButton* b : {ReadAllButton, SaveButton, LoadButton, CompareButton, ShowChipButton, WritePagesButton})
        b->setEnabled(usable);
    PageActions->setVisible(comparing_pages_ && table->differs_from_pages() && !busy());
}

// clearSpans comes first because a new chip's rows differ from the last one's.
void RegistersPage::lay_out_spans()
{
    RegisterTable->clearSpans();
    // One register's name, code, byte and source stand once beside all of its fields.
    for (const auto& [first, rows] : table->register_spans()) {
        // A one-row register needs no span. One with three fields at rows 4 to 6 gets spans of
        // three rows from row 4 in each listed column.
        if (rows < 2)
            continue;
        for (int column : {RegisterTableModel::RegisterColumn, RegisterTableModel::CodeColumn,
                           RegisterTableModel::ByteColumn, RegisterTableModel::SourceColumn})
            RegisterTable->setSpan(first, column, rows, 1);
    }
}

QString RegistersPage::snapshot_folder() const
{
    // The last folder is used only while it still exists as a directory.
    if (!last_folder_.isEmpty() && QFileInfo(last_folder_).isDir())
        return last_folder_;
    return documents_folder();
}

// Saving suggests a dated file name in the folder; opening starts in the folder. A cancelled
// dialog leaves the remembered folder unchanged, and a chosen file's folder becomes the next
// default.
void RegistersPage::choose_file(const QString& title, bool saving, const std::function<bool(const QString&)>& use)
{
    const QString filter = QStringLiteral("Snapshots (*.json);;All files (*)");
    const QDir folder(snapshot_folder());
    const QString suggested =
        chip() ? folder.filePath(dated_file_name(chip()->name, QStringLiteral("snapshot"), QStringLiteral("json")))
               : folder.path();
    const QString path = saving ? QFileDialog::getSaveFileName(this, title, suggested, filter)
                                : QFileDialog::getOpenFileName(this, title, folder.path(), filter);
    if (path.isEmpty())
        return;
    last_folder_ = QFileInfo(path).absolutePath();
    use(path);
}

// ---- identification, loss and restore ----

void RegistersPage::chip_identified(int devid, bool connected)
{
    // An unknown device id gives null. The table then has no chip, nothing can be edited and the
    // buttons stay disabled.
    const ChipMap* found = RegisterNames::chip_by_devid(devid);
    // A new connection starts afresh: nothing written or read on it yet, nothing said about it.
    table->set_chip(found);
    table->set_editable(connected && found);
    comparing_pages_ = false;
    StatusLabel->setText(kStatusAtStart);
    StatusLabel->setStyleSheet(QString());
    // The build step has put the pages at the chip's defaults: the next write of a register
    // carries what they show, not what an earlier connection left in the register model.
    if (found)
        forget_defaults();
    update_buttons();
    if (!connected || !found)
        return;
    // The offer is made at most once per loss, and only when the same chip comes back; otherwise a
    // bar still showing from before is hidden.
    if (!offer_pending_ || !kept_ || kept_->chip != found) {
        Restore_Bar->hide();
        return;
    }
    offer_pending_ = false;
    const int count = int(kept_->registers.size());
    Restore_Bar->offer(QStringLiteral("The %1 was lost at %2. Restore the %3 %4 the console had written to it, "
                                      "each read back to check?")
                           .arg(QLatin1String(found->name), lost_at_.toString(QStringLiteral("HH:mm:ss")))
                           .arg(count)
                           .arg(plural(count, QStringLiteral("register"), QStringLiteral("registers"))));
}

// Runs while the table still has the chip, so the bytes written before the loss can be collected.
// If nothing was written, the early return leaves kept_ and the offer flags as they were.
void RegistersPage::connection_lost()
{
    if (recorder_)
        recorder_->note(QStringLiteral("port lost"));
    const ChipMap* lost = chip();
    if (!lost)
        return;
    Snapshot kept = written_settings();
    table->set_editable(false);
    update_buttons();
    if (kept.registers.empty())
        return;
    kept_ = std::move(kept);
    lost_at_ = QDateTime::currentDateTime();
    offer_pending_ = true;
    // Cleared so that declining this offer puts the register model back to defaults.
    reset_offered_ = false;
    say(QStringLiteral("INFO"), QStringLiteral("The console keeps the %1 %2 it wrote to the %3, to offer them back "
                                               "when an %3 is connected again")
                                    .arg(kept_->registers.size())
                                    .arg(plural(int(kept_->registers.size()), QStringLiteral("register"),
                                                QStringLiteral("registers")),
                                         QLatin1String(lost->name)));
}

// Requires a chip. Only registers that hold settings and that the console wrote since
// identification are kept, each with its last written byte.
Snapshot RegistersPage::written_settings() const
{
    Snapshot kept;
    kept.chip = chip();
    kept.device_id = chip()->devid;
    kept.port = window_.connected_port;
    kept.taken_at = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    for (const NamedRegister& reg : table->registers())
        if (const std::optional<int> byte = table->written_byte(*reg.layout);
            byte && RegisterCatalog::holds_settings(*reg.layout))
            kept.registers.push_back({reg, *byte});
    return kept;
}

// An example, with kept-setting mask 0x0F and defaults 0x00, where the console wrote 0x05. Then
// written_other is 0x05, two bits. An answer of 0x00 counts those 2 bits, which is enough. An
// answer of 0x01 makes the whole batch show no reset.
bool RegistersPage::reads_show_a_reset(const std::vector<RegisterJob>& jobs) const
{
    // A chip whose power was cycled holds its defaults again: every register the console had
    // set to something else, read in this batch, is back at its defaults. One bit alone could
    // as well be a stuck bit: it takes two that went back.
    int bits_back = 0;
    for (const RegisterJob& job : jobs) {
        // Only successful reads of settings registers that the console wrote are evidence.
        if (job.kind != RegisterJob::Kind::Read || !job.answer || !job.answer_ok ||
            !RegisterCatalog::holds_settings(*job.reg.layout))
            continue;
        const std::optional<int> wrote = table->written_byte(*job.reg.layout);
        if (!wrote)
            continue;
        int kept = 0;
        for (const FieldLayout* f : RegisterNames::fields_of(*job.reg.layout))
            if (RegisterCatalog::is_kept_setting(*f))
                kept |= RegisterNames::field_mask(*f);
        const int defaults = RegisterCatalog::default_byte(*job.reg.layout);
        const int written_other = (*wrote ^ defaults) & kept;
        // A register written at its defaults cannot show a reset.
        if (written_other == 0)
            continue;
        // One read register whose kept bits are not at defaults rules out a reset for the whole
        // batch.
        if (((*job.answer ^ defaults) & kept) != 0)
            return false;
        bits_back += std::bitset<8>(static_cast<unsigned>(written_other)).count();
    }
    return bits_back >= 2;
}

// Nothing is offered when the console wrote nothing, or when the bar is already showing (a loss
// offer, say). reset_offered_ makes a decline leave the pages as they are.
void RegistersPage::offer_after_reset()
{
    Snapshot kept = written_settings();
    if (kept.registers.empty() || Restore_Bar->isVisible())
        return;
    const int count = int(kept.registers.size());
    kept_ = std::move(kept);
    reset_offered_ = true;
    offer_pending_ = false;
    say(QStringLiteral("WARNING"), QStringLiteral("The %1 appears to have been reset: registers the console had "
                                                  "written read back at their defaults")
                                       .arg(QLatin1String(chip()->name)));
    Restore_Bar->offer(QStringLiteral("The %1 appears to have been reset at %2. Restore the %3 %4 the console had "
                                      "written to it, each read back to check?")
                           .arg(QLatin1String(chip()->name),
                                QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")))
                           .arg(count)
                           .arg(plural(count, QStringLiteral("register"), QStringLiteral("registers"))));
}

// A restore is refused when the chip now connected is not the one kept. kept_ stays set after the
// restore starts.
bool RegistersPage::restore_kept()
{
    Restore_Bar->hide();
    if (!kept_ || kept_->chip != chip())
        return false;
    const Snapshot snapshot = *kept_;
    return apply(snapshot, QStringLiteral("Restore"), QStringLiteral("the settings kept from before the loss"));
}

// std::exchange returns the old flag and clears it. After a loss offer, the register model goes
// back to defaults; after a reset offer, it keeps what was written.
void RegistersPage::decline_restore()
{
    Restore_Bar->hide();
    if (!kept_ || !chip())
        return;
    // After a reset the pages still show what was written: they stay as they are.
    if (!std::exchange(reset_offered_, false))
        forget_defaults();
    say(QStringLiteral("INFO"), QStringLiteral("Not restored: the %1 keeps its defaults").arg(QLatin1String(chip()->name)));
    kept_.reset();
}

// Only writable fields are set. Without a chip the table has no registers, and nothing changes.
void RegistersPage::forget_defaults()
{
    // The pages show the chip's defaults again: so does the register model, so that the next
    // write of a register carries no setting from before the loss.
    for (const NamedRegister& reg : table->registers())
        for (const FieldLayout* f : RegisterNames::fields_of(*reg.layout))
            if (RegisterCatalog::is_writable(*f))
                window_.Registers->*f->member = RegisterCatalog::default_value(*f);
}

// ---- batches ----

bool RegistersPage::start(const QString& operation, std::vector<RegisterJob> jobs, Done done)
{
    QString why;
    // operation_ and done_ must be set before run(). A send refused inside the register model's
    // load stops the batch at once, so finished can be emitted before run returns, and it reads
    // both.
    operation_ = operation;
    done_ = std::move(done);
    update_buttons();
    // A refused run emits no finished, so the callback is dropped here and the refusal is reported
    // instead.
    if (!traffic->run(std::move(jobs), &why)) {
        done_ = nullptr;
        refuse(operation, QStringLiteral("%1: not started, %2").arg(operation, why), false);
        return false;
    }
    update_buttons();
    return true;
}

void RegistersPage::finished(bool complete, const QString& why)
{
    // done_ is moved out and cleared before the callback runs, so a batch started from inside the
    // callback keeps its own Done.
    const QString operation = operation_;
    const Done done = std::move(done_);
    done_ = nullptr;
    update_buttons();
    // Without a callback, the result is simply whether every job was answered.
    const bool ok = done ? done(complete, why) : complete;
    // A restore reads back what it wrote itself: it finds no reset.
    if (operation != QLatin1String("Restore") && chip() && window_.isDeviceConnected &&
        reads_show_a_reset(traffic->jobs()))
        offer_after_reset();
    emit operationFinished(operation, ok);
}

// Logs the refusal as an error and, if asked, shows it in a dialog; operationFinished reports
// failure either way.
void RegistersPage::refuse(const QString& operation, const QString& why, bool dialog)
{
    say(QStringLiteral("ERROR"), why);
    if (dialog)
        QMessageBox::warning(this, QStringLiteral("FLZ7XX"), why, QMessageBox::Ok);
    emit operationFinished(operation, false);
}

// Every register is read once, in the chip's order, except that the fault registers are moved to
// the end.
std::vector<RegisterJob> RegistersPage::read_jobs() const
{
    // The fault registers last: a fault they report holds every later answer back.
    std::vector<RegisterJob> jobs;
    std::vector<RegisterJob> faults;
    for (const NamedRegister& reg : table->registers())
        (RegisterNames::is_fault_register(*reg.layout) ? faults : jobs).push_back(RegisterJob::read(reg));
    jobs.insert(jobs.end(), faults.begin(), faults.end());
    return jobs;
}

// Only read jobs with an answer give entries, so after a stopped batch the snapshot holds the
// registers read before the stop. taken_at is when the batch started.
std::optional<Snapshot> RegistersPage::snapshot_of_chip(const std::vector<RegisterJob>& jobs) const
{
    if (!chip())
        return std::nullopt;
    Snapshot snapshot;
    snapshot.chip = chip();
    snapshot.device_id = chip()->devid;
    snapshot.port = window_.connected_port;
    snapshot.taken_at = traffic->started_at().toString(Qt::ISODateWithMs);
    snapshot.duration_ms = traffic->elapsed_ms();
    // In the chip's order, as flz7xx-ctl dump writes them.
    for (const NamedRegister& reg : table->registers())
        for (const RegisterJob& job : jobs)
            if (job.reg.layout == reg.layout && job.kind == RegisterJob::Kind::Read && job.answer)
                snapshot.registers.push_back({reg, *job.answer});
    return snapshot;
}

// Turns page comparison on only after a complete read. A stopped Read all leaves earlier marks as
// they were.
bool RegistersPage::read_all()
{
    return start(QStringLiteral("Read all"), read_jobs(), [this](bool complete, const QString& why) {
        if (!complete) {
            say(QStringLiteral("ERROR"), QStringLiteral("Read all stopped: %1").arg(why));
            return false;
        }
        comparing_pages_ = true;
        compare_with_pages();
        const std::vector<PageDifference> differences = page_differences();
        int as_written = 0;
        // Each difference is sorted by where the page's value came from. If the console's last
        // written byte gives that field the page's value (3 written, 3 shown, chip holds 1), it
        // counts as a write that did not hold. Otherwise the page shows something never written on
        // this connection.
        for (const PageDifference& d : differences) {
            const std::optional<int> wrote = table->written_byte(*d.reg.layout);
            const QString field = QStringLiteral("%1 %2").arg(d.reg.title(), QLatin1String(d.field->name));
            if (wrote && RegisterNames::field_value(*d.field, *wrote) == d.page) {
                ++as_written;
                say(QStringLiteral("WARNING"),
                    QStringLiteral("%1: the console wrote %2, the chip holds %3").arg(field).arg(d.page).arg(d.chip));
            } else {
                say(QStringLiteral("WARNING"),
                    QStringLiteral("%1: the chip holds %2, the page shows %3 (not written on this connection)")
                        .arg(field)
                        .arg(d.chip)
                        .arg(d.page));
            }
        }
        QString summary = QStringLiteral("Read all: %1 registers of the %2 read in %3 ms")
                              .arg(table->registers().size())
                              .arg(QLatin1String(chip()->name))
                              .arg(traffic->elapsed_ms());
        const int count = int(differences.size());
        const int unwritten = count - as_written;
        // True only when no field differs; any difference ends with a warning and false.
        if (count == 0) {
            say(QStringLiteral("INFO"), summary + QStringLiteral("; the chip holds what the pages show"));
            return true;
        }
        const QString fields = QStringLiteral("%1 %2").arg(count).arg(
            plural(count, QStringLiteral("field differs"), QStringLiteral("fields differ")));
        if (unwritten == 0)
            summary += QStringLiteral("; %1 from what the console wrote").arg(fields);
        else if (as_written == 0)
            summary +=
                QStringLiteral("; %1 from the pages, which show values not written on this connection").arg(fields);
        else
            summary += QStringLiteral("; %1 from the pages: %2 from what the console wrote, %3 from values not written "
                                      "on this connection")
                           .arg(fields)
                           .arg(as_written)
                           .arg(unwritten);
        say(QStringLiteral("WARNING"), summary);
        return false;
    });
}

// ---- the pages against the chip ----

int RegistersPage::page_value(const FieldLayout& field) const
{
    // The value comes from the register model if the control can show it, and from the control
    // otherwise. When model and control disagree the control wins, unless the control would show
    // the model's value anyway.
    const int model = window_.Registers->*field.member;
    const Binding* control = FieldControls::find(*chip(), field.member);
    if (!control)
        return model;
    // What the register model holds, where the control shows it: a slider's repeated capped
    // entry keeps the code that was written.
    return control->shows(window_, model) ? model : control->shown(window_);
}

// With a control, the question is whether it can show the value. Without one, the value is
// compared with the register model.
bool RegistersPage::page_shows(const FieldLayout& field, int value) const
{
    const Binding* control = FieldControls::find(*chip(), field.member);
    return control ? control->shows(window_, value) : page_value(field) == value;
}

// Writable fields come from the pages and the rest from the register model, each shifted into
// place and masked. A 2-bit field at position 2 (mask 0x0C) with value 5 gives 5 << 2 = 0x14, and
// masking leaves 0x04: bits beyond the field are dropped.
int RegistersPage::page_byte(const NamedRegister& reg) const
{
    int byte = 0;
    for (const FieldLayout* f : RegisterNames::fields_of(*reg.layout)) {
        const int value = RegisterCatalog::is_writable(*f) ? page_value(*f) : window_.Registers->*f->member;
        byte |= (value << f->position) & RegisterNames::field_mask(*f);
    }
    return byte & 0xFF;
}

// Only registers read on this connection are compared, and held is what the table shows now, which
// may be a later console write. Only kept settings count, each listed with both the chip's value
// and the page's.
std::vector<RegistersPage::PageDifference> RegistersPage::page_differences() const
{
    std::vector<PageDifference> differences;
    if (!chip())
        return differences;
    for (const NamedRegister& reg : table->registers()) {
        // Only what was read is known; a write since then is taken to have taken.
        if (!RegisterMaps::loadable(*reg.layout) || !table->read_byte(*reg.layout))
            continue;
        const int held = table->shown(*reg.layout).byte;
        for (const FieldLayout* f : RegisterNames::fields_of(*reg.layout)) {
            if (!RegisterCatalog::is_kept_setting(*f))
                continue;
            const int value = RegisterNames::field_value(*f, held);
            if (!page_shows(*f, value))
                differences.push_back({reg, f, value, page_value(*f)});
        }
    }
    return differences;
}

// Does nothing until a complete Read all has turned comparison on. Every call replaces all marks.
void RegistersPage::compare_with_pages()
{
    if (!comparing_pages_)
        return;
    std::map<const FieldLayout*, int> marks;
    for (const PageDifference& d : page_differences())
        marks[d.field] = d.page;
    table->set_page_differences(std::move(marks));
    update_buttons();
}

// Sets the register model from the table's held byte for every read, loadable register, not only
// the differing ones. Only registers with a difference have their controls redrawn. Any difference
// left afterwards is a value some control cannot show.
bool RegistersPage::show_chip_values()
{
    const QString operation = QStringLiteral("Show the chip's values");
    const std::vector<PageDifference> differences =
        comparing_pages_ ? page_differences() : std::vector<PageDifference>{};
    if (busy() || differences.empty()) {
        refuse(operation, QStringLiteral("%1: nothing to show: %2")
                              .arg(operation, busy() ? QStringLiteral("the page is still busy with the last request")
                                                     : QStringLiteral("Read all has found no field that differs")),
               false);
        return false;
    }
    // The register model takes what the chip holds too: the next write carries it on.
    std::set<const RegisterLayout*> moved;
    for (const NamedRegister& reg : table->registers()) {
        if (!RegisterMaps::loadable(*reg.layout) || !table->read_byte(*reg.layout))
            continue;
        const int held = table->shown(*reg.layout).byte;
        for (const FieldLayout* f : RegisterNames::fields_of(*reg.layout))
            if (RegisterCatalog::is_kept_setting(*f))
                window_.Registers->*f->member = RegisterNames::field_value(*f, held);
    }
    for (const PageDifference& d : differences)
        moved.insert(d.reg.layout);
    for (const RegisterLayout* layout : moved)
        FieldControls::show_register(window_, *chip(), *layout);
    compare_with_pages();
    const std::vector<PageDifference> left = page_differences();
    for (const PageDifference& d : left)
        say(QStringLiteral("WARNING"), QStringLiteral("%1 %2: the page cannot show %3")
                                           .arg(d.reg.title(), QLatin1String(d.field->name))
                                           .arg(d.chip));
    // The fields that now match. With 5 differences before and 1 left, 4 are counted as shown.
    const int shown = int(differences.size() - left.size());
    say(left.empty() ? QStringLiteral("INFO") : QStringLiteral("WARNING"),
        QStringLiteral("The pages show the %1's values: %2 %3 changed, nothing written%4")
            .arg(QLatin1String(chip()->name))
            .arg(shown)
            .arg(plural(shown, QStringLiteral("field"), QStringLiteral("fields")))
            .arg(left.empty() ? QString() : QStringLiteral("; %1 cannot be shown").arg(left.size())));
    emit operationFinished(operation, left.empty());
    return left.empty();
}

// Writes only the registers with a difference, each as the whole byte the pages give. All are
// written first, then all read back.
bool RegistersPage::write_pages()
{
    const QString operation = QStringLiteral("Write the pages");
    std::set<const RegisterLayout*> differing;
    if (comparing_pages_)
        for (const PageDifference& d : page_differences())
            differing.insert(d.reg.layout);
    // The registers that differ, in the chip's order, each read back once all are written.
    std::vector<RegisterJob> jobs;
    std::vector<RegisterJob> reads;
    for (const NamedRegister& reg : table->registers()) {
        if (!differing.count(reg.layout))
            continue;
        jobs.push_back(RegisterJob::write(reg, page_byte(reg)));
        reads.push_back(RegisterJob::read(reg));
    }
    // When comparison is off, or nothing differs, nothing is sent.
    if (jobs.empty()) {
        refuse(operation, QStringLiteral("%1: nothing to write: Read all has found no field that differs").arg(operation),
               false);
        return false;
    }
    jobs.insert(jobs.end(), reads.begin(), reads.end());
    return start(operation, std::move(jobs), [this](bool complete, const QString& why) {
        return finish_apply(QStringLiteral("the pages"), complete, why);
    });
}

// The file is opened only after a complete read, so a stopped read leaves any existing file
// untouched.
bool RegistersPage::save_snapshot(const QString& path)
{
    return start(QStringLiteral("Save"), read_jobs(), [this, path](bool complete, const QString& why) {
        if (!complete) {
            say(QStringLiteral("ERROR"), QStringLiteral("Snapshot not saved: %1").arg(why));
            return false;
        }
        const std::optional<Snapshot> snapshot = snapshot_of_chip(traffic->jobs());
        QFile file(path);
        if (!snapshot || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(snapshot->to_json_text()) < 0) {
            say(QStringLiteral("ERROR"), QStringLiteral("Snapshot not saved: %1: %2").arg(path, file.errorString()));
            return false;
        }
        say(QStringLiteral("INFO"), QStringLiteral("Snapshot of the %1 (%2 registers) saved to %3")
                                        .arg(QLatin1String(chip()->name))
                                        .arg(snapshot->registers.size())
                                        .arg(path));
        return true;
    });
}

// Checks run in order: the file reads, a chip is connected, the snapshot is of that chip, and,
// when it is to be sent, it can be sent. The first one that fails is refused with a dialog.
std::optional<Snapshot> RegistersPage::snapshot_for_chip(const QString& path, const QString& operation, bool to_send)
{
    const QString verb = to_send ? QStringLiteral("nothing written") : QStringLiteral("nothing compared");
    SnapshotRead read = Snapshot::load(path);
    if (!read) {
        refuse(operation, QStringLiteral("%1 refused (%2): %3").arg(operation, verb, read.error), true);
        return std::nullopt;
    }
    if (!chip()) {
        refuse(operation, QStringLiteral("%1 refused (%2): no chip is connected").arg(operation, verb), true);
        return std::nullopt;
    }
    if (read.snapshot->chip != chip()) {
        refuse(operation, QStringLiteral("%1 refused (%2): snapshot %3 is of the %4, but the chip connected is the %5")
                              .arg(operation, verb, path, QLatin1String(read.snapshot->chip->name),
                                   RegisterNames::chip_text(*chip())),
               true);
        return std::nullopt;
    }
    if (to_send) {
        if (const std::optional<QString> why = read.snapshot->unsendable(path)) {
            refuse(operation, QStringLiteral("%1 refused (%2): %3").arg(operation, verb, *why), true);
            return std::nullopt;
        }
    }
    return read.snapshot;
}

bool RegistersPage::load_snapshot(const QString& path)
{
    const std::optional<Snapshot> snapshot = snapshot_for_chip(path, QStringLiteral("Load"), true);
    return snapshot && apply(*snapshot, QStringLiteral("Load"), QStringLiteral("snapshot %1").arg(path));
}

// Registers absent from the snapshot, or holding no settings, are skipped. If none is left the
// list is empty, and run refuses it.
bool RegistersPage::apply(const Snapshot& snapshot, const QString& operation, const QString& source)
{
    // Settings only, in the chip's order; each register read back once all are written.
    std::vector<RegisterJob> jobs;
    std::vector<RegisterJob> reads;
    for (const NamedRegister& reg : table->registers()) {
        const std::optional<int> byte = snapshot.byte_of(*reg.layout);
        if (!byte || !RegisterCatalog::holds_settings(*reg.layout))
            continue;
        jobs.push_back(RegisterJob::write(reg, *byte));
        reads.push_back(RegisterJob::read(reg));
    }
    jobs.insert(jobs.end(), reads.begin(), reads.end());
    return start(operation, std::move(jobs),
                 [this, source](bool complete, const QString& why) { return finish_apply(source, complete, why); });
}

// A write counts once the board answered it, and the controls of its register are redrawn. Its
// sent byte is checked against every answered read of the same register.
bool RegistersPage::finish_apply(const QString& source, bool complete, const QString& why)
{
    const std::vector<RegisterJob>& jobs = traffic->jobs();
    int written = 0;
    std::vector<StuckBitReport> stuck;
    for (const RegisterJob& job : jobs) {
        if (job.kind != RegisterJob::Kind::Write || !job.answer)
            continue;
        ++written;
        // The pages show what was written, as if the user had set it there.
        FieldControls::show_register(window_, *chip(), *job.reg.layout);
        for (const RegisterJob& read : jobs)
            if (read.kind == RegisterJob::Kind::Read && read.reg.layout == job.reg.layout && read.answer) {
                const std::vector<StuckBitReport> bits = stuck_bits(job.reg, job.sent_byte, *read.answer);
                stuck.insert(stuck.end(), bits.begin(), bits.end());
            }
    }
    const QString written_text = QStringLiteral("%1 %2 of the %3 written from %4")
                                     .arg(written)
                                     .arg(plural(written, QStringLiteral("register"), QStringLiteral("registers")),
                                          QLatin1String(chip()->name), source);
    // A stopped batch still has the answered registers shown on the pages and counted in the
    // message.
    if (!complete) {
        say(QStringLiteral("ERROR"), QStringLiteral("Stopped after %1: %2").arg(written_text, why));
        return false;
    }
    if (stuck.empty()) {
        say(QStringLiteral("INFO"), written_text + QStringLiteral("; every register read back as written"));
        return true;
    }
    QStringList lines;
    for (const StuckBitReport& s : stuck) {
        lines << stuck_bit_line(s);
        window_.Main_Logs->log(QStringLiteral("WARNING"), stuck_bit_line(s));
    }
    const QString summary = written_text + QStringLiteral("; %1 %2 not stick")
                                               .arg(stuck.size())
                                               .arg(plural(int(stuck.size()), QStringLiteral("bit did"),
                                                           QStringLiteral("bits did")));
    say(QStringLiteral("WARNING"), summary);
    // Each stuck bit goes to the log on its own line and into one dialog together with the
    // summary.
    QMessageBox::warning(this, QStringLiteral("FLZ7XX"), summary + QStringLiteral(":\n\n") + lines.join(QLatin1Char('\n')),
                         QMessageBox::Ok);
    return false;
}

// The file is checked before anything is read; the chip is read afterwards and then compared with
// it, settings only.
bool RegistersPage::compare_snapshot(const QString& path)
{
    const std::optional<Snapshot> file = snapshot_for_chip(path, QStringLiteral("Compare"), false);
    if (!file)
        return false;
    return start(QStringLiteral("Compare"), read_jobs(), [this, file, path](bool complete, const QString& why) {
        if (!complete) {
            say(QStringLiteral("ERROR"), QStringLiteral("Compare stopped: %1").arg(why));
            return false;
        }
        const std::optional<Snapshot> now = snapshot_of_chip(traffic->jobs());
        const SnapshotDiff diff =
            diff_snapshots(*now, *file, QStringLiteral("the chip"), file_name(path), DiffScope::Settings);
        // The table keeps this comparison until a later set_comparison.
        table->set_comparison(file, file_name(path));
        for (const SnapshotDifference& d : diff.differences)
            window_.Main_Logs->log(QStringLiteral("INFO"), d.text);
        const int count = int(diff.differences.size());
        say(QStringLiteral("INFO"), count == 0 ? QStringLiteral("The %1 holds the settings of %2")
                                                     .arg(QLatin1String(chip()->name), file_name(path))
                                               : QStringLiteral("The %1 differs from %2 in %3 %4 (marked in the table)")
                                                     .arg(QLatin1String(chip()->name), file_name(path))
                                                     .arg(count)
                                                     .arg(plural(count, QStringLiteral("field"),
                                                                 QStringLiteral("fields"))));
        return true;
    });
}

// A refused value sends nothing. Otherwise one write and one read-back of the register are
// started.
void RegistersPage::field_edited(const NamedRegister& reg, const FieldLayout* field, int value)
{
    const QString operation = QStringLiteral("Edit");
    if (const std::optional<QString> refusal = RegisterCatalog::refusal(reg, *field, value)) {
        say(QStringLiteral("WARNING"), QStringLiteral("Not written: %1").arg(*refusal));
        emit operationFinished(operation, false);
        return;
    }
    // What the table shows for the register, with the one field changed.
    const int shown = table->shown(*reg.layout).byte;
    const int mask = RegisterNames::field_mask(*field);
    // Splices the field into the byte the table shows. If the table shows 0xA5 and the field has
    // position 4, mask 0x30 and value 1: 0xA5 & ~0x30 = 0x85, and 0x85 | 0x10 = 0x95.
    const int byte = (shown & ~mask) | ((value << field->position) & mask);
    const QString what = QStringLiteral("%1 %2 set to %3").arg(reg.title(), QLatin1String(field->name)).arg(value);
    start(operation, {RegisterJob::write(reg, byte), RegisterJob::read(reg)},
          [this, reg, what](bool complete, const QString& why) {
              const std::vector<RegisterJob>& jobs = traffic->jobs();
              // The controls are redrawn only if the write itself was answered, even when the
              // read-back failed.
              if (jobs.front().answer)
                  FieldControls::show_register(window_, *chip(), *reg.layout);
              if (!complete) {
                  say(QStringLiteral("ERROR"), QStringLiteral("%1: %2").arg(what, why));
                  return false;
              }
              // complete means both jobs were answered, so the read-back's answer is there to
              // compare with the byte actually sent.
              const std::vector<StuckBitReport> stuck = stuck_bits(reg, jobs[0].sent_byte, *jobs[1].answer);
              if (stuck.empty()) {
                  say(QStringLiteral("INFO"), QStringLiteral("%1: wrote %2, read back as written")
                                                  .arg(what, RegisterNames::byte_text(jobs[0].sent_byte)));
                  return true;
              }
              QStringList lines;
              for (const StuckBitReport& s : stuck)
                  lines << stuck_bit_line(s);
              say(QStringLiteral("WARNING"), QStringLiteral("%1: %2").arg(what, lines.join(QStringLiteral("; "))));
              return false;
          });
}

// ---- the frame trace ----

bool RegistersPage::recording_trace() const { return recorder_ && recorder_->recording(); }

// Any recording still running is stopped first. The trace's time origin is when the port opened,
// or now if no port is open.
bool RegistersPage::start_trace(const QString& path)
{
    stop_trace();
    auto recorder = std::make_unique<TraceRecorder>(&CommandTable::code_name);
    const std::optional<TraceRecorder::Clock::time_point> opened = System_Mod::SYS_MOD_Opened_At();
    QString error;
    if (!recorder->start(path, opened.value_or(TraceRecorder::Clock::now()), &error)) {
        say(QStringLiteral("ERROR"), QStringLiteral("Trace not recorded: %1: %2").arg(path, error));
        TraceButton->setChecked(false);
        return false;
    }
    recorder->note(opened ? QStringLiteral("trace started by the console; %1 open since 0 ms").arg(window_.connected_port)
                          : QStringLiteral("trace started by the console; no port open"));
    recorder_ = std::move(recorder);
    // The observer is set only once recorder_ owns the started recorder.
    System_Mod::SYS_MOD_Set_Frame_Observer(recorder_.get());
    TraceButton->setChecked(true);
    say(QStringLiteral("INFO"), QStringLiteral("Recording the frame trace to %1").arg(path));
    return true;
}

// The observer is detached before the recorder stops, so no frame reaches a stopped recorder. Its
// path and counts are taken before it is destroyed.
void RegistersPage::stop_trace()
{
    TraceButton->setChecked(false);
    if (!recorder_)
        return;
    System_Mod::SYS_MOD_Set_Frame_Observer(nullptr);
    recorder_->stop();
    const QString path = recorder_->path();
    const auto lines = recorder_->lines_written();
    const auto left_out = recorder_->frames_left_out();
    recorder_.reset();
    say(QStringLiteral("INFO"), QStringLiteral("Frame trace saved to %1: %2 lines%3")
                                    .arg(path)
                                    .arg(lines)
                                    .arg(left_out ? QStringLiteral(", %1 frames left out").arg(left_out) : QString()));
}
