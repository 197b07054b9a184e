#include "views/HistoryFrm.h"

#include "data/DataMdl.h"
#include "platform/DesignMetrics.h"
#include "platform/DialogService.h"
#include "platform/Text.h"

#include <algorithm>
#include <QDateTime>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPalette>
#include <QPointer>
#include <QVBoxLayout>

namespace tamisko {
namespace {

const QString kProblem = QStringLiteral("Πρόβλημα");

QDateTime localTime(int64_t when)
{
    return QDateTime::fromSecsSinceEpoch(when).toLocalTime();
}

} // namespace

HistoryModel::HistoryModel(DataMod& data, QObject* parent)
    : QAbstractTableModel(parent), data_(data)
{}

int HistoryModel::currentRow() const
{
    return static_cast<int>(data_.History.position());
}

void HistoryModel::refresh()
{
    beginResetModel();
    endResetModel();
}

int HistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(data_.History.steps().size()) + 1;
}

int HistoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const bool current = row == currentRow();
    if (role == Qt::FontRole && current) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role == Qt::ForegroundRole && row > currentRow())
        return QPalette().brush(QPalette::Disabled, QPalette::Text);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    if (index.column() == Current)
        return current ? QStringLiteral("►") : QString();
    if (row == 0)
        return index.column() == Description ? QStringLiteral("Αρχή του ιστορικού") : QVariant();
    const HistoryStep& step = data_.History.steps()[static_cast<size_t>(row - 1)];
    switch (index.column()) {
    case Date:
        return QLocale().toString(localTime(step.when).date(), QStringLiteral("d/M/yyyy"));
    case Time:
        return QLocale().toString(localTime(step.when).time(), QStringLiteral("HH:mm:ss"));
    case Description:
        return QString::fromStdString(step.description);
    default:
        return {};
    }
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Date:
        return QStringLiteral("Ημερομηνία");
    case Time:
        return QStringLiteral("Ώρα");
    case Description:
        return QStringLiteral("Αλλαγή");
    default:
        return QString();
    }
}

HistoryForm::HistoryForm(DataMod& data, QWidget* parent)
    : QWidget(parent, Qt::Window), Steps(new HistoryModel(data, this)), data_(data)
{
    setObjectName(QStringLiteral("HistoryForm"));
    setWindowTitle(QStringLiteral("Ιστορικό αλλαγών"));

    StepList->setObjectName(QStringLiteral("StepList"));
    StepList->setAccessibleName(windowTitle());
    StepList->setModel(Steps);
    StepList->setSelectionBehavior(QAbstractItemView::SelectRows);
    StepList->setSelectionMode(QAbstractItemView::SingleSelection);
    StepList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StepList->verticalHeader()->hide();
    // The marker, date and time columns as wide as their titles and values need in the
    // list's font; the change takes the rest.
    QHeaderView* const columns = StepList->horizontalHeader();
    for (const int column : {HistoryModel::Current, HistoryModel::Date, HistoryModel::Time})
        columns->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    columns->setStretchLastSection(true);
    connect(StepList, &QTableView::activated, this, [this] { btnGoToClick(); });

    lblNote->setWordWrap(true);
    lblNote->setText(QStringLiteral(
        "Το ιστορικό αποθηκεύεται μέσα στο αρχείο του βιβλίου και κρατά εκεί και τις "
        "κινήσεις που διαγράφηκαν, ώσπου να καθαριστεί."));

    connect(btnGoTo, &QPushButton::clicked, this, &HistoryForm::btnGoToClick);
    connect(btnClear, &QPushButton::clicked, this, &HistoryForm::btnClearClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnGoTo);
    buttons->addWidget(btnClear);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StepList, 1);
    layout->addWidget(lblNote);
    layout->addLayout(buttons);
    resize(DesignMetrics().size(560, 380));

    const QPointer<HistoryForm> self(this);
    data_.addHistoryObserver([self] {
        if (self) {
            self->Steps->refresh();
            self->updateControls();
        }
    });
    updateControls();
}

void HistoryForm::setChangesAllowed(std::function<bool()> allowed)
{
    changesAllowed_ = std::move(allowed);
    updateControls();
}

void HistoryForm::setReport(std::function<void(const QString&)> report)
{
    report_ = std::move(report);
}

bool HistoryForm::changesAllowed() const
{
    return !changesAllowed_ || changesAllowed_();
}

void HistoryForm::updateControls()
{
    const bool allowed = changesAllowed();
    btnGoTo->setEnabled(allowed);
    btnClear->setEnabled(allowed && !data_.History.empty());
    const QModelIndex current = Steps->index(Steps->currentRow(), HistoryModel::Description);
    StepList->setCurrentIndex(current);
    StepList->scrollTo(current);
}

void HistoryForm::showEvent(QShowEvent* event)
{
    Steps->refresh();
    updateControls();
    QWidget::showEvent(event);
}

void HistoryForm::btnGoToClick()
{
    const QModelIndex chosen = StepList->currentIndex();
    if (chosen.isValid())
        goToRow(chosen.row());
}

bool HistoryForm::goToRow(int row)
{
    if (!changesAllowed())
        return false;
    const auto target = static_cast<size_t>(std::max(row, 0));
    QString last;
    QStringList notes; // what steps could not do, told once the way is gone
    const auto took = [&](const QString& verb, const DataMod::Replayed& step) {
        last = verb + QString::fromStdString(step.description);
        if (!step.note.empty())
            notes << QString::fromStdString(step.description) + QStringLiteral("\n") +
                         QString::fromStdString(step.note);
    };
    bool failed = false;
    try {
        while (data_.History.position() > target) {
            if (const auto undone = data_.Undo())
                took(QStringLiteral("Αναιρέθηκε: "), *undone);
        }
        while (data_.History.position() < target && data_.History.canRedo()) {
            if (const auto redone = data_.Redo())
                took(QStringLiteral("Επαναλήφθηκε: "), *redone);
        }
    } catch (const std::exception& error) {
        DialogService::instance().showError(kProblem, errorText(error));
        failed = true;
    }
    if (!notes.isEmpty())
        DialogService::instance().showInformation(QString(), notes.join(QStringLiteral("\n\n")));
    if (failed)
        return false;
    if (report_ && !last.isEmpty())
        report_(last);
    return true;
}

void HistoryForm::btnClearClick()
{
    if (!changesAllowed() || data_.History.empty())
        return;
    const MessageRequest question{
        QStringLiteral("Ιστορικό αλλαγών"),
        QStringLiteral("Να καθαριστεί το ιστορικό; Οι αλλαγές ως τώρα δεν θα αναιρούνται πια."),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
    if (DialogService::instance().message(question) == QMessageBox::Yes)
        data_.ClearHistory();
}

} // namespace tamisko
