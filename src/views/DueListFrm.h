#pragma once

#include "data/RegionalSettings.h"
#include "platform/Child.h"

#include <functional>

class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;

namespace tamisko {

class DataMod;
class DueListModel;

// The due list: the reminders whose day has come, overdue ones marked. The selected
// rows (several at once) are posted as ordinary movements with the amounts shown, which
// can be changed first, skipped, or moved to another day; all of it from the keyboard.
class DueListForm final : public ChildForm
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 80;

    DueListForm(DataMod& data, const RegionalSettings& settings, QWidget* parent = nullptr);
    DueListForm(DataMod& data, const RegionalSettings& settings, QWidget* parent,
                QWidget* clientArea);

    // Today's day number (the clock by default; tests set theirs).
    void setToday(std::function<int32_t()> today) { today_ = std::move(today); }
    // Reads the due occurrences again.
    void refresh();

    DueListModel* model() const { return Model; }
    QTableView* const Grid;
    QPushButton* const btnPost;
    QPushButton* const btnSkip;
    QPushButton* const btnMove;
    QDateEdit* const MoveDate;
    QLabel* const lblEmpty;

    void btnPostClick();
    void btnSkipClick();
    void btnMoveClick();

private:
    void setUp();
    std::vector<int> selectedRows() const;
    void updateButtons();

    DataMod& data_;
    DueListModel* const Model;
    std::function<int32_t()> today_;
};

} // namespace tamisko
