// The import window: the mapping step reads the file again when a setting changes, the
// preview model shows every row as it would go in, and OK imports in one step of the
// book's history that its ordinary undo takes back.
#include "data/Cp1253.h"
#include "data/DayNumber.h"
#include "data/import/ImportPlan.h"
#include "data/ScheduledPosting.h"
#include "kinisi_fixture.h"
#include "platform/Contrast.h"
#include "platform/ProfileFile.h"
#include "views/ImportFrm.h"
#include "views/ImportMappingMemory.h"
#include "views/ImportPreviewModel.h"

#include <algorithm>
#include <functional>
#include <QAccessible>
#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tamisko;
using namespace tamisko::viewtest;
using namespace tamisko::import;
using Kind = ScriptedDialogService::Kind;
using Role = ImportForm::ColumnRole;
using Column = ImportPreviewModel::Column;

namespace {

double day(int year, int month, int dayOfMonth)
{
    return days::fromCivil({year, month, dayOfMonth});
}

// A bank statement: two lines before the header, a footer of totals.
const char* const kStatement = "Αριθμός λογαριασμού;GR12 3456\n"
                               "Περίοδος;01/03/2024 - 31/03/2024\n"
                               "Ημερομηνία;Περιγραφή;Χρέωση;Πίστωση\n"
                               "02/03/2024;ΣΟΥΠΕΡ ΜΑΡΚΕΤ ΑΒ;45,20;\n"
                               "05/03/2024;ΜΙΣΘΟΔΟΣΙΑ;;1.250,00\n"
                               "31/02/2024;ΛΑΘΟΣ ΗΜΕΡΟΜΗΝΙΑ;10,00;\n"
                               "12/03/2024;ΔΕΗ ΛΟΓΑΡΙΑΣΜΟΣ;80,00;\n"
                               "Σύνολα;;135,20;1.250,00\n";

class ImportWindow : public DocumentTest
{
protected:
    ImportWindow() { form.setProfileFileName(dir.filePath(QStringLiteral("Tamisko.ini"))); }

    // The imports the book's history holds.
    long imports() const
    {
        const auto& steps = data.History.steps();
        return std::count_if(steps.begin(), steps.end(), [](const HistoryStep& step) {
            return step.description.starts_with("Εισαγωγή ");
        });
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    bool open(const QByteArray& bytes, const QString& name = QStringLiteral("statement.csv"))
    {
        return form.openFile(write(name, bytes));
    }

    ImportPreviewModel& model() { return *form.previewModel(); }
    QVariant cell(int row, Column column, int role = Qt::DisplayRole)
    {
        return model().data(model().index(row, column), role);
    }
    QStringList descriptions()
    {
        QStringList texts;
        for (const ImportRow& row : form.importFile().rows)
            texts << toQString(form.importFile().description(row));
        return texts;
    }
    static QString chosen(QComboBox* chooser) { return chooser->currentText(); }

    QTemporaryDir dir;
    ImportForm form{data, RegionalSettings::greek()};
};

TEST_F(ImportWindow, DelimitedTextOpensAtTheMappingStepWithWhatWasDetected)
{
    ASSERT_TRUE(open(kStatement));
    EXPECT_TRUE(form.isMappingStep());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(chosen(form.cmbEncoding), "UTF-8");
    EXPECT_EQ(form.cmbSeparator->currentData().toInt(), ';');
    EXPECT_EQ(form.cmbDateOrder->currentText(), "ημέρα/μήνας/έτος");
    EXPECT_EQ(form.cmbDecimal->currentData().toInt(), ',');
    EXPECT_TRUE(form.lblLayout->text().contains("γραμμή 3"));

    const QStringList roles = {chosen(form.columnChooser(0)), chosen(form.columnChooser(1)),
                               chosen(form.columnChooser(2)), chosen(form.columnChooser(3))};
    EXPECT_EQ(roles, QStringList({"Ημερομηνία", "Περιγραφή", "Χρέωση", "Πίστωση"}));
    EXPECT_EQ(form.columnChooser(4), nullptr);
    EXPECT_EQ(form.SampleGrid->horizontalHeaderItem(1)->text(), "Περιγραφή");
    EXPECT_EQ(form.SampleGrid->item(1, 1)->text(), "ΣΟΥΠΕΡ ΜΑΡΚΕΤ ΑΒ");
    EXPECT_TRUE(form.btnNext->isVisible());
    EXPECT_FALSE(form.btnOK->isVisible());
}

// Each change of the mapping step reads the file again with it.
struct MappingCase
{
    const char* name;
    QByteArray content;
    std::function<void(ImportForm&)> change;
    std::function<void(const ImportFile&)> expectBefore;
    std::function<void(const ImportFile&)> expectAfter;
};

class MappingChange : public ImportWindow, public ::testing::WithParamInterface<MappingCase>
{};

void choose(QComboBox* chooser, int data)
{
    chooser->setCurrentIndex(chooser->findData(data));
    emit chooser->activated(chooser->currentIndex());
}

TEST_P(MappingChange, ReadsTheRowsAgain)
{
    const MappingCase& test = GetParam();
    ASSERT_TRUE(open(test.content));
    test.expectBefore(form.importFile());
    test.change(form);
    EXPECT_FALSE(form.lblProblem->isVisible()) << form.lblProblem->text().toStdString();
    test.expectAfter(form.importFile());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, MappingChange,
    ::testing::Values(
        MappingCase{"date_order", "Date;Amount\n03/04/2024;-1,00\n05/06/2024;-2,00\n",
                    [](ImportForm& form) {
                        choose(form.cmbDateOrder, static_cast<int>(DateOrder::MonthDayYear));
                    },
                    [](const ImportFile& file) { EXPECT_EQ(file.rows[0].date, day(2024, 4, 3)); },
                    [](const ImportFile& file) {
                        EXPECT_EQ(file.rows[0].date, day(2024, 3, 4));
                        EXPECT_EQ(file.settings.dateOrder, DateOrder::MonthDayYear);
                    }},
        MappingCase{"decimal_sign", "Date;Amount\n03/04/2024;-1.250\n05/04/2024;-2.500\n",
                    [](ImportForm& form) { choose(form.cmbDecimal, '.'); },
                    [](const ImportFile& file) { EXPECT_EQ(file.rows[0].payment, 1250); },
                    [](const ImportFile& file) {
                        EXPECT_EQ(file.rows[0].payment, 1.25);
                    }},
        MappingCase{"encoding",
                    // "Άρτος" in cp1253: 0xA2 is "Ά" there and something else in ISO-8859-7.
                    QByteArray("Date;Description;Amount\n03/04/2024;\xA2\xF1\xF4\xEF\xF2;-1,00\n"),
                    [](ImportForm& form) {
                        choose(form.cmbEncoding, static_cast<int>(Encoding::Iso8859_7));
                    },
                    [](const ImportFile& file) {
                        EXPECT_EQ(file.settings.encoding, Encoding::Cp1253);
                        EXPECT_EQ(toQString(file.description(file.rows[0])), "Άρτος");
                    },
                    [](const ImportFile& file) {
                        EXPECT_EQ(file.settings.encoding, Encoding::Iso8859_7);
                        EXPECT_NE(toQString(file.description(file.rows[0])), "Άρτος");
                    }},
        MappingCase{"column_role", "Date;Description;Note;Amount\n03/04/2024;Φούρνος;ψωμί;-1,00\n",
                    [](ImportForm& form) { form.chooseColumn(2, Role::Category); },
                    [](const ImportFile& file) { EXPECT_EQ(file.category(file.rows[0]), ""); },
                    [](const ImportFile& file) {
                        EXPECT_EQ(toQString(file.category(file.rows[0])), "ψωμί");
                        EXPECT_EQ(file.settings.columns->category, 2);
                    }},
        MappingCase{"role_moves_to_another_column",
                    "Date;Description;Note;Amount\n03/04/2024;Φούρνος;ψωμί;-1,00\n",
                    [](ImportForm& form) { form.chooseColumn(2, Role::Description); },
                    [](const ImportFile& file) {
                        EXPECT_EQ(toQString(file.description(file.rows[0])), "Φούρνος");
                    },
                    [](const ImportFile& file) {
                        EXPECT_EQ(toQString(file.description(file.rows[0])), "ψωμί");
                        EXPECT_EQ(file.settings.columns->description, 2);
                    }},
        MappingCase{"separate_sides_replace_the_amount",
                    "Date;Description;Out;In\n03/04/2024;Φούρνος;5,00;\n04/04/2024;Μισθός;;9,00\n",
                    [](ImportForm& form) {
                        form.chooseColumn(2, Role::Debit);
                        form.chooseColumn(3, Role::Credit);
                    },
                    [](const ImportFile&) {},
                    [](const ImportFile& file) {
                        EXPECT_EQ(file.rows[0].payment, 5);
                        EXPECT_EQ(file.rows[1].receipt, 9);
                        EXPECT_EQ(file.settings.columns->amount, -1);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImportWindow, AMappingThatCannotBeReadSaysWhyAndKeepsTheStepUntilMended)
{
    ASSERT_TRUE(open(kStatement));
    form.chooseColumn(0, Role::None);
    EXPECT_FALSE(form.lblProblem->isHidden());
    EXPECT_TRUE(form.lblProblem->text().contains("ημερομηνίας"));
    EXPECT_FALSE(form.btnNext->isEnabled());
    form.btnNextClick();
    EXPECT_TRUE(form.isMappingStep());

    form.chooseColumn(0, Role::Date);
    EXPECT_TRUE(form.lblProblem->isHidden());
    EXPECT_TRUE(form.btnNext->isEnabled());
    form.btnNextClick();
    EXPECT_TRUE(form.isPreviewStep());
}

// A setting changed on the mapping step reads the file again from the disk: a file that
// changed or went meanwhile is not read into the rows chosen so far.
TEST_F(ImportWindow, AFileChangedOnDiskSinceItWasOpenedIsNotReadAgain)
{
    const std::function<void(const QString&)> changes[] = {
        [this](const QString& path) {
            QFile::remove(path);
            write(QFileInfo(path).fileName(), "Date;Description;Amount\n03/04/2024;Άλλο;-9,00\n");
        },
        [](const QString& path) { QFile::remove(path); },
    };
    for (const auto& change : changes) {
        ASSERT_TRUE(open(kStatement));
        change(dir.filePath(QStringLiteral("statement.csv")));
        choose(form.cmbDecimal, '.');
        EXPECT_FALSE(form.lblProblem->isHidden());
        EXPECT_TRUE(form.lblProblem->text().contains("ανοίξτε το ξανά"));
        EXPECT_EQ(form.cmbDecimal->currentData().toInt(), ',');
        EXPECT_EQ(descriptions().first(), "ΣΟΥΠΕΡ ΜΑΡΚΕΤ ΑΒ");
        EXPECT_TRUE(form.btnNext->isEnabled());
        form.btnNextClick();
        ASSERT_TRUE(form.isPreviewStep());
        EXPECT_EQ(cell(0, Column::Description).toString(), "ΣΟΥΠΕΡ ΜΑΡΚΕΤ ΑΒ");
        form.btnCancelClick();
    }
}

// A statement's rows are held once: the preview checks the rows the window read, and
// lets them go when the mapping step shows again.
TEST_F(ImportWindow, ThePreviewSharesTheRowsRead)
{
    ASSERT_TRUE(open(kStatement));
    form.btnNextClick();
    ASSERT_TRUE(form.isPreviewStep());
    EXPECT_EQ(model().preview().file.get(), &form.importFile());
    form.btnBackClick();
    EXPECT_EQ(model().preview().file, nullptr);
    EXPECT_EQ(model().rowCount(), 0);
}

TEST_F(ImportWindow, PreviewShowsEveryRowWithItsMarks)
{
    addMovement(day(2024, 3, 12), "ΔΕΗ", 0, 80); // the same date and amount...
    data.LogTable.last();
    data.LogTable.edit();
    data.LogTable.setFieldValue("Perigrafi", Variant::fromString(cp("Δεη  λογαριασμος")));
    data.LogTable.post(); // ...and the description but for case and blanks: a duplicate
    ASSERT_TRUE(open(kStatement));
    form.btnNextClick();
    ASSERT_TRUE(form.isPreviewStep());
    ASSERT_EQ(model().rowCount(), 4);
    EXPECT_EQ(model().columnCount(), 7);
    EXPECT_EQ(model().headerData(Column::Receipt, Qt::Horizontal).toString(), "Είσπραξη");

    // A payment, a receipt, an invalid row, a duplicate.
    const QStringList first = {
        cell(0, Column::Line).toString(),     cell(0, Column::Date).toString(),
        cell(0, Column::Category).toString(), cell(0, Column::Receipt).toString(),
        cell(0, Column::Payment).toString(),  cell(0, Column::Description).toString()};
    EXPECT_EQ(first, QStringList({"4", "2/3/2024", "άλλα έξοδα", "", "45,20", "ΣΟΥΠΕΡ ΜΑΡΚΕΤ ΑΒ"}));
    EXPECT_EQ(cell(1, Column::Category).toString(), "άλλα έσοδα");
    EXPECT_EQ(cell(1, Column::Receipt).toString(), "1250,00");

    struct Expected
    {
        int row;
        QVariant check;
        QString mark;
        bool tooltip;
        Qt::ItemFlags categoryFlags;
    };
    const Qt::ItemFlags plain = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Expected expected[] = {
        {0, Qt::Checked, "", false, plain | Qt::ItemIsEditable},
        {2, {}, "άκυρη", true, plain},
        {3, Qt::Unchecked, "διπλή", true, plain | Qt::ItemIsEditable},
    };
    for (const Expected& row : expected) {
        SCOPED_TRACE(row.row);
        EXPECT_EQ(cell(row.row, Column::Include, Qt::CheckStateRole), row.check);
        EXPECT_EQ(cell(row.row, Column::Include).toString(), row.mark);
        EXPECT_EQ(cell(row.row, Column::Description, Qt::ToolTipRole).isValid(), row.tooltip);
        EXPECT_EQ(model().flags(model().index(row.row, Column::Category)), row.categoryFlags);
        EXPECT_EQ(model()
                      .flags(model().index(row.row, Column::Include))
                      .testFlag(Qt::ItemIsUserCheckable),
                  row.check.isValid());
    }
    EXPECT_EQ(cell(2, Column::Date, Qt::ToolTipRole).toString(),
              "Μη έγκυρη ημερομηνία «31/02/2024».");
    EXPECT_TRUE(cell(2, Column::Line, Qt::BackgroundRole).isValid());
    EXPECT_TRUE(cell(3, Column::Date, Qt::ToolTipRole).toString().contains("υπάρχει ήδη"));
    EXPECT_EQ(cell(0, Column::Category, Qt::ToolTipRole).toString(), "Προεπιλεγμένη κατηγορία");

    EXPECT_EQ(form.lblCounts->text(),
              "Κινήσεις: 4 · για εισαγωγή: 2 · ήδη στο βιβλίο: 1 · άκυρες: 1 · παραλείπονται: 3");
    EXPECT_TRUE(form.btnOK->isEnabled());
}

// The refused (and any duplicate) rows are tinted on the palette of the moment, light or
// dark, their text readable at 4.5:1.
TEST_F(ImportWindow, RowColoursFollowThePaletteAndStayReadable)
{
    ASSERT_TRUE(open(kStatement));
    form.btnNextClick();
    const QPalette original = QApplication::palette();
    QPalette dark(QColor(53, 53, 53), QColor(45, 45, 45));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    for (const QPalette& palette : {original, dark}) {
        QApplication::setPalette(palette);
        int tinted = 0;
        for (int row = 0; row < model().rowCount(); ++row) {
            SCOPED_TRACE(row);
            const QVariant background = cell(row, Column::Date, Qt::BackgroundRole);
            if (!background.isValid())
                continue;
            ++tinted;
            const QColor back = background.value<QBrush>().color();
            const QColor text = cell(row, Column::Date, Qt::ForegroundRole).value<QBrush>().color();
            EXPECT_GE(contrast::ratio(text, back), contrast::kText);
            // A tint of the palette's base, not a light patch on a dark grid.
            EXPECT_LT(contrast::ratio(back, palette.color(QPalette::Base)), 1.6);
        }
        EXPECT_GE(tinted, 1); // the refused row at least
    }
    QApplication::setPalette(original);
}

// At a 14 point font every column of the preview but the description shows its title and
// its values whole: none is cut short with "…".
TEST_F(ImportWindow, AtALargerFontThePreviewCutsNoTitleAndNoValue)
{
    const QFont original = QApplication::font();
    QFont large = original;
    large.setPointSize(14);
    QApplication::setFont(large);
    ASSERT_TRUE(open(kStatement));
    form.btnNextClick();
    ASSERT_TRUE(form.isPreviewStep());
    // The view's reading of what a column's cells need.
    const QAbstractItemView& grid = *form.PreviewGrid;
    const QHeaderView& titles = *form.PreviewGrid->horizontalHeader();
    for (const int column :
         {ImportPreviewModel::Include, ImportPreviewModel::Line, ImportPreviewModel::Date,
          ImportPreviewModel::Category, ImportPreviewModel::Receipt, ImportPreviewModel::Payment}) {
        SCOPED_TRACE(column);
        EXPECT_GE(titles.sectionSize(column), titles.sectionSizeHint(column));
        EXPECT_GE(titles.sectionSize(column), grid.sizeHintForColumn(column));
    }
    QApplication::setFont(original);
}

TEST_F(ImportWindow, TicksAndCategoriesChangePerRow)
{
    ASSERT_TRUE(open(kStatement));
    form.btnNextClick();
    const QModelIndex tick = model().index(0, Column::Include);
    ASSERT_TRUE(model().setData(tick, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(model().preview().rows[0].include);
    EXPECT_TRUE(form.lblCounts->text().contains("για εισαγωγή: 2"));
    ASSERT_TRUE(model().setData(tick, Qt::Checked, Qt::CheckStateRole));

    const QModelIndex category = model().index(0, Column::Category);
    EXPECT_TRUE(model().setData(category, "Βιβλία")); // the book's spelling is kept
    EXPECT_EQ(cell(0, Column::Category).toString(), "βιβλία");
    EXPECT_EQ(cell(3, Column::Category).toString(), "άλλα έξοδα");
    EXPECT_TRUE(model().setData(category, "  κηπουρική  "));
    EXPECT_EQ(cell(0, Column::Category).toString(), "κηπουρική");

    // Refused: nothing, a name cp1253 cannot hold, an invalid row.
    EXPECT_FALSE(model().setData(category, " "));
    EXPECT_FALSE(model().setData(category, "日本"));
    EXPECT_FALSE(model().setData(model().index(2, Column::Category), "βιβλία"));
    EXPECT_FALSE(
        model().setData(model().index(2, Column::Include), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(cell(0, Column::Category).toString(), "κηπουρική");
}

TEST_F(ImportWindow, NewCategoriesAreCreatedOnlyAfterTheQuestion)
{
    ASSERT_TRUE(open("Ημερομηνία;Περιγραφή;Ποσό;Κατηγορία\n"
                     "02/03/2024;Φυτώριο;-12,00;Κηπουρική\n"
                     "03/03/2024;Βιβλιοπωλείο;-8,00;βιβλια\n"
                     "04/03/2024;Κτηνίατρος;-30,00;Κατοικίδια\n"));
    form.btnNextClick();

    dialogs.answerButton(QMessageBox::No);
    form.btnOKClick();
    const auto& question = dialogs.lastQuestion().message();
    EXPECT_EQ(question.icon, QMessageBox::Question);
    EXPECT_EQ(question.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(question.text.contains("    Κηπουρική\n    Κατοικίδια\n"));
    EXPECT_FALSE(question.text.contains("    βιβλ")); // the book has it
    EXPECT_EQ(data.LogTable.recordCount(), 0);
    EXPECT_EQ(data.CatTable.recordCount(), 28);
    EXPECT_TRUE(form.isPreviewStep());
    EXPECT_EQ(imports(), 0);

    dialogs.answerButton(QMessageBox::Yes);
    form.btnOKClick();
    EXPECT_EQ(data.LogTable.recordCount(), 3);
    EXPECT_EQ(data.CatTable.recordCount(), 30);
    EXPECT_EQ(imports(), 1);
    EXPECT_FALSE(form.isVisible());
    const auto& summary = dialogs.lastQuestion().message();
    EXPECT_EQ(summary.icon, QMessageBox::Information);
    EXPECT_TRUE(summary.text.startsWith("Εισήχθησαν 3 κινήσεις.\nΝέες κατηγορίες: 2."));
    EXPECT_TRUE(summary.text.contains("Ctrl+Z")) << summary.text.toStdString();
}

TEST_F(ImportWindow, ImportThenUndoRestoresTheBookAndTheBalance)
{
    addMovement(day(2024, 1, 5), "άλλα έσοδα", 100);
    const long double before = data.Balance;
    ASSERT_TRUE(open(kStatement));
    form.btnNextClick();
    notifier = {};
    form.btnOKClick();

    EXPECT_EQ(data.LogTable.recordCount(), 4);
    EXPECT_DOUBLE_EQ(static_cast<double>(data.Balance), 100 + 1250 - 45.20 - 80);
    EXPECT_EQ(notifier.modified, 1);
    EXPECT_EQ(notifier.balanceChanged, 1);
    ASSERT_TRUE(data.History.canUndo());
    EXPECT_EQ(data.History.undoStep().description, "Εισαγωγή 3 κινήσεων από statement.csv");

    data.Undo();
    EXPECT_EQ(data.LogTable.recordCount(), 1);
    EXPECT_EQ(data.Balance, before);
    EXPECT_EQ(data.CatTable.recordCount(), 28);
    EXPECT_EQ(notifier.balanceChanged, 2);
}

// From the keyboard alone: Enter anywhere in the window takes the next step, then imports.
TEST_F(ImportWindow, EnterTakesTheStepsAndImports)
{
    ASSERT_TRUE(open(kStatement));
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.cmbDecimal->setFocus();
    QTest::keyClick(form.cmbDecimal, Qt::Key_Return);
    ASSERT_FALSE(form.isMappingStep());
    EXPECT_TRUE(form.btnOK->isDefault());
    form.PreviewGrid->setFocus();
    QTest::keyClick(form.PreviewGrid, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(imports(), 1);
    EXPECT_EQ(data.LogTable.recordCount(), 3);
}

// A screen reader names the setting boxes by their labels and each column's chooser by its
// column, and reads what is chosen as their value.
TEST_F(ImportWindow, TheChoosersAreNamedByWhatTheyChooseNotByTheirValues)
{
    ASSERT_TRUE(open(kStatement));
    const std::pair<QComboBox*, QString> boxes[] = {
        {form.cmbEncoding, QStringLiteral("Κωδικοποίηση")},
        {form.cmbSeparator, QStringLiteral("Διαχωριστικό")},
        {form.cmbDateOrder, QStringLiteral("Σειρά ημερομηνίας")},
        {form.cmbDecimal, QStringLiteral("Υποδιαστολή")},
        {form.columnChooser(0), QStringLiteral("Περιεχόμενο της στήλης «Ημερομηνία»")},
        {form.columnChooser(3), QStringLiteral("Περιεχόμενο της στήλης «Πίστωση»")},
    };
    for (const auto& [box, name] : boxes) {
        QAccessibleInterface* const face = QAccessible::queryAccessibleInterface(box);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::ComboBox);
        EXPECT_EQ(face->text(QAccessible::Name), name);
        EXPECT_EQ(face->text(QAccessible::Value), box->currentText());
    }
}

TEST_F(ImportWindow, TheSameStatementTwiceImportsNothingTheSecondTime)
{
    ASSERT_TRUE(open(kStatement));
    form.btnNextClick();
    form.btnOKClick();
    ASSERT_EQ(data.LogTable.recordCount(), 3);

    ASSERT_TRUE(open(kStatement));
    form.btnNextClick();
    EXPECT_EQ(model().counts().included, 0);
    EXPECT_EQ(model().counts().duplicates, 3);
    EXPECT_FALSE(form.btnOK->isEnabled());
    form.btnOKClick();
    EXPECT_EQ(data.LogTable.recordCount(), 3);
    EXPECT_EQ(imports(), 1);
}

TEST_F(ImportWindow, ScheduledMovementsAreMarkedAndSettledNotPostedTwice)
{
    // The salary posted by itself on the 5th; the electricity bill reminded on the 10th.
    Schedule salary;
    salary.name = cp("Μισθός");
    salary.catNum = catNum("μισθός");
    salary.eispraxi = 1250;
    salary.perigrafi = cp("μισθός");
    salary.start = static_cast<int32_t>(day(2024, 3, 5));
    salary.rule = "FREQ=MONTHLY";
    salary.mode = ScheduleMode::Auto;
    Schedule bill;
    bill.name = cp("Ρεύμα");
    bill.catNum = catNum("ΔΕΗ");
    bill.pliromi = 78;
    bill.start = static_cast<int32_t>(day(2024, 3, 10));
    bill.rule = "FREQ=MONTHLY";
    data.Schedules = {salary, bill};
    PostAutomaticOccurrences(data, static_cast<int32_t>(day(2024, 3, 6)));
    ASSERT_EQ(data.LogTable.recordCount(), 1);

    ASSERT_TRUE(open(kStatement));
    form.btnNextClick();
    ASSERT_TRUE(form.isPreviewStep());
    for (const int row : {1, 3}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(cell(row, Column::Include).toString(), "προγραμματισμένη");
        EXPECT_EQ(cell(row, Column::Include, Qt::CheckStateRole), Qt::Checked);
        EXPECT_TRUE(cell(row, Column::Date, Qt::BackgroundRole).isValid());
        EXPECT_FALSE(cell(row, Column::Date, Qt::ForegroundRole).isValid());
    }
    EXPECT_EQ(cell(1, Column::Category).toString(), "μισθός");
    EXPECT_EQ(cell(3, Column::Category).toString(), "ΔΕΗ");
    EXPECT_EQ(cell(1, Column::Description, Qt::ToolTipRole).toString(),
              "Η προγραμματισμένη κίνηση «Μισθός» της 5/3/2024 είναι ήδη καταχωρισμένη· "
              "παίρνει την ημέρα και το ποσό της τράπεζας και δεν εισάγεται δεύτερη φορά.");
    EXPECT_EQ(cell(3, Column::Description, Qt::ToolTipRole).toString(),
              "Πληρώνει την προγραμματισμένη κίνηση «Ρεύμα» της 10/3/2024· εισάγεται και η "
              "προγραμματισμένη σημειώνεται ως καταχωρισμένη.");
    EXPECT_EQ(form.lblCounts->text(), "Κινήσεις: 4 · για εισαγωγή: 3 · ήδη στο βιβλίο: 0 · "
                                      "άκυρες: 1 · προγραμματισμένες: 2 · παραλείπονται: 3");

    form.btnOKClick();
    EXPECT_EQ(data.LogTable.recordCount(), 3); // the salary once, the market, the bill
    EXPECT_DOUBLE_EQ(static_cast<double>(data.Balance), 1250 - 45.20 - 80);
    EXPECT_EQ(data.Schedules[1].handledThrough, bill.start);
    EXPECT_TRUE(dialogs.lastQuestion().message().text.startsWith(
        "Εισήχθησαν 2 κινήσεις.\nΠρογραμματισμένες κινήσεις που τακτοποιήθηκαν: 2."));

    ASSERT_TRUE(data.History.canUndo());
    data.Undo();
    EXPECT_EQ(data.LogTable.recordCount(), 1);
    EXPECT_FALSE(data.Schedules[1].handledThrough);
}

TEST_F(ImportWindow, TheConfirmedMappingIsRememberedForTheSameHeader)
{
    const QByteArray ambiguous = "Ημ/νία;Αιτιολογία;Ποσό;Σχόλιο\n03/04/2024;Φούρνος;-1,00;ψωμί\n";
    ASSERT_TRUE(open(ambiguous));
    choose(form.cmbDateOrder, static_cast<int>(DateOrder::MonthDayYear));
    form.chooseColumn(3, Role::Category);
    form.btnNextClick();
    form.btnCancelClick();
    EXPECT_FALSE(form.isVisible());

    // Another statement of the same bank: read at once as confirmed.
    ASSERT_TRUE(open("ημ/νία ; Αιτιολογία;Ποσό;Σχόλιο\n05/06/2024;Ταβέρνα;-20,00;φαγητό\n",
                     QStringLiteral("next.csv")));
    EXPECT_EQ(form.importFile().settings.dateOrder, DateOrder::MonthDayYear);
    EXPECT_EQ(form.importFile().rows[0].date, day(2024, 5, 6));
    EXPECT_EQ(toQString(form.importFile().category(form.importFile().rows[0])), "φαγητό");
    EXPECT_EQ(chosen(form.columnChooser(3)), "Κατηγορία");

    // A statement with another header is detected as usual.
    ASSERT_TRUE(
        open("Ημ/νία;Αιτιολογία;Ποσό\n05/06/2024;Ταβέρνα;-20,00\n", QStringLiteral("other.csv")));
    EXPECT_EQ(form.importFile().settings.dateOrder, DateOrder::DayMonthYear);

    // A window of a later run reads the same profile entry.
    ImportForm later{data, RegionalSettings::greek()};
    later.setProfileFileName(dir.filePath(QStringLiteral("Tamisko.ini")));
    ASSERT_TRUE(later.openFile(write("again.csv", ambiguous)));
    EXPECT_EQ(later.importFile().settings.dateOrder, DateOrder::MonthDayYear);
}

TEST(ImportMappingMemory, EntriesReadBackAndBrokenOnesAreIgnored)
{
    ReadSettings settings;
    settings.encoding = Encoding::Cp1253;
    settings.separator = '\t';
    settings.dateOrder = DateOrder::YearMonthDay;
    settings.decimalSign = '.';
    settings.columns = ColumnMapping{0, 1, -1, 2, 3, -1, 4};
    const auto decoded = ImportMappingMemory::decode(ImportMappingMemory::encode(settings));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->encoding, settings.encoding);
    EXPECT_EQ(decoded->separator, '\t');
    EXPECT_EQ(decoded->dateOrder, settings.dateOrder);
    EXPECT_EQ(decoded->decimalSign, '.');
    EXPECT_EQ(decoded->columns, settings.columns);

    for (const char* broken :
         {"", "encoding:utf-8", "columns:0,1", "columns:-1,1,2,-1,-1,-1,-1",
          "separator:65 columns:0,1,2,-1,-1,-1,-1", "columns:0,1,x,-1,-1,-1,-1", "nonsense"})
        EXPECT_FALSE(ImportMappingMemory::decode(QString::fromUtf8(broken))) << broken;

    EXPECT_EQ(ImportMappingMemory::keyFor({"Ημερομηνία", " Ποσό"}),
              ImportMappingMemory::keyFor({"ΗΜΕΡΟΜΗΝΊΑ", "ποσό "}));
    EXPECT_NE(ImportMappingMemory::keyFor({"Ημερομηνία", "Ποσό"}),
              ImportMappingMemory::keyFor({"Ποσό", "Ημερομηνία"}));
}

struct BadFileCase
{
    const char* name;
    QByteArray content; // null: the file does not exist
    const char* says;
};

class BadFile : public ImportWindow, public ::testing::WithParamInterface<BadFileCase>
{};

TEST_P(BadFile, GetsAGreekMessageAndLeavesTheWindowAsItWas)
{
    const BadFileCase& test = GetParam();
    const QString path = test.content.isNull() ? dir.filePath(QStringLiteral("missing.csv"))
                                               : write(QStringLiteral("bad.csv"), test.content);
    EXPECT_FALSE(form.openFile(path));
    ASSERT_EQ(dialogs.questions().size(), 1u);
    const auto& message = dialogs.lastQuestion().message();
    EXPECT_EQ(message.caption, "Πρόβλημα");
    EXPECT_EQ(message.icon, QMessageBox::Critical);
    EXPECT_TRUE(message.text.contains(QString::fromUtf8(test.says))) << message.text.toStdString();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(data.LogTable.recordCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadFile,
    ::testing::Values(
        BadFileCase{"missing", QByteArray(), "δεν ανοίγει"},
        BadFileCase{"empty", QByteArray(""), "«bad.csv» δεν εισάγεται.\nΤο αρχείο είναι κενό."},
        BadFileCase{"binary", QByteArray("PK\x03\x04\x14\0\0\0\x08\0\n\x01\x02", 13),
                    "δεν είναι κείμενο (γραμμή 1)"},
        BadFileCase{"header_without_data", "Λογαριασμός;123\nΗμερομηνία;Περιγραφή;Ποσό\n",
                    "δεν ακολουθείται από γραμμές κινήσεων (γραμμή 2)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImportWindow, ChoosingTheFileGoesThroughTheDialogService)
{
    dialogs.answerCancel();
    EXPECT_FALSE(form.start());
    EXPECT_EQ(dialogs.lastQuestion().kind, Kind::OpenFile);
    EXPECT_EQ(dialogs.lastQuestion().caption, "Εισαγωγή κινήσεων");
    EXPECT_TRUE(dialogs.lastQuestion().file().filter.contains("*.csv"));
    EXPECT_FALSE(form.isVisible());

    dialogs.answerFile(write(QStringLiteral("statement.csv"), kStatement));
    EXPECT_TRUE(form.start());
    EXPECT_TRUE(form.isMappingStep());
}

TEST_F(ImportWindow, OtherFormatsGoStraightToThePreview)
{
    ASSERT_TRUE(open("!Type:Bank\nD03/15/2024\nT-12.50\nPΦούρνος\n^\n", "bank.qif"));
    EXPECT_TRUE(form.isPreviewStep());
    EXPECT_FALSE(form.btnBack->isVisible());
    EXPECT_EQ(cell(0, Column::Payment).toString(), "12,50");
}

TEST_F(ImportWindow, BackReturnsToTheMappingAndCancelLeavesTheBookAlone)
{
    ASSERT_TRUE(open(kStatement));
    form.btnNextClick();
    EXPECT_TRUE(form.btnBack->isVisible());
    form.btnBackClick();
    EXPECT_TRUE(form.isMappingStep());
    form.btnNextClick();
    form.btnCancelClick();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(data.LogTable.recordCount(), 0);
    EXPECT_EQ(notifier.modified, 0);
}

QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(TAMISKO_TEST_DATA_DIR "/import/") + QString::fromUtf8(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// What the file leaves open is asked through the dialog service, and read again with
// the answer.
TEST_F(ImportWindow, AsksWhichAccountAndWhetherAnotherCurrencyComesIn)
{
    const QByteArray book = fixture("homebank-floats-currencies-transfers.xhb");
    dialogs.answerRow(0);
    ASSERT_TRUE(open(book, QStringLiteral("family.xhb")));
    const ChoiceRequest& accounts = dialogs.lastQuestion().choice();
    ASSERT_EQ(accounts.rows.size(), 3);
    EXPECT_EQ(accounts.rows[2], (QStringList{"Ταξίδι Ιαπωνία", "JPY", "1"}));
    EXPECT_EQ(model().rowCount(), 3);
    EXPECT_EQ(cell(1, Column::Receipt).toString(), "1218,60");

    dialogs.clear();
    dialogs.answerRow(2);
    dialogs.answerButton(QMessageBox::No);
    EXPECT_FALSE(open(book, QStringLiteral("family.xhb")));
    EXPECT_EQ(dialogs.lastQuestion().kind, Kind::Message);
    EXPECT_TRUE(dialogs.lastQuestion().text.contains("JPY"));

    dialogs.clear();
    dialogs.answerRow(2);
    dialogs.answerButton(QMessageBox::Yes);
    ASSERT_TRUE(open(book, QStringLiteral("family.xhb")));
    EXPECT_EQ(model().rowCount(), 1);
    EXPECT_EQ(cell(0, Column::Payment).toString(), "1500,00");
}

TEST_F(ImportWindow, ThePreviewSaysWhatTheReaderDecidedOrLeftOut)
{
    ASSERT_TRUE(open(fixture("qif-investments-first-split-dates.qif"), "money.qif"));
    EXPECT_FALSE(form.lblNotices->isHidden());
    EXPECT_TRUE(form.lblNotices->text().contains("επενδύσεις"));
    EXPECT_TRUE(form.lblNotices->text().contains("ημέρα/μήνας/έτος"));
    EXPECT_TRUE(form.lblNotices->text().contains("Στρογγυλεύτηκαν στα λεπτά 1 ποσά"));
}

TEST_F(ImportWindow, AProtectedCopyOfTheBookAsksForItsPassword)
{
    QFile sample(QStringLiteral(TAMISKO_SAMPLES_DIR "/household-2021-2023-protected.tmk"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray copy = sample.readAll();
    dialogs.answerPassword("δοκιμή");
    ASSERT_TRUE(open(copy, QStringLiteral("book (conflict).tmk")));
    EXPECT_EQ(dialogs.lastQuestion().kind, Kind::PasswordEntry);
    EXPECT_TRUE(form.isPreviewStep());
    EXPECT_GT(model().rowCount(), 1000);

    dialogs.answerCancel();
    EXPECT_FALSE(open(copy, QStringLiteral("book (conflict).tmk")));
}

TEST_F(ImportWindow, AsksTheOrderOfDatesThatReadBothWays)
{
    dialogs.answerRow(1); // month first
    ASSERT_TRUE(open("!Type:Bank\nD01/02/2024\nT-5.00\nPΦούρνος\n^\n", "bank.qif"));
    EXPECT_EQ(dialogs.lastQuestion().kind, Kind::Choice);
    EXPECT_EQ(form.importFile().rows.at(0).date, day(2024, 1, 2));

    dialogs.answerCancel();
    EXPECT_FALSE(open("!Type:Bank\nD01/02/2024\nT-5.00\nPΦούρνος\n^\n", "bank.qif"));
}

TEST_F(ImportWindow, ALongStatementShowsItsProgress)
{
    QByteArray csv = "Ημερομηνία;Περιγραφή;Ποσό\n";
    for (int i = 0; i < 12000; ++i)
        csv += "02/03/2024;Κίνηση " + QByteArray::number(i) + ";-1,00\n";
    form.setProgressDelay(0);
    QList<int> values;
    QObject::connect(form.ProgressBar, &QProgressBar::valueChanged,
                     [&values](int value) { values << value; });
    ASSERT_TRUE(open(csv));
    ASSERT_FALSE(values.isEmpty());
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_GT(values.front(), 0);
    EXPECT_LE(values.back(), form.ProgressBar->maximum());
    EXPECT_TRUE(form.ProgressBar->isHidden()); // gone once the step is over
    EXPECT_EQ(form.importFile().rows.size(), 12000u);
}

// A read stopped by Cancel: the window, its file and the book stay as they were, and
// nothing asks or reports. The stop is posted when the read begins, so it is handled by
// the event loop that runs while the worker reads: the window is not frozen meanwhile.
struct StopCase
{
    const char* name;
    std::function<void(ImportForm&)> stop;
};

class StopARead : public ImportWindow, public ::testing::WithParamInterface<StopCase>
{
protected:
    QByteArray longStatement()
    {
        QByteArray csv = "Ημερομηνία;Περιγραφή;Ποσό\n";
        for (int i = 0; i < 20000; ++i)
            csv += "02/03/2024;Κίνηση " + QByteArray::number(i) + ";-1,00\n";
        return csv;
    }
    // Stops every read that begins from now on, and notes what the window showed.
    void stopEveryRead()
    {
        QObject::connect(&form, &ImportForm::readingStarted, &form, [this] {
            ++reads;
            EXPECT_TRUE(form.isReading());
            EXPECT_TRUE(form.btnCancel->isEnabled());
            EXPECT_FALSE(form.Pages->isEnabled());
            QTimer::singleShot(0, &form, [this] { GetParam().stop(form); });
        });
    }
    int reads = 0;
};

TEST_P(StopARead, LeavesTheWindowAndTheBookAsTheyWere)
{
    stopEveryRead();
    EXPECT_FALSE(open(longStatement()));
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.isReading());
    EXPECT_TRUE(form.importFile().rows.empty());
    EXPECT_TRUE(dialogs.questions().empty());
    EXPECT_EQ(data.LogTable.recordCount(), 0);
    EXPECT_EQ(notifier.modified, 0);
}

TEST_P(StopARead, OfAnotherFileOrSettingKeepsTheStepShown)
{
    ASSERT_TRUE(open(kStatement));
    const QString title = form.lblTitle->text();
    stopEveryRead();

    EXPECT_FALSE(open(longStatement(), QStringLiteral("long.csv")));
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.isMappingStep());
    EXPECT_EQ(form.lblTitle->text(), title);
    EXPECT_EQ(form.importFile().rows.size(), 4u);

    // A setting whose read is stopped: the rows and the choosers as they were.
    choose(form.cmbDecimal, '.');
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(form.cmbDecimal->currentData().toInt(), ',');
    EXPECT_EQ(form.importFile().settings.decimalSign, ',');
    EXPECT_EQ(form.lblCounts->text(), "Γραμμές κινήσεων: 4 · άκυρες: 1");
    EXPECT_TRUE(form.Pages->isEnabled());
    EXPECT_TRUE(form.btnNext->isEnabled());
    EXPECT_FALSE(form.lblProblem->isVisible());

    // What was read before goes in as before.
    QObject::disconnect(&form, &ImportForm::readingStarted, nullptr, nullptr);
    form.btnNextClick();
    form.btnOKClick();
    EXPECT_EQ(data.LogTable.recordCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(Import, StopARead,
                         ::testing::Values(StopCase{"cancel_clicked",
                                                    [](ImportForm& form) {
                                                        QTest::mouseClick(form.btnCancel,
                                                                          Qt::LeftButton);
                                                    }},
                                           StopCase{"escape_pressed",
                                                    [](ImportForm& form) {
                                                        QTest::keyClick(form.SampleGrid,
                                                                        Qt::Key_Escape);
                                                    }}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
