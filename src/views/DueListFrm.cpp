#include "views/DueListFrm.h"

#include "data/DataMdl.h"
#include "data/DayNumber.h"
#include "data/Errors.h"
#include "platform/Dates.h"
#include "platform/DialogService.h"
#include "platform/Text.h"
#include "views/DueListModel.h"

#include <algorithm>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace tamisko {
namespace {

const QString kProblem = QStringLiteral("Πρόβλημα");

} // namespace

DueListForm::DueListForm(DataMod& data, const RegionalSettings& settings, QWidget* parent)
    : ChildForm(parent), Grid(new QTableView(this)),
      btnPost(new QPushButton(QStringLiteral("Καταχώρηση"), this)),
      btnSkip(new QPushButton(QStringLiteral("Παράλειψη"), this)),
      btnMove(new QPushButton(QStringLiteral("Μετάθεση στις"), this)),
      MoveDate(new QDateEdit(this)), lblEmpty(new QLabel(this)), data_(data),
      Model(new DueListModel(data, settings, this)), today_(&days::today)
{
    setUp();
}

DueListForm::DueListForm(DataMod& data, const RegionalSettings& settings, QWidget* parent,
                         QWidget* clientArea)
    : ChildForm(parent, clientArea), Grid(new QTableView(this)),
      btnPost(new QPushButton(QStringLiteral("Καταχώρηση"), this)),
      btnSkip(new QPushButton(QStringLiteral("Παράλειψη"), this)),
      btnMove(new QPushButton(QStringLiteral("Μετάθεση στις"), this)),
      MoveDate(new QDateEdit(this)), lblEmpty(new QLabel(this)), data_(data),
      Model(new DueListModel(data, settings, this)), today_(&days::today)
{
    setUp();
}

void DueListForm::setUp()
{
    setObjectName(QStringLiteral("DueListForm"));
    setWindowTitle(QStringLiteral("Εκκρεμείς προγραμματισμένες κινήσεις"));
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setModel(Model);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    Grid->setTabKeyNavigation(false);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->verticalHeader()->hide();
    Grid->setAccessibleName(windowTitle());

    btnPost->setObjectName(QStringLiteral("btnPost"));
    btnSkip->setObjectName(QStringLiteral("btnSkip"));
    btnMove->setObjectName(QStringLiteral("btnMove"));
    MoveDate->setObjectName(QStringLiteral("MoveDate"));
    MoveDate->setDisplayFormat(QStringLiteral("d/M/yyyy"));
    MoveDate->setCalendarPopup(true);
    MoveDate->setAccessibleName(QStringLiteral("Νέα ημέρα"));
    lblEmpty->setObjectName(QStringLiteral("lblEmpty"));
    lblEmpty->setText(QStringLiteral("Δεν υπάρχουν εκκρεμείς κινήσεις."));

    // Keys that work whatever the keyboard layout: the buttons' own letters are Greek.
    const struct
    {
        QPushButton* button;
        QKeySequence key;
    } keys[] = {{btnPost, QKeySequence(Qt::CTRL | Qt::Key_Return)},
                {btnSkip, QKeySequence(Qt::CTRL | Qt::Key_Delete)},
                {btnMove, QKeySequence(Qt::CTRL | Qt::Key_M)}};
    for (const auto& [button, key] : keys) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
        button->setToolTip(key.toString(QKeySequence::NativeText));
    }
    btnPost->setToolTip(
        QStringLiteral("Καταχώρηση των επιλεγμένων ως κινήσεις (%1)").arg(btnPost->toolTip()));
    btnSkip->setToolTip(
        QStringLiteral("Παράλειψη των επιλεγμένων χωρίς κίνηση (%1)").arg(btnSkip->toolTip()));
    btnMove->setToolTip(
        QStringLiteral("Μετάθεση των επιλεγμένων σε άλλη ημέρα (%1)").arg(btnMove->toolTip()));

    connect(btnPost, &QPushButton::clicked, this, &DueListForm::btnPostClick);
    connect(btnSkip, &QPushButton::clicked, this, &DueListForm::btnSkipClick);
    connect(btnMove, &QPushButton::clicked, this, &DueListForm::btnMoveClick);
    connect(Grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DueListForm::updateButtons);
    connect(Model, &QAbstractItemModel::modelReset, this, &DueListForm::updateButtons);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPost);
    buttons->addWidget(btnSkip);
    buttons->addSpacing(12);
    buttons->addWidget(btnMove);
    buttons->addWidget(MoveDate);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblEmpty);
    layout->addWidget(Grid, 1);
    layout->addLayout(buttons);
    setTabOrder(Grid, btnPost);
    setTabOrder(btnPost, btnSkip);
    setTabOrder(btnSkip, btnMove);
    setTabOrder(btnMove, MoveDate);
    setActiveControl(Grid);
}

void DueListForm::refresh()
{
    const int32_t today = today_();
    Model->refresh(today);
    MoveDate->setDate(toQDate(today));
    Grid->resizeColumnsToContents();
    if (Model->rowCount() > 0)
        Grid->selectionModel()->setCurrentIndex(Model->index(0, DueListModel::Date),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
    updateButtons();
    // The list was read again: the keyboard stays in it (an editor closed by the reset
    // leaves the focus nowhere).
    if (isVisible() && (!focusWidget() || !focusWidget()->isVisible()))
        Grid->setFocus();
}

std::vector<int> DueListForm::selectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : Grid->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void DueListForm::updateButtons()
{
    const bool any = Model->rowCount() > 0;
    const bool selected = any && Grid->selectionModel()->hasSelection();
    lblEmpty->setVisible(!any);
    for (QWidget* control : {static_cast<QWidget*>(btnPost), static_cast<QWidget*>(btnSkip),
                             static_cast<QWidget*>(btnMove), static_cast<QWidget*>(MoveDate)})
        control->setEnabled(selected);
}

void DueListForm::btnPostClick()
{
    // An amount still being typed counts (Ctrl+Return from inside the editor).
    if (QWidget* editor = Grid->indexWidget(Grid->currentIndex()))
        QMetaObject::invokeMethod(Grid, "commitData", Qt::DirectConnection,
                                  Q_ARG(QWidget*, editor));
    std::vector<Posting> postings;
    for (const int row : selectedRows())
        postings.push_back(Model->posting(row));
    if (postings.empty())
        return;
    try {
        PostOccurrences(data_, postings);
    } catch (const std::exception& error) {
        DialogService::instance().showError(
            kProblem, QStringLiteral("Δεν καταχωρήθηκαν.\n%1").arg(errorText(error)));
    }
    refresh();
}

void DueListForm::btnSkipClick()
{
    std::vector<Occurrence> occurrences;
    for (const int row : selectedRows())
        occurrences.push_back(Model->occurrence(row));
    SkipOccurrences(data_, occurrences);
    refresh();
}

void DueListForm::btnMoveClick()
{
    std::vector<Occurrence> occurrences;
    for (const int row : selectedRows())
        occurrences.push_back(Model->occurrence(row));
    try {
        MoveOccurrences(data_, occurrences, static_cast<int32_t>(toDayNumber(MoveDate->date())));
    } catch (const std::exception& error) {
        DialogService::instance().showError(kProblem, errorText(error));
    }
    refresh();
}

} // namespace tamisko
