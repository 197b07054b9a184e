#include "views/SchedulesFrm.h"

#include "data/DataMdl.h"
#include "data/DayNumber.h"
#include "platform/DialogService.h"
#include "platform/Text.h"
#include "views/ScheduleEditor.h"
#include "views/ScheduleListModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tamisko {
namespace {

const QString kProblem = QStringLiteral("Πρόβλημα");

// A schedule written or changed today starts from today: its earlier dates are taken to
// be in the book already, so that nothing from the past is posted or listed as due.
void startFrom(Schedule& schedule, int32_t today)
{
    schedule.handledLater.clear();
    schedule.moved.clear();
    schedule.handledThrough.reset();
    if (schedule.start < today)
        schedule.handledThrough = today - 1;
}

} // namespace

SchedulesForm::SchedulesForm(DataMod& data, const RegionalSettings& settings, QWidget* parent)
    : ChildForm(parent), Grid(new QTableView(this)),
      btnNew(new QPushButton(QStringLiteral("Νέα"), this)),
      btnSave(new QPushButton(QStringLiteral("Αποθήκευση"), this)),
      btnDelete(new QPushButton(QStringLiteral("Διαγραφή"), this)), lblState(new QLabel(this)),
      data_(data), Model(new ScheduleListModel(data, settings, this)),
      Editor(new ScheduleEditor(data, settings, this)), today_(&days::today)
{
    setUp();
}

SchedulesForm::SchedulesForm(DataMod& data, const RegionalSettings& settings, QWidget* parent,
                             QWidget* clientArea)
    : ChildForm(parent, clientArea), Grid(new QTableView(this)),
      btnNew(new QPushButton(QStringLiteral("Νέα"), this)),
      btnSave(new QPushButton(QStringLiteral("Αποθήκευση"), this)),
      btnDelete(new QPushButton(QStringLiteral("Διαγραφή"), this)), lblState(new QLabel(this)),
      data_(data), Model(new ScheduleListModel(data, settings, this)),
      Editor(new ScheduleEditor(data, settings, this)), today_(&days::today)
{
    setUp();
}

void SchedulesForm::setUp()
{
    setObjectName(QStringLiteral("SchedulesForm"));
    setWindowTitle(QStringLiteral("Προγραμματισμένες κινήσεις"));
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setModel(Model);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setTabKeyNavigation(false);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->verticalHeader()->hide();
    Grid->setAccessibleName(windowTitle());
    btnNew->setObjectName(QStringLiteral("btnNew"));
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    lblState->setObjectName(QStringLiteral("lblState"));

    connect(btnNew, &QPushButton::clicked, this, &SchedulesForm::btnNewClick);
    connect(btnSave, &QPushButton::clicked, this, &SchedulesForm::btnSaveClick);
    connect(btnDelete, &QPushButton::clicked, this, &SchedulesForm::btnDeleteClick);
    connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        writingNew_ = false;
        showCurrent();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblState, 1);
    buttons->addWidget(btnNew);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnDelete);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Grid, 2);
    layout->addWidget(Editor, 3);
    layout->addLayout(buttons);
    setTabOrder(Grid, Editor);
    setActiveControl(Grid);
}

void SchedulesForm::refresh()
{
    const int row = currentRow();
    Editor->reloadCategories();
    Editor->setPreviewFrom(today_());
    Model->refresh();
    Grid->resizeColumnsToContents();
    if (Model->rowCount() == 0) {
        btnNewClick();
        return;
    }
    Grid->selectRow(std::clamp(row, 0, Model->rowCount() - 1));
    showCurrent();
}

int SchedulesForm::currentRow() const
{
    if (writingNew_)
        return -1;
    const QModelIndex current = Grid->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void SchedulesForm::showCurrent()
{
    const int row = currentRow();
    btnDelete->setEnabled(row >= 0);
    if (row < 0 || static_cast<size_t>(row) >= data_.Schedules.size())
        return;
    const Schedule& schedule = data_.Schedules[static_cast<size_t>(row)];
    Editor->setSchedule(schedule);
    lblState->setText(QStringLiteral("Αλλαγή της «%1»").arg(toQString(schedule.name)));
}

void SchedulesForm::btnNewClick()
{
    writingNew_ = true;
    Grid->clearSelection();
    btnDelete->setEnabled(false);
    Editor->clear(today_());
    lblState->setText(QStringLiteral("Νέα προγραμματισμένη κίνηση"));
}

void SchedulesForm::btnSaveClick()
{
    QString problem;
    std::optional<Schedule> edited = Editor->schedule(problem);
    if (!edited) {
        DialogService::instance().showError(kProblem, problem);
        return;
    }
    const int32_t today = today_();
    const int row = currentRow();
    int shown = row;
    const std::string description =
        row < 0 ? describe::newSchedule(edited->name) : describe::changedSchedule(edited->name);
    if (row < 0) {
        startFrom(*edited, today);
        data_.Schedules.push_back(std::move(*edited));
        shown = static_cast<int>(data_.Schedules.size()) - 1;
    } else {
        Schedule& kept = data_.Schedules[static_cast<size_t>(row)];
        // The handled dates belong to the dates of the rule: a new rule starts afresh.
        const bool sameDates =
            kept.rule == edited->rule && kept.start == edited->start && kept.shift == edited->shift;
        if (sameDates) {
            edited->handledThrough = kept.handledThrough;
            edited->handledLater = kept.handledLater;
            edited->moved = kept.moved;
        } else {
            startFrom(*edited, today);
        }
        kept = std::move(*edited);
    }
    data_.SchedulesChanged(description);
    writingNew_ = false;
    Model->refresh();
    Grid->resizeColumnsToContents();
    Grid->selectRow(shown);
    showCurrent();
}

void SchedulesForm::btnDeleteClick()
{
    const int row = currentRow();
    if (row < 0 || static_cast<size_t>(row) >= data_.Schedules.size())
        return;
    const QString name = toQString(data_.Schedules[static_cast<size_t>(row)].name);
    const MessageRequest question{
        QStringLiteral("Ταμίσκες"),
        QStringLiteral("Να διαγραφεί η προγραμματισμένη κίνηση «%1»;\nΟι κινήσεις που έχει ήδη "
                       "καταχωρήσει μένουν στο βιβλίο.")
            .arg(name),
        QMessageBox::Question,
        QMessageBox::Yes | QMessageBox::No,
        QMessageBox::No,
        QMessageBox::No};
    if (DialogService::instance().message(question) != QMessageBox::Yes)
        return;
    std::string description =
        describe::deletedSchedule(data_.Schedules[static_cast<size_t>(row)].name);
    data_.Schedules.erase(data_.Schedules.begin() + row);
    data_.SchedulesChanged(std::move(description));
    refresh();
}

} // namespace tamisko
