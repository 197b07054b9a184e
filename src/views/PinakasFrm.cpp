#include "views/PinakasFrm.h"

#include "data/DataMdl.h"
#include "data/Format.h"
#include "data/TableUtils.h"
#include "platform/ClipboardText.h"
#include "platform/db/AnchorLayout.h"
#include "platform/db/DbMessages.h"
#include "platform/db/FieldText.h"
#include "platform/db/PendingRecord.h"
#include "platform/DesignMetrics.h"
#include "platform/DialogService.h"
#include "platform/OutputFiles.h"
#include "platform/ProfileFile.h"
#include "platform/Text.h"
#include "reports/LogRpt.h"
#include "views/FilterFrm.h"

#include <algorithm>
#include <optional>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QVBoxLayout>

namespace tamisko {
namespace {

constexpr Qt::Edges kLeftTop = Qt::LeftEdge | Qt::TopEdge;
constexpr Qt::Edges kAll = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;

const QString kFindSection = QStringLiteral("TPinakasForm");
const QString kFindKey = QStringLiteral("Find%1");

// The design's sizes in pixels, grown in proportion with the application's font.
QFont sansSerif(int designPixels, bool bold = false)
{
    QFont font = DesignMetrics::font(QStringLiteral("MS Sans Serif"), designPixels);
    font.setStyleHint(QFont::SansSerif);
    font.setBold(bold);
    return font;
}

QString dateText(double day)
{
    return toQString(formatDate(day, db::formatSettings()));
}

// Why a range was refused, in one line that gives the dates the movements span.
QString refusedRangeLine(double start, double end, double first, double last)
{
    const QString span = QStringLiteral("Οι κινήσεις του αρχείου είναι από %1 έως %2.")
                             .arg(dateText(first), dateText(last));
    // An unreadable date is day 0, which is no date to show.
    if (start == 0 || end == 0)
        return QStringLiteral("Η περίοδος χρειάζεται έγκυρη αρχή και τέλος. ") + span;
    if (start > end)
        return QStringLiteral("Η περίοδος από %1 έως %2 τελειώνει πριν αρχίσει. ")
                   .arg(dateText(start), dateText(end)) +
               span;
    return QStringLiteral("Η περίοδος από %1 έως %2 βγαίνει έξω από τις κινήσεις του αρχείου, "
                          "που είναι από %3 έως %4.")
        .arg(dateText(start), dateText(end), dateText(first), dateText(last));
}

// The movements of a chosen date range, for the length of one operation. However the
// operation ends, the filter goes off before the views come back, so that they show
// every movement again, with the current record back at its position.
class DateRangeOperation final
{
public:
    explicit DateRangeOperation(DataMod& data) : data_(data) {}
    // The filter goes off here; the views come back afterwards, as suspended_ ends.
    ~DateRangeOperation() { data_.LogTable.setFiltered(false); }
    DateRangeOperation(const DateRangeOperation&) = delete;
    DateRangeOperation& operator=(const DateRangeOperation&) = delete;

    void suspendViews() { suspended_.emplace({&data_.LogSource}); }

private:
    DataMod& data_;
    std::optional<ViewsSuspended> suspended_;
};

// Runs the work on the movements of the date range that the dialog asks for, nothing
// when the dialog is cancelled or the range holds no movements; errors are reported.
void onChosenDateRange(PinakasForm& form, DataMod& data,
                       const std::function<void(DateRangeOperation&)>& work)
{
    FilterForm& dialog = form.filterDialog();
    try {
        DateRangeOperation operation(data);
        if (form.RunDateFilter(dialog))
            work(operation);
    } catch (const std::exception& error) {
        db::reportError(error);
    }
}

} // namespace

PinakasForm::PinakasForm(DataMod& data, LogReport& report, QWidget* parent)
    : ChildForm(parent), data_(data), report_(report), find_(data.LogTable)
{
    createControls();
}

PinakasForm::PinakasForm(DataMod& data, LogReport& report, QWidget* parent, QWidget* clientArea)
    : ChildForm(parent, clientArea), data_(data), report_(report), find_(data.LogTable)
{
    createControls();
}

void PinakasForm::createControls()
{
    setObjectName(QStringLiteral("PinakasForm"));
    setWindowTitle(QString());
    setAccessibleName(QStringLiteral("Πίνακας κινήσεων"));
    setProperty("helpContext", kHelpContext);
    runFilterDialog_ = [](FilterForm& dialog) {
        return dialog.exec();
    };

    DBNavigator1->setDataSource(&data_.LogSource);
    DBNavigator1->setFlat(true);
    DBNavigator1->setShowHints(true);
    using Button = DBNavigator::Button;
    DBNavigator1->setVisibleButtons({Button::First, Button::Prior, Button::Next, Button::Last,
                                     Button::Insert, Button::Delete, Button::Edit, Button::Post,
                                     Button::Cancel});

    LogGrid->setFont(sansSerif(11));
    LogGrid->setTitleFont(sansSerif(12, true));
    LogGrid->setRecordIndicator(true);
    LogGrid->setTitleButtons(true);
    LogGrid->setDataSource(&data_.LogSource);
    setActiveControl(LogGrid);
    connect(LogGrid, &DBGrid::titleClicked, this, &PinakasForm::LogGridTitleBtnClick);

    // The find bar, the grid and the totals line share the grid's place, one above the
    // other; the bar shows only while it is open.
    auto* const gridPanel = new QWidget(this);
    auto* const column = new QVBoxLayout(gridPanel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(findBar);
    column->addWidget(LogGrid, 1);
    column->addWidget(lblTotals);
    findBar->hide();
    lblTotals->setObjectName(QStringLiteral("lblTotals"));

    auto* const layout = new AnchorLayout(this, QSize(518, 286));
    layout->addWidget(DBNavigator1, QRect(7, 4, 234, 20), kLeftTop);
    layout->addWidget(gridPanel, QRect(6, 30, 507, 251), kAll);
    if (!isEmbedded())
        resize(518, 286);
    setTabOrder(DBNavigator1, findBar->edFind);
    setTabOrder(findBar->edFind, LogGrid);

    LogGrid->tableModel()->setRowChooser([this](MemTable&) { return find_.shownRows(); });
    LogGrid->setMarker(
        [this](const Field& field, const QString& text) { return find_.marks(field, text); });
    connect(LogGrid->tableModel(), &TableModel::cursorMoved, this, &PinakasForm::showTotals);
    connect(findBar, &FindBar::queryEdited, this, &PinakasForm::findTextEdited);
    connect(findBar, &FindBar::queryConfirmed, this, &PinakasForm::rememberQuery);
    connect(findBar, &FindBar::closed, this, [this] {
        find_.release();
        LogGrid->setFocus();
    });
    setFindHistoryFile(GetIniFileName());

    const auto addItem = [this](QAction* item, QKeyCombination key, void (PinakasForm::*click)()) {
        item->setShortcut(QKeySequence(key));
        // The shortcuts work wherever the focus is in the window, as the menu's would.
        item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(item, &QAction::triggered, this, click);
        addAction(item);
    };
    addItem(itemPreview, Qt::CTRL | Qt::Key_P, &PinakasForm::itemPreviewClick);
    addItem(itemCopy, Qt::CTRL | Qt::Key_Insert, &PinakasForm::itemCopyClick);
    addItem(itemExport, Qt::CTRL | Qt::Key_F, &PinakasForm::itemExportClick);

    FormCreate();
}

void PinakasForm::FormCreate()
{
    SortToggles.fill(false);
}

void PinakasForm::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu->popup(event->globalPos());
}

void PinakasForm::showEvent(QShowEvent* event)
{
    ChildForm::showEvent(event);
    showTotals();
}

void PinakasForm::openFind()
{
    findBar->open();
    if (LogGrid->tableModel()->table())
        find_.prepare();
}

void PinakasForm::setFindHistoryFile(const QString& path)
{
    findHistoryFile_ = path;
    const ProfileFile profile(path);
    QStringList queries;
    for (int i = 0; i < FindBar::kHistoryLength; ++i) {
        const QString query = profile.readString(kFindSection, kFindKey.arg(i));
        if (!query.isEmpty())
            queries.append(query);
    }
    findBar->setHistory(queries);
}

void PinakasForm::rememberQuery(const QString& text)
{
    if (findBar->showsError() || text.trimmed().isEmpty())
        return;
    findBar->remember(text);
    const QStringList queries = findBar->history();
    ProfileFile(findHistoryFile_).update([&queries](IniDocument& settings) {
        for (int i = 0; i < FindBar::kHistoryLength; ++i)
            settings.setValue(kFindSection, kFindKey.arg(i),
                              i < queries.size() ? queries[i] : QString());
    });
}

void PinakasForm::findTextEdited(const QString& text)
{
    // An unreadable query leaves the grid on the last readable one.
    const QString hint = find_.setText(text);
    findBar->showHint(hint);
    if (!hint.isEmpty())
        return;
    LogGrid->tableModel()->refreshRows();
    keepCursorAmongShown();
    LogGrid->viewport()->update();
    showTotals();
}

void PinakasForm::keepCursorAmongShown()
{
    TableModel& model = *LogGrid->tableModel();
    MemTable* const log = model.table();
    if (!log || log->state() != DataSetState::Browse || model.rowCount() == 0 ||
        model.cursorRow() >= 0)
        return;
    model.moveTo(0);
}

void PinakasForm::showTotals()
{
    // Hidden, the window sums nothing; it does when it shows again.
    if (!isVisible() || !LogGrid->tableModel()->table())
        return;
    lblTotals->setText(
        QString::fromStdString(find::totalsLine(find_.totals(), db::formatSettings())));
}

void PinakasForm::LogGridTitleBtnClick(int column, Field* field)
{
    if (!field || column < 0 || column >= int(SortToggles.size()))
        return;
    // The table cannot sort on the looked-up name: the category column sorts by
    // category number, the order in which the categories were made. It keeps a flag
    // of its own, so that a click on "Ημέρα" never turns the next one on "Κατηγορία"
    // into a descending sort.
    const std::string name = field->fieldName() == "Category" ? "CatNum" : field->fieldName();
    bool& ascending = SortToggles[size_t(column)];
    ascending = !ascending;
    try {
        const MemTableOptions options = ascending ? 0 : MemTableOptions{mtcoDescending};
        data_.LogTable.sortByFields(name, options);
    } catch (const std::exception& error) {
        db::reportError(error);
    }
}

FilterForm& PinakasForm::filterDialog()
{
    if (!filter_)
        filter_ = new FilterForm(this);
    return *filter_;
}

bool PinakasForm::DateFilterRecord(MemTable& dataSet) const
{
    if (!filter_ || !filter_->inRange(dataSet.fieldByName("Date").asFloat()))
        return false;
    return !shownByFind_ ||
           std::binary_search(shownByFind_->begin(), shownByFind_->end(), dataSet.bookmark());
}

bool PinakasForm::RunDateFilter(FilterForm& dialog)
{
    // Drops a half-typed movement and brings the first and last dates up to date.
    data_.RecomputeSummary();
    MemTable& log = data_.LogTable;
    if (log.isEmpty())
        return false;
    dialog.setRange(data_.FirstDate, data_.LastDate);
    if (runFilterDialog_(dialog) != QDialog::Accepted)
        return false;
    dialog.takeRange();
    // A range beyond the movements, or a reversed one, ends the operation, saying why.
    if (dialog.FilterStart < data_.FirstDate || dialog.FilterEnd > data_.LastDate ||
        dialog.FilterStart > dialog.FilterEnd) {
        DialogService::instance().showInformation(
            QStringLiteral("Ταμίσκες"), refusedRangeLine(dialog.FilterStart, dialog.FilterEnd,
                                                         data_.FirstDate, data_.LastDate));
        return false;
    }
    // The range and the find apply together: the movements shown, taken before the sort.
    shownByFind_.reset();
    if (find_.searching())
        shownByFind_ = find_.shownBookmarks();
    log.sortByFields("Date");
    log.setOnFilterRecord([this](MemTable& dataSet) { return DateFilterRecord(dataSet); });
    log.setFiltered(true);
    return true;
}

void PinakasForm::itemPreviewClick()
{
    onChosenDateRange(*this, data_, [this](DateRangeOperation& operation) {
        operation.suspendViews();
        report_.Preview(data_.LogTable, db::formatSettings());
    });
}

void PinakasForm::itemCopyClick()
{
    onChosenDateRange(*this, data_, [this](DateRangeOperation& operation) {
        operation.suspendViews();
        std::optional<std::string> text =
            TableText(data_.LogTable, db::formatSettings(), TableTextForm::Clipboard);
        if (text)
            putTextOnClipboard(std::move(*text));
    });
}

void PinakasForm::itemExportClick()
{
    // A file outlives the program: a movement still being typed goes into it, or is
    // dropped, only as the user says.
    if (!settlePendingRecords({&data_.LogTable}))
        return;
    onChosenDateRange(*this, data_, [this](DateRangeOperation& operation) {
        const std::optional<QString> fileName = askExportFileName();
        if (!fileName)
            return;
        exportNotice_.beforeExport(data_);
        operation.suspendViews();
        ExportTableToTextFile(data_.LogTable, QFile::encodeName(*fileName).toStdString(),
                              db::formatSettings(), outputFilePermissions());
    });
}

std::optional<QString> PinakasForm::askExportFileName() const
{
    FileDialogRequest request;
    request.filter = QStringLiteral("Αρχεία κειμένου (*.txt)");
    request.defaultSuffix = QStringLiteral("txt");
    return DialogService::instance().saveFileName(request);
}

} // namespace tamisko
