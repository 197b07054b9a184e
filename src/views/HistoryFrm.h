#pragma once

#include <functional>
#include <QAbstractTableModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QWidget>

namespace tamisko {

class DataMod;

// The steps of the book's history as a table: a first row for the book before them, then
// one row per step with its date, time and description. The row of the book as it is now
// is marked, the undone steps after it are greyed.
class HistoryModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        Current,
        Date,
        Time,
        Description,
        ColumnCount
    };

    explicit HistoryModel(DataMod& data, QObject* parent = nullptr);

    // Row r stands for the book with the first r steps done.
    int currentRow() const;
    void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    DataMod& data_;
};

// "Ιστορικό αλλαγών": the history of the book's changes. Choosing a step undoes or
// redoes every step up to it; the history can be emptied. A book opened for reading
// shows its history but changes nothing.
class HistoryForm final : public QWidget
{
    Q_OBJECT

public:
    explicit HistoryForm(DataMod& data, QWidget* parent = nullptr);

    // Whether the book may be changed now (false for a book opened for reading).
    void setChangesAllowed(std::function<bool()> allowed);
    // Told what a move through the history did, for the status line.
    void setReport(std::function<void(const QString&)> report);

    HistoryModel* const Steps;
    QTableView* const StepList = new QTableView(this);
    QLabel* const lblNote = new QLabel(this);
    QPushButton* const btnGoTo = new QPushButton(QStringLiteral("Μετάβαση"), this);
    QPushButton* const btnClear = new QPushButton(QStringLiteral("Καθαρισμός ιστορικού"), this);
    QPushButton* const btnClose = new QPushButton(QStringLiteral("Κλείσιμο"), this);

    // Undoes or redoes the steps between the book as it is and the chosen row.
    void btnGoToClick();
    // Empties the history once the user agrees.
    void btnClearClick();
    // Undoes or redoes up to the row; false when a step could not be applied (reported).
    bool goToRow(int row);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateControls();
    bool changesAllowed() const;

    DataMod& data_;
    std::function<bool()> changesAllowed_;
    std::function<void(const QString&)> report_;
};

} // namespace tamisko
