// The table window's find bar: typing narrows the grid in its current order, the totals
// line follows, an unreadable query keeps the last result, Esc brings every movement back,
// the copy takes the movements shown, matches are marked and the last queries kept.

#include "pinakas_fixture.h"

#include <gmock/gmock.h>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace tamisko;
using namespace tamisko::pinakastest;

namespace {

class FindInTable : public PinakasTest
{
protected:
    FindInTable()
    {
        form.setFindHistoryFile(folder.filePath(QStringLiteral("Tamisko.ini")));
        addMixedMovements();
        showForm();
        form.LogGrid->setFocus();
    }

    // Types into the widget with the focus, one key at a time (Greek letters too).
    static void type(const QString& text)
    {
        for (const QChar ch : text) {
            QWidget* target = QApplication::focusWidget();
            const auto key = Qt::Key(ch.toUpper().unicode());
            QTest::sendKeyEvent(QTest::Press, target, key, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, target, key, QString(ch), Qt::NoModifier);
        }
    }

    QStringList shownDescriptions() const { return columnTexts(columnTitled(u"Περιγραφή"_qs)); }
    QStringList shownDates() const { return columnTexts(columnTitled(u"Ημέρα"_qs)); }
    QString totals() const { return form.lblTotals->text(); }

    // How many pixels of the grid show the colour that marks what was found.
    int markedPixels()
    {
        const QImage picture = form.LogGrid->viewport()->grab().toImage();
        int count = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                count += picture.pixelColor(x, y) == QColor(255, 225, 90);
        }
        return count;
    }

    QTemporaryDir folder;
};

TEST_F(FindInTable, TypingNarrowsTheGridInItsOrderAndTheTotalsFollow)
{
    EXPECT_EQ(totals(), u"5 κινήσεις · Είσπραξη 1.200,00 · Πληρωμή 127,90 · Υπόλοιπο 1.072,10"_qs);
    clickTitle(u"Ημέρα"_qs);
    form.openFind();
    ASSERT_TRUE(form.findBar->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), form.findBar->edFind);

    type(u"Δ"_qs);
    EXPECT_EQ(shownDates(), QStringList({"14/2/2024", "15/2/2024"}));
    EXPECT_EQ(totals(), u"2 κινήσεις · Είσπραξη 0,00 · Πληρωμή 112,40 · Υπόλοιπο −112,40"_qs);
    type(u"ω"_qs);
    EXPECT_EQ(shownDescriptions(), QStringList({"δώρο"}));
    EXPECT_EQ(totals(), u"1 κίνηση · Είσπραξη 0,00 · Πληρωμή 25,10 · Υπόλοιπο −25,10"_qs);

    // Another query, in the order of the last sort: newest first.
    clickTitle(u"Ημέρα"_qs);
    form.findBar->setText(u">10"_qs);
    EXPECT_EQ(shownDates(), QStringList({"5/3/2024", "15/2/2024", "14/2/2024", "31/1/2024"}));
    EXPECT_EQ(totals(), u"4 κινήσεις · Είσπραξη 1.200,00 · Πληρωμή 124,90 · Υπόλοιπο 1.075,10"_qs);
    // The current movement is one of those shown.
    EXPECT_GE(form.LogGrid->tableModel()->cursorRow(), 0);

    // A movement edited so that the query no longer finds it leaves the grid.
    form.findBar->setText(u"ψωμ"_qs);
    ASSERT_EQ(shownDescriptions(), QStringList({"ψωμί"}));
    data.LogTable.edit();
    data.LogTable.setFieldValue("Perigrafi", Variant::fromString(fromQString(u"γάλα"_qs).value()));
    data.LogTable.post();
    EXPECT_EQ(shownDescriptions(), QStringList());
    EXPECT_EQ(totals(), u"0 κινήσεις · Είσπραξη 0,00 · Πληρωμή 0,00 · Υπόλοιπο 0,00"_qs);
}

TEST_F(FindInTable, AnUnreadableQueryShowsAHintAndKeepsTheLastResult)
{
    form.openFind();
    type(u"δώρο"_qs);
    ASSERT_EQ(shownDescriptions(), QStringList({"δώρο"}));
    type(u" >abc"_qs);
    EXPECT_TRUE(form.findBar->showsError());
    EXPECT_TRUE(form.findBar->lblHint->isVisible());
    EXPECT_THAT(form.findBar->lblHint->text().toStdString(),
                ::testing::HasSubstr("Μετά το > γράψτε ένα ποσό"));
    EXPECT_NE(form.findBar->edFind->lineEdit()->palette().color(QPalette::Base),
              form.LogGrid->palette().color(QPalette::Base));
    EXPECT_EQ(shownDescriptions(), QStringList({"δώρο"}));
    EXPECT_EQ(totals(), u"1 κίνηση · Είσπραξη 0,00 · Πληρωμή 25,10 · Υπόλοιπο −25,10"_qs);

    form.findBar->setText(u"δώρο >20"_qs);
    EXPECT_FALSE(form.findBar->showsError());
    EXPECT_FALSE(form.findBar->lblHint->isVisible());
    // Back to the window's own colours.
    EXPECT_EQ(form.findBar->edFind->lineEdit()->palette().color(QPalette::Base),
              form.LogGrid->palette().color(QPalette::Base));
    EXPECT_EQ(shownDescriptions(), QStringList({"δώρο"}));
}

TEST_F(FindInTable, EscClearsAndClosesTheBarAndEveryMovementShowsAgain)
{
    form.openFind();
    type(u"τροφ"_qs); // in a category's name, which the grid shows in its first columns
    ASSERT_EQ(form.LogGrid->model()->rowCount(), 1);
    EXPECT_GT(markedPixels(), 0);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(form.findBar->isVisible());
    EXPECT_TRUE(form.findBar->text().isEmpty());
    EXPECT_EQ(form.LogGrid->model()->rowCount(), 5);
    EXPECT_EQ(totals(), u"5 κινήσεις · Είσπραξη 1.200,00 · Πληρωμή 127,90 · Υπόλοιπο 1.072,10"_qs);
    EXPECT_EQ(QApplication::focusWidget(), form.LogGrid);
    EXPECT_EQ(markedPixels(), 0);
}

TEST_F(FindInTable, CopyTakesTheMovementsShownWithinTheDateRange)
{
    form.openFind();
    type(u"-"_qs);
    ASSERT_EQ(form.LogGrid->model()->rowCount(), 4);
    form.LogGrid->setFocus();

    answerDialog(pressKey(Qt::Key_Return));
    pressInForm(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), u"Ημέρα\tΚατηγορία\tΕίσπραξη\tΠληρωμή\tΠεριγραφή\r\n"
                               "2/1/2024\tαναψυκτικά\t\t3\t\r\n"
                               "14/2/2024\tΔΕΗ\t\t87,3\t\r\n"
                               "15/2/2024\tβιβλία\t0\t25,1\tδώρο\r\n"
                               "5/3/2024\tτρόφιμα\t\t12,5\tψωμί\r\n"_qs);

    // The range and the find together.
    answerDialog(enterRange(u"1/2/2024"_qs, u"5/3/2024"_qs));
    pressInForm(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), u"Ημέρα\tΚατηγορία\tΕίσπραξη\tΠληρωμή\tΠεριγραφή\r\n"
                               "14/2/2024\tΔΕΗ\t\t87,3\t\r\n"
                               "15/2/2024\tβιβλία\t0\t25,1\tδώρο\r\n"
                               "5/3/2024\tτρόφιμα\t\t12,5\tψωμί\r\n"_qs);
    // Afterwards the grid shows the movements found, now in date order.
    EXPECT_EQ(shownDates(), QStringList({"2/1/2024", "14/2/2024", "15/2/2024", "5/3/2024"}));
}

TEST_F(FindInTable, TheLastTenQueriesAreOfferedAndKeptInTheSettingsFile)
{
    form.openFind();
    for (int i = 1; i <= 12; ++i) {
        form.findBar->setText(QString::number(i));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    // Unreadable and repeated queries are not kept twice.
    form.findBar->setText(u">abc"_qs);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    form.findBar->setText(u"12"_qs);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    const QStringList expected{"12", "11", "10", "9", "8", "7", "6", "5", "4", "3"};
    EXPECT_EQ(form.findBar->history(), expected);
    ASSERT_EQ(form.findBar->edFind->count(), 10);
    EXPECT_EQ(form.findBar->edFind->itemText(0), u"12"_qs);
    EXPECT_EQ(form.findBar->text(), u"12"_qs);

    PinakasForm another(data, report);
    another.setFindHistoryFile(folder.filePath(QStringLiteral("Tamisko.ini")));
    EXPECT_EQ(another.findBar->history(), expected);
}

} // namespace
