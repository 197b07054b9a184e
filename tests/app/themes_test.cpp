// The program under a dark palette switched on while it runs, and at a larger font.

#include "analysis/BalanceCourseFrm.h"
#include "analysis/BudgetFrm.h"
#include "analysis/charts/BalanceCourseChart.h"
#include "analysis/charts/PieChart3D.h"
#include "analysis/charts/SeriesBarChart.h"
#include "analysis/diaxFrm.h"
#include "analysis/SigrisisFrm.h"
#include "app/DocumentWindows.h"
#include "app/FileMenuHdl.h"
#include "app/MainFrm.h"
#include "data/DataMdl.h"
#include "platform/Contrast.h"
#include "platform/db/DBGrid.h"
#include "platform/db/DBNavigator.h"
#include "platform/ScriptedDialogService.h"
#include "reports/BudgetRpt.h"
#include "reports/LogRpt.h"
#include "reports/ReportPreview.h"
#include "reports/SigrisisRpt.h"
#include "sample_program.h"
#include "views/HistoryFrm.h"
#include "views/ImportFrm.h"
#include "views/PinakasFrm.h"
#include "widgets/AboutFrm.h"
#include "widgets/DotMatrixDisplay.h"
#include "widgets/EuroFrm.h"
#include "widgets/FloatSpinEdit.h"
#include "widgets/LinkLabel.h"

#include <gtest/gtest.h>
#include <QAbstractAxis>
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace tamisko;
using namespace tamisko::contrast;
using namespace Qt::StringLiterals;

namespace {

QPalette darkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 45, 45));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::AlternateBase, QColor(40, 40, 40));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Link, QColor(42, 130, 218));
    dark.setColor(QPalette::Light, QColor(90, 90, 90));
    dark.setColor(QPalette::Dark, QColor(25, 25, 25));
    return dark;
}

using Program = apptest::SampleProgram;

class Themes : public ::testing::Test
{
protected:
    void TearDown() override
    {
        QApplication::setPalette(palette_);
        QApplication::setFont(font_);
    }

private:
    QPalette palette_ = QApplication::palette();
    QFont font_ = QApplication::font();
};

// The windows are open when the palette turns dark; each custom widget draws from the new
// palette, and the dot-matrix displays keep their dots readable at 4.5:1.
TEST_F(Themes, ADarkPaletteSetWhileRunningReachesEveryCustomWidget)
{
    Program program;
    program.form.show();
    program.openSample();
    for (QAction* command : {program.form.Pinakas, program.form.Sigrisis, program.form.Diaxronika,
                             program.form.BalanceCourse, program.form.EuroComputer})
        command->trigger();
    program.dialogs.answerCancel(); // the import window, without a file
    program.form.ImportMovements->trigger();
    AboutForm about(&program.form);
    about.show();
    QCoreApplication::processEvents();

    const QPalette dark = darkPalette();
    QApplication::setPalette(dark);
    QCoreApplication::processEvents();
    const QColor base = dark.color(QPalette::Base);

    // The pies' background.
    auto& comparison = program.window<SigrisisForm>(DocumentWindow::Sigrisis);
    EXPECT_EQ(comparison.EispraxisChart->grab().toImage().pixelColor(1, 1), base);
    // The statistics on the button face, in its text colour.
    EXPECT_EQ(comparison.Stat->palette().color(QPalette::Base), dark.color(QPalette::Button));
    EXPECT_EQ(comparison.Stat->palette().color(QPalette::Text), dark.color(QPalette::ButtonText));
    // The charts' background, titles and axes; their lines and bars still stand out.
    auto& series = program.window<DiaxForm>(DocumentWindow::Diaxronika);
    QChart* const bars = series.DataChart->chart();
    EXPECT_EQ(bars->backgroundBrush().color(), base);
    EXPECT_EQ(bars->titleBrush().color(), dark.color(QPalette::Text));
    for (const QAbstractAxis* axis : bars->axes())
        EXPECT_EQ(axis->labelsColor(), dark.color(QPalette::Text));
    EXPECT_GE(ratio(series.DataChart->barSet()->color(), base), kGraphics);
    auto& course = program.window<BalanceCourseForm>(DocumentWindow::BalanceCourse);
    EXPECT_EQ(course.Chart->chart()->backgroundBrush().color(), base);
    EXPECT_GE(ratio(course.Chart->behindSeries()->pen().color(), base), kGraphics);
    // The navigator's glyphs in the new button text.
    auto& table = program.window<PinakasForm>(DocumentWindow::Pinakas);
    const QImage glyph =
        table.DBNavigator1->button(DBNavigator::Button::Insert)->icon().pixmap(16, 16).toImage();
    EXPECT_GT(relativeLuminance(glyph.pixelColor(8, 8)), 0.6);
    // The import window's error text.
    auto& import = program.window<ImportForm>(DocumentWindow::Import);
    EXPECT_GE(ratio(import.lblProblem->palette().color(QPalette::WindowText),
                    dark.color(QPalette::Window)),
              kText);
    // About: the face, the title's green and the name's red, readable on it.
    const QColor face = about.palette().color(QPalette::Window);
    EXPECT_EQ(face, dark.color(QPalette::Button));
    EXPECT_GE(ratio(about.LinkLabel3->palette().color(QPalette::WindowText), face), kGraphics);
    EXPECT_GE(ratio(about.lblName->palette().color(QPalette::WindowText), face), kText);
    // The displays keep their lit panels.
    for (const DotMatrixDisplay* display : {program.form.LCD, program.euro.LCD}) {
        const QColor lit =
            mixDotColours(display->pixelOn(), display->pixelOff(), display->intensity()).lit;
        EXPECT_GE(ratio(lit, display->color()), kText) << display->objectName().toStdString();
    }
    EXPECT_EQ(program.euro.palette().color(QPalette::Window), dark.color(QPalette::Button));

    // And back to the light palette: nothing stays dark.
    QApplication::setPalette(QPalette(QColor(239, 239, 239), QColor(239, 239, 239)));
    QCoreApplication::processEvents();
    EXPECT_EQ(comparison.EispraxisChart->grab().toImage().pixelColor(1, 1),
              QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(bars->backgroundBrush().color(), QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(about.palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::Button));
}

// At a 14 point font every toolbar button stays on its toolbar, also in a window as
// narrow as a screen at twice the scale allows; the grids' rows hold their letters and
// the statistics grow with the font.
TEST_F(Themes, ALargerFontCutsAndHidesNothing)
{
    QFont large = QApplication::font();
    large.setPointSize(14);
    QApplication::setFont(large);
    Program program;
    program.form.show();
    program.openSample();
    program.form.Pinakas->trigger();
    program.form.Sigrisis->trigger();
    program.form.Diaxronika->trigger();
    const QFontMetrics metrics(large);

    for (const int width : {1200, 792, 640}) {
        SCOPED_TRACE(width);
        program.form.resize(width, 480);
        QCoreApplication::processEvents();
        QToolBar* const toolbar = program.form.MainToolbar;
        for (QAction* action : toolbar->actions()) {
            if (action->isSeparator())
                continue;
            QWidget* const button = toolbar->widgetForAction(action);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->isVisible()) << action->text().toStdString();
            EXPECT_TRUE(toolbar->rect().contains(button->geometry()))
                << action->text().toStdString();
            EXPECT_GE(button->width(), button->sizeHint().width()) << action->text().toStdString();
        }
        // No overflow button of the toolbar shows.
        for (const QToolButton* extension : toolbar->findChildren<QToolButton*>(
                 u"qt_toolbar_ext_button"_s, Qt::FindDirectChildrenOnly))
            EXPECT_FALSE(extension->isVisible());
        EXPECT_TRUE(program.form.LCD->isVisible());
    }

    auto& table = program.window<PinakasForm>(DocumentWindow::Pinakas);
    EXPECT_GE(table.LogGrid->font().pointSizeF(), 14 * 11 / 12.0 - 0.01);
    EXPECT_GE(table.LogGrid->rowHeight(0), table.LogGrid->fontMetrics().height());
    auto& series = program.window<DiaxForm>(DocumentWindow::Diaxronika);
    EXPECT_GE(series.DataGrid->verticalHeader()->defaultSectionSize(),
              series.DataGrid->fontMetrics().height());
    auto& comparison = program.window<SigrisisForm>(DocumentWindow::Sigrisis);
    EXPECT_GE(comparison.Stat->font().pointSizeF(), 14 * 11 / 12.0 - 0.01);

    // In the window's own size at that font, the chart's axes show their labels whole.
    Program fresh;
    fresh.form.show();
    fresh.openSample();
    fresh.form.Diaxronika->trigger();
    auto& chartWindow = fresh.window<DiaxForm>(DocumentWindow::Diaxronika);
    chartWindow.btnOK->click();
    chartWindow.PageControl->setCurrentWidget(chartWindow.GraphTab);
    QCoreApplication::processEvents();
    QStringList labels;
    for (const QGraphicsItem* item : chartWindow.DataChart->scene()->items()) {
        if (!item->isVisible())
            continue; // the position axis keeps its labels hidden
        if (const auto* text = dynamic_cast<const QGraphicsTextItem*>(item))
            labels << text->toPlainText();
        else if (const auto* simple = dynamic_cast<const QGraphicsSimpleTextItem*>(item))
            labels << simple->text();
    }
    EXPECT_FALSE(labels.isEmpty());
    for (const QString& label : labels)
        EXPECT_FALSE(label.contains(QChar(0x2026)) || label.contains(u"..."_s))
            << label.toStdString();
}

// The controls of a window that its layout made lower than they need to show their text.
std::vector<std::string> squeezedControls(const QWidget& window)
{
    std::vector<std::string> squeezed;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        const bool holdsText = qobject_cast<const QLabel*>(control) ||
                               qobject_cast<const QLineEdit*>(control) ||
                               qobject_cast<const QAbstractSpinBox*>(control) ||
                               qobject_cast<const QComboBox*>(control) ||
                               (qobject_cast<const QAbstractButton*>(control) &&
                                !static_cast<const QAbstractButton*>(control)->text().isEmpty());
        // A spin box's own text field is measured as the spin box.
        const bool inSpinBox = qobject_cast<const QAbstractSpinBox*>(control->parentWidget());
        if (holdsText && !inSpinBox && control->isVisible() &&
            control->height() < control->minimumSizeHint().height())
            squeezed.push_back(control->metaObject()->className() +
                               (" " + control->objectName().toStdString()) + " " +
                               std::to_string(control->height()) + " < " +
                               std::to_string(control->minimumSizeHint().height()));
    }
    return squeezed;
}

// At a 14 point font in a main window of 1280 by 690, what a screen of 1920 by 1080 at
// one and a half times the scale leaves, no document window squeezes a control below the
// height of its text (a page that cannot fit scrolls), the history's columns show their
// titles whole and the calculator's figures grow with the font.
TEST_F(Themes, AtALargerFontNoControlIsSqueezedAndNoTitleCut)
{
    QFont large = QApplication::font();
    large.setPointSize(14);
    QApplication::setFont(large);
    Program program;
    program.form.show();
    program.openSample();
    program.form.resize(1280, 690);
    QCoreApplication::processEvents();

    const std::pair<const char*, QAction*> windows[] = {
        {"Κινήσεις", program.form.Kinisis},
        {"Πίνακας", program.form.Pinakas},
        {"Κατηγορίες", program.form.Categories},
        {"Συγκρίσεις", program.form.Sigrisis},
        {"Διαχρονικά", program.form.Diaxronika},
        {"Προϋπολογισμός", program.form.Budget},
        {"Πορεία υπολοίπου", program.form.BalanceCourse},
        {"Προγραμματισμένες κινήσεις", program.form.ScheduledMovements},
    };
    for (const auto& [name, command] : windows) {
        SCOPED_TRACE(name);
        command->trigger();
        QCoreApplication::processEvents();
        for (const std::string& control : squeezedControls(program.form))
            ADD_FAILURE() << control;
    }
    auto& budget = program.window<BudgetForm>(DocumentWindow::Budget);
    program.form.Budget->trigger();
    budget.PageControl->setCurrentIndex(1);
    QCoreApplication::processEvents();
    ASSERT_TRUE(budget.LinesTab->isVisible());
    for (const std::string& control : squeezedControls(budget))
        ADD_FAILURE() << "budget lines: " << control;

    program.form.ChangeHistory->trigger();
    QCoreApplication::processEvents();
    auto& history = program.window<HistoryForm>(DocumentWindow::History);
    const QHeaderView* const titles = history.StepList->horizontalHeader();
    for (const int column : {HistoryModel::Date, HistoryModel::Time})
        EXPECT_GE(titles->sectionSize(column), titles->sectionSizeHint(column)) << column;

    EXPECT_GT(QFontInfo(program.euro.edVal->font()).pixelSize(),
              QFontInfo(QApplication::font()).pixelSize());
}

} // namespace
