#pragma once

#include "analysis/core/Budget.h"
#include "data/RegionalSettings.h"
#include "platform/Child.h"
#include "platform/ExportWarning.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableView;

namespace tamisko {

class BudgetLinesModel;
class BudgetReport;
class BudgetViewModel;
class DataMod;
class FloatSpinEdit;

// "Προϋπολογισμός": the book's budget lines and how a month or a year went by them.
// The view is computed when the window is shown and whenever the period or the lines
// change.
class BudgetForm final : public ChildForm
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 90;

    BudgetForm(DataMod& data, BudgetReport& report, QWidget* parent = nullptr);
    BudgetForm(DataMod& data, BudgetReport& report, QWidget* parent, QWidget* clientArea);

    // Today's day number, for the month shown first and for the history (tests fix it).
    void setToday(std::function<int32_t()> today) { today_ = std::move(today); }

    // The period shown: a month, or with rbYear the whole year.
    QRadioButton* rbMonth;
    QRadioButton* rbYear;
    QComboBox* cbMonth;
    QSpinBox* edYear;

    QTabWidget* PageControl;
    QWidget* ViewTab;
    QTableView* ViewGrid;
    QWidget* LinesTab;
    QTableView* LinesGrid;

    // The line being edited.
    QComboBox* cbCategory;
    QComboBox* cbKind;
    QComboBox* cbFromMonth;
    QSpinBox* edFromYear;
    QRadioButton* rbMonthly;
    FloatSpinEdit* edMonthly;
    QRadioButton* rbByMonth;
    std::array<FloatSpinEdit*, 12> edMonths{};
    QCheckBox* cbCarry;
    QPushButton* btnAdd;
    QPushButton* btnChange;
    QPushButton* btnDelete;
    QPushButton* btnHistory;
    QAction* itemAverage;
    QAction* itemLastYear;

    QAction* itemCopy;
    QAction* itemPreview;
    QAction* itemExport;

    const BudgetViewModel& viewModel() const { return *viewModel_; }
    // The first and last month shown.
    Month firstMonth() const;
    Month lastMonth() const;
    // "Μάρτιος 2026" or "Έτος 2026".
    QString periodText() const;

    // Shows a month (and leaves the year view).
    void showMonth(Month month);
    // The line in the editor; none when it lacks a category.
    std::optional<BudgetLine> editedLine() const;
    void editLine(const BudgetLine& line);

public slots:
    void refresh();
    void btnAddClick();
    void btnChangeClick();
    void btnDeleteClick();
    void itemAverageClick();
    void itemLastYearClick();
    void itemCopyClick();
    void itemPreviewClick();
    void itemExportClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    QWidget* createPeriodRow();
    void createViewTab();
    void createLinesTab();
    void createActions();
    void loadCategories();
    // The lines changed: a step of the book's history under this description (UTF-8).
    void linesChanged(int selectRow, std::string description);
    // The name (cp1253) of a line's category, as the step names it.
    std::string categoryName(int32_t catNum) const;
    int selectedLine() const;
    // The line can join the book in place of the line at `replacing` (-1: none); else
    // the user is told why not.
    bool acceptable(const BudgetLine& line, int replacing) const;
    Month currentMonth() const;

    DataMod& data_;
    BudgetReport& report_;
    RegionalSettings settings_;
    std::function<int32_t()> today_;
    BudgetViewModel* viewModel_;
    BudgetLinesModel* linesModel_;
    UnencryptedExportNotice exportNotice_;
};

} // namespace tamisko
