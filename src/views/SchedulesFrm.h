#pragma once

#include "data/RegionalSettings.h"
#include "platform/Child.h"

#include <functional>

class QLabel;
class QPushButton;
class QTableView;

namespace tamisko {

class DataMod;
class ScheduleEditor;
class ScheduleListModel;

// "Προγραμματισμένες κινήσεις": the book's schedules with their next dates; the one
// chosen is shown in the editor below, where it is changed, or a new one is written.
class SchedulesForm final : public ChildForm
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 80;

    SchedulesForm(DataMod& data, const RegionalSettings& settings, QWidget* parent = nullptr);
    SchedulesForm(DataMod& data, const RegionalSettings& settings, QWidget* parent,
                  QWidget* clientArea);

    void setToday(std::function<int32_t()> today) { today_ = std::move(today); }
    // Reads the book's schedules and categories again.
    void refresh();

    ScheduleListModel* model() const { return Model; }
    ScheduleEditor* editor() const { return Editor; }
    QTableView* const Grid;
    QPushButton* const btnNew;
    QPushButton* const btnSave;
    QPushButton* const btnDelete;
    QLabel* const lblState;

    void btnNewClick();
    void btnSaveClick();
    void btnDeleteClick();

private:
    void setUp();
    // The row chosen in the list; -1 while a new schedule is being written.
    int currentRow() const;
    void showCurrent();

    DataMod& data_;
    ScheduleListModel* const Model;
    ScheduleEditor* const Editor;
    std::function<int32_t()> today_;
    bool writingNew_ = false;
};

} // namespace tamisko
