#include "analysis/BudgetFrm.h"

#include "analysis/BudgetModels.h"
#include "data/DataMdl.h"
#include "data/TableUtils.h"
#include "platform/Dates.h"
#include "platform/db/DbMessages.h"
#include "platform/db/FieldText.h"
#include "platform/DialogService.h"
#include "platform/OutputFiles.h"
#include "platform/Text.h"
#include "reports/BudgetRpt.h"
#include "widgets/FloatSpinEdit.h"

#include <algorithm>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableView>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tamisko {
namespace {

const QString kProblemCaption = QStringLiteral("Πρόβλημα");

void fillMonthNames(QComboBox& combo)
{
    for (int month = 1; month <= 12; ++month)
        combo.addItem(monthName(month));
}

QSpinBox* yearEdit(QWidget* parent)
{
    auto* edit = new QSpinBox(parent);
    edit->setRange(1, 9999);
    edit->setGroupSeparatorShown(false);
    return edit;
}

FloatSpinEdit* amountEdit(QWidget* parent, const RegionalSettings& settings)
{
    auto* edit = new FloatSpinEdit(parent);
    edit->setDecimalSeparator(QLatin1Char(settings.decimalSeparator));
    edit->setDecimals(2);
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000,00")));
    return edit;
}

QTableView* listView(QWidget* parent)
{
    auto* view = new QTableView(parent);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setTabKeyNavigation(false);
    return view;
}

int32_t systemToday()
{
    return static_cast<int32_t>(toDayNumber(QDate::currentDate()));
}

} // namespace

BudgetForm::BudgetForm(DataMod& data, BudgetReport& report, QWidget* parent)
    : ChildForm(parent), data_(data), report_(report), settings_(db::formatSettings()),
      today_(systemToday)
{
    build();
}

BudgetForm::BudgetForm(DataMod& data, BudgetReport& report, QWidget* parent, QWidget* clientArea)
    : ChildForm(parent, clientArea), data_(data), report_(report), settings_(db::formatSettings()),
      today_(systemToday)
{
    build();
}

void BudgetForm::build()
{
    setObjectName(QStringLiteral("BudgetForm"));
    setWindowTitle(QStringLiteral("Προϋπολογισμός"));
    viewModel_ = new BudgetViewModel(settings_, this);
    linesModel_ = new BudgetLinesModel(
        data_.Budgets,
        [this](int32_t catNum) {
            return toQString(analysis::categoryName(data_.CatTable, catNum));
        },
        settings_, this);

    PageControl = new QTabWidget(this);
    PageControl->setAccessibleName(windowTitle());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(createPeriodRow());
    layout->addWidget(PageControl, 1);
    createViewTab();
    createLinesTab();
    createActions();
    showMonth(currentMonth());
    // A new line starts from this month.
    cbFromMonth->setCurrentIndex(currentMonth().month() - 1);
    edFromYear->setValue(currentMonth().year());
    setActiveControl(cbMonth);
}

QWidget* BudgetForm::createPeriodRow()
{
    auto* row = new QWidget(this);
    rbMonth = new QRadioButton(QStringLiteral("&Μήνας:"), row);
    cbMonth = new QComboBox(row);
    fillMonthNames(*cbMonth);
    rbYear = new QRadioButton(QStringLiteral("Έ&τος:"), row);
    edYear = yearEdit(row);
    rbMonth->setChecked(true);
    // The radio buttons stand for their labels: the fields are named by them.
    cbMonth->setAccessibleName(QStringLiteral("Μήνας"));
    edYear->setAccessibleName(QStringLiteral("Έτος"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rbMonth);
    layout->addWidget(cbMonth);
    layout->addSpacing(12);
    layout->addWidget(rbYear);
    layout->addWidget(edYear);
    layout->addStretch(1);

    connect(rbMonth, &QRadioButton::toggled, this, [this] { refresh(); });
    connect(cbMonth, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(edYear, &QSpinBox::valueChanged, this, [this] { refresh(); });
    // The month list stays usable in the year view: it picks the month when going back.
    connect(cbMonth, &QComboBox::activated, this, [this] { rbMonth->setChecked(true); });
    return row;
}

void BudgetForm::createViewTab()
{
    ViewTab = new QWidget(PageControl);
    ViewGrid = listView(ViewTab);
    ViewGrid->setObjectName(QStringLiteral("ViewGrid"));
    ViewGrid->setAccessibleName(QStringLiteral("Πορεία του μήνα"));
    ViewGrid->setModel(viewModel_);
    ViewGrid->setItemDelegateForColumn(BudgetViewModel::ShareColumn,
                                       new BudgetBarDelegate(ViewGrid));
    ViewGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ViewGrid->horizontalHeader()->setSectionResizeMode(BudgetViewModel::ShareColumn,
                                                       QHeaderView::Stretch);
    ViewGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* layout = new QVBoxLayout(ViewTab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ViewGrid);
    PageControl->addTab(ViewTab, QStringLiteral("Πο&ρεία του μήνα"));
}

void BudgetForm::createLinesTab()
{
    LinesTab = new QWidget(PageControl);
    LinesGrid = listView(LinesTab);
    LinesGrid->setObjectName(QStringLiteral("LinesGrid"));
    LinesGrid->setAccessibleName(QStringLiteral("Γραμμές προϋπολογισμού"));
    LinesGrid->setModel(linesModel_);
    LinesGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(LinesGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    editLine(data_.Budgets[static_cast<size_t>(current.row())]);
            });

    auto* editor = new QGroupBox(QStringLiteral("Γραμμή"), LinesTab);
    cbCategory = new QComboBox(editor);
    cbKind = new QComboBox(editor);
    cbKind->addItems({budgetKindText(BudgetKind::Payments), budgetKindText(BudgetKind::Receipts)});
    cbFromMonth = new QComboBox(editor);
    fillMonthNames(*cbFromMonth);
    edFromYear = yearEdit(editor);
    auto* fromRow = new QHBoxLayout;
    fromRow->addWidget(cbFromMonth);
    fromRow->addWidget(edFromYear);
    fromRow->addStretch(1);

    rbMonthly = new QRadioButton(QStringLiteral("Ίδι&ο ποσό κάθε μήνα:"), editor);
    edMonthly = amountEdit(editor, settings_);
    rbByMonth = new QRadioButton(QStringLiteral("Ποσό α&νά μήνα:"), editor);
    rbMonthly->setChecked(true);
    auto* months = new QGridLayout;
    for (int month = 0; month < 12; ++month) {
        edMonths[size_t(month)] = amountEdit(editor, settings_);
        auto* label = new QLabel(monthName(month + 1), editor);
        label->setBuddy(edMonths[size_t(month)]);
        months->addWidget(label, month / 4 * 2, month % 4);
        months->addWidget(edMonths[size_t(month)], month / 4 * 2 + 1, month % 4);
    }
    cbCarry = new QCheckBox(QStringLiteral("Μεταφορά του &υπολοίπου στον επόμενο μήνα"), editor);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Κατηγορία:"), cbCategory);
    form->addRow(QStringLiteral("&Είδος:"), cbKind);
    // A label of a layout has no buddy of its own: the month list is it.
    auto* fromLabel = new QLabel(QStringLiteral("Α&πό:"), editor);
    fromLabel->setBuddy(cbFromMonth);
    edFromYear->setAccessibleName(QStringLiteral("Από έτος"));
    form->addRow(fromLabel, fromRow);
    form->addRow(rbMonthly, edMonthly);
    form->addRow(rbByMonth, months);
    form->addRow(cbCarry);
    editor->setLayout(form);

    btnAdd = new QPushButton(QStringLiteral("Προσθήκη"), LinesTab);
    btnChange = new QPushButton(QStringLiteral("Αλλαγή"), LinesTab);
    btnDelete = new QPushButton(QStringLiteral("Διαγραφή"), LinesTab);
    btnHistory = new QPushButton(QStringLiteral("Συμπλήρωση από το ιστορικό"), LinesTab);
    auto* historyMenu = new QMenu(btnHistory);
    itemAverage = historyMenu->addAction(QStringLiteral("&Μέσος όρος των τελευταίων 12 μηνών"),
                                         this, &BudgetForm::itemAverageClick);
    itemLastYear = historyMenu->addAction(QStringLiteral("&Οι ίδιοι μήνες του περασμένου έτους"),
                                          this, &BudgetForm::itemLastYearClick);
    btnHistory->setMenu(historyMenu);
    connect(btnAdd, &QPushButton::clicked, this, &BudgetForm::btnAddClick);
    connect(btnChange, &QPushButton::clicked, this, &BudgetForm::btnChangeClick);
    connect(btnDelete, &QPushButton::clicked, this, &BudgetForm::btnDeleteClick);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {btnAdd, btnChange, btnDelete})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(btnHistory);

    auto* layout = new QVBoxLayout(LinesTab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(LinesGrid, 1);
    layout->addWidget(editor);
    layout->addLayout(buttons);
    // With a large font in a low window the line's editor needs more height than the
    // page has: the page scrolls then, instead of squeezing the month fields.
    auto* page = new QScrollArea(PageControl);
    page->setFrameShape(QFrame::NoFrame);
    page->setWidgetResizable(true);
    page->setWidget(LinesTab);
    // Tab goes through the page's controls, which it scrolls into view; the page itself
    // takes no focus.
    page->setFocusPolicy(Qt::NoFocus);
    PageControl->addTab(page, QStringLiteral("&Γραμμές"));
}

void BudgetForm::createActions()
{
    itemCopy = new QAction(QStringLiteral("&Αντιγραφή στο πρόχειρο"), this);
    itemCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    itemPreview = new QAction(QStringLiteral("Προεπισκόπηση εκ&τύπωσης"), this);
    itemPreview->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    itemExport = new QAction(QStringLiteral("&Εξαγωγή σε αρχείο"), this);
    itemExport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(itemCopy, &QAction::triggered, this, &BudgetForm::itemCopyClick);
    connect(itemPreview, &QAction::triggered, this, &BudgetForm::itemPreviewClick);
    connect(itemExport, &QAction::triggered, this, &BudgetForm::itemExportClick);
    for (QAction* item : {itemCopy, itemPreview, itemExport}) {
        item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(item);
        ViewGrid->addAction(item);
    }
}

void BudgetForm::showEvent(QShowEvent* event)
{
    ChildForm::showEvent(event);
    loadCategories();
    linesModel_->reload();
    refresh();
}

void BudgetForm::loadCategories()
{
    const QVariant chosen = cbCategory->currentData();
    cbCategory->clear();
    // The categories in the table's order, which is by name.
    const int number = data_.CatTable.fieldByName("CatNum").index();
    const int name = data_.CatTable.fieldByName("Category").index();
    for (int row = 0; row < data_.CatTable.rowCount(); ++row)
        cbCategory->addItem(toQString(data_.CatTable.valueAt(row, name).toString()),
                            static_cast<int>(data_.CatTable.valueAt(row, number).toInt64()));
    cbCategory->setCurrentIndex(std::max(0, cbCategory->findData(chosen)));
}

Month BudgetForm::currentMonth() const
{
    return Month::containing(today_());
}

Month BudgetForm::firstMonth() const
{
    return rbYear->isChecked() ? Month::of(edYear->value(), 1)
                               : Month::of(edYear->value(), cbMonth->currentIndex() + 1);
}

Month BudgetForm::lastMonth() const
{
    return rbYear->isChecked() ? Month::of(edYear->value(), 12) : firstMonth();
}

QString BudgetForm::periodText() const
{
    return rbYear->isChecked() ? QStringLiteral("Έτος ") + QString::number(edYear->value())
                               : monthTitle(firstMonth());
}

void BudgetForm::showMonth(Month month)
{
    const QSignalBlocker quietMonth(cbMonth);
    const QSignalBlocker quietYear(edYear);
    const QSignalBlocker quietKind(rbMonth);
    cbMonth->setCurrentIndex(month.month() - 1);
    edYear->setValue(month.year());
    rbMonth->setChecked(true);
    refresh();
}

void BudgetForm::refresh()
{
    try {
        viewModel_->setView(analysis::budgetView(data_.LogTable, data_.CatTable, data_.Budgets,
                                                 firstMonth(), lastMonth()));
    } catch (const std::exception& error) {
        db::reportError(error);
    }
}

std::optional<BudgetLine> BudgetForm::editedLine() const
{
    if (cbCategory->currentIndex() < 0)
        return std::nullopt;
    BudgetLine line;
    line.catNum = cbCategory->currentData().toInt();
    line.kind = cbKind->currentIndex() == 1 ? BudgetKind::Receipts : BudgetKind::Payments;
    line.from = Month::of(edFromYear->value(), cbFromMonth->currentIndex() + 1);
    if (rbMonthly->isChecked()) {
        line.amounts = BudgetAmounts::monthly(toCents(edMonthly->value()));
    } else {
        std::array<Cents, 12> amounts{};
        for (size_t month = 0; month < 12; ++month)
            amounts[month] = toCents(edMonths[month]->value());
        line.amounts = BudgetAmounts::byMonth(amounts);
    }
    line.carry = cbCarry->isChecked();
    return line;
}

void BudgetForm::editLine(const BudgetLine& line)
{
    cbCategory->setCurrentIndex(cbCategory->findData(static_cast<int>(line.catNum)));
    cbKind->setCurrentIndex(line.kind == BudgetKind::Receipts ? 1 : 0);
    cbFromMonth->setCurrentIndex(line.from.month() - 1);
    edFromYear->setValue(line.from.year());
    (line.amounts.isMonthly() ? rbMonthly : rbByMonth)->setChecked(true);
    edMonthly->setValue(fromCents(line.amounts.forMonth(1)));
    for (size_t month = 0; month < 12; ++month)
        edMonths[month]->setValue(fromCents(line.amounts.all()[month]));
    cbCarry->setChecked(line.carry);
}

int BudgetForm::selectedLine() const
{
    const QModelIndex current = LinesGrid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

bool BudgetForm::acceptable(const BudgetLine& line, int replacing) const
{
    QString problem;
    for (size_t i = 0; i < data_.Budgets.size(); ++i) {
        if (static_cast<int>(i) != replacing && data_.Budgets[i].catNum == line.catNum)
            problem = QStringLiteral("Η κατηγορία έχει ήδη γραμμή προϋπολογισμού.");
    }
    const auto& amounts = line.amounts.all();
    if (std::any_of(amounts.begin(), amounts.end(), [](Cents amount) { return amount < 0; }))
        problem = QStringLiteral("Τα ποσά του προϋπολογισμού δεν μπορεί να είναι αρνητικά.");
    else if (!budgetLineProblem(line).empty())
        problem = QStringLiteral("Τα ποσά του προϋπολογισμού είναι πολύ μεγάλα.");
    if (problem.isEmpty())
        return true;
    DialogService::instance().showError(kProblemCaption, problem);
    return false;
}

std::string BudgetForm::categoryName(int32_t catNum) const
{
    const Variant name = data_.CatTable.lookup("CatNum", {Variant::fromInt(catNum)}, "Category");
    return name.isNullOrEmpty() ? std::string() : name.toString();
}

void BudgetForm::linesChanged(int selectRow, std::string description)
{
    data_.BudgetsChanged(std::move(description));
    linesModel_->reload();
    if (selectRow >= 0 && selectRow < linesModel_->rowCount())
        LinesGrid->setCurrentIndex(linesModel_->index(selectRow, 0));
    refresh();
}

void BudgetForm::btnAddClick()
{
    const std::optional<BudgetLine> line = editedLine();
    if (!line || !acceptable(*line, -1))
        return;
    data_.Budgets.push_back(*line);
    linesChanged(static_cast<int>(data_.Budgets.size()) - 1,
                 describe::newBudgetLine(categoryName(line->catNum)));
}

void BudgetForm::btnChangeClick()
{
    const int row = selectedLine();
    const std::optional<BudgetLine> line = editedLine();
    if (row < 0 || !line || !acceptable(*line, row))
        return;
    data_.Budgets[static_cast<size_t>(row)] = *line;
    linesChanged(row, describe::changedBudgetLine(categoryName(line->catNum)));
}

void BudgetForm::btnDeleteClick()
{
    const int row = selectedLine();
    if (row < 0)
        return;
    MessageRequest question;
    question.text = QStringLiteral("Να διαγραφεί η γραμμή της κατηγορίας «%1»;")
                        .arg(linesModel_->index(row, 0).data().toString());
    question.icon = QMessageBox::Question;
    question.buttons = QMessageBox::Yes | QMessageBox::No;
    question.defaultButton = QMessageBox::No;
    question.escapeButton = QMessageBox::No;
    if (DialogService::instance().message(question) != QMessageBox::Yes)
        return;
    std::string description =
        describe::deletedBudgetLine(categoryName(data_.Budgets[static_cast<size_t>(row)].catNum));
    data_.Budgets.erase(data_.Budgets.begin() + row);
    linesChanged(std::min(row, static_cast<int>(data_.Budgets.size()) - 1), std::move(description));
}

void BudgetForm::itemAverageClick()
{
    const std::optional<BudgetLine> line = editedLine();
    if (!line)
        return;
    const Month current = currentMonth();
    analysis::MonthlyLedger ledger =
        analysis::ledgerForHistory(std::vector<int32_t>{line->catNum}, current);
    analysis::collectMovements(data_.LogTable, ledger);
    rbMonthly->setChecked(true);
    edMonthly->setValue(
        fromCents(analysis::averageOfLastTwelveMonths(ledger, line->catNum, line->kind, current)));
}

void BudgetForm::itemLastYearClick()
{
    const std::optional<BudgetLine> line = editedLine();
    if (!line)
        return;
    const Month current = currentMonth();
    analysis::MonthlyLedger ledger =
        analysis::ledgerForHistory(std::vector<int32_t>{line->catNum}, current);
    analysis::collectMovements(data_.LogTable, ledger);
    const std::array<Cents, 12> amounts =
        analysis::monthsOfLastYear(ledger, line->catNum, line->kind, current);
    rbByMonth->setChecked(true);
    for (size_t month = 0; month < 12; ++month)
        edMonths[month]->setValue(fromCents(amounts[month]));
}

void BudgetForm::itemCopyClick()
{
    MemTable table("BudgetTable");
    analysis::defineBudgetTable(table);
    analysis::fillBudgetTable(table, viewModel_->view());
    if (const auto text = TableText(table, settings_, TableTextForm::Clipboard))
        QGuiApplication::clipboard()->setText(toQString(*text));
}

void BudgetForm::itemPreviewClick()
{
    if (!viewModel_->view().rows.empty())
        report_.Preview(viewModel_->view(), periodText(), settings_);
}

void BudgetForm::itemExportClick()
{
    if (viewModel_->view().rows.empty())
        return;
    const std::optional<QString> fileName =
        DialogService::instance().saveFileName(FileDialogRequest::textExport());
    if (!fileName)
        return;
    exportNotice_.beforeExport(data_);
    try {
        MemTable table("BudgetTable");
        analysis::defineBudgetTable(table);
        analysis::fillBudgetTable(table, viewModel_->view());
        ExportTableToTextFile(table, QFile::encodeName(*fileName).toStdString(), settings_,
                              outputFilePermissions());
    } catch (const std::exception& error) {
        db::reportError(error);
    }
}

} // namespace tamisko
