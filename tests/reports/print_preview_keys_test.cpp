#include "reports/PrintPreviewKeys.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTest>

namespace tamisko::report {
namespace {

class PrintPreviewKeys : public ::testing::Test
{
protected:
    PrintPreviewKeys()
    {
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [](QPrinter* target) {
                             QPainter painter(target);
                             for (int page = 1; page <= 3; ++page) {
                                 if (page > 1)
                                     target->newPage();
                                 painter.drawText(100, 100, QString::number(page));
                             }
                         });
        equipPrintPreview(dialog, [this] { ++saved; });
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        preview = dialog.findChild<QPrintPreviewWidget*>();
    }

    QAction* actionFor(const QKeySequence& keys) const
    {
        for (QAction* action : dialog.findChildren<QAction*>()) {
            if (action->shortcut() == keys)
                return action;
        }
        return nullptr;
    }

    QPrinter printer{QPrinter::HighResolution};
    QPrintPreviewDialog dialog{&printer};
    QPrintPreviewWidget* preview = nullptr;
    int saved = 0;
};

TEST_F(PrintPreviewKeys, PagesTurnFromTheKeyboardWhereverTheFocusIs)
{
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->pageCount(), 3);
    auto* const pageNumber = dialog.findChild<QLineEdit*>();
    ASSERT_NE(pageNumber, nullptr);
    for (QWidget* focus : {static_cast<QWidget*>(preview), static_cast<QWidget*>(pageNumber)}) {
        focus->setFocus();
        preview->setCurrentPage(1);
        QTest::keyClick(focus, Qt::Key_PageDown);
        EXPECT_EQ(preview->currentPage(), 2);
        QTest::keyClick(focus, Qt::Key_PageDown);
        QTest::keyClick(focus, Qt::Key_PageDown);
        EXPECT_EQ(preview->currentPage(), 3);
        QTest::keyClick(focus, Qt::Key_PageUp);
        EXPECT_EQ(preview->currentPage(), 2);
    }
    preview->setFocus();
    QTest::keyClick(preview, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(preview->currentPage(), 3);
    QTest::keyClick(preview, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(preview->currentPage(), 1);
}

TEST_F(PrintPreviewKeys, CtrlPPrintsAndCtrlSSavesAsPdf)
{
    // Printing opens the system's dialog, so the test looks only at what Ctrl+P reaches.
    QAction* const print = actionFor(QKeySequence(Qt::CTRL | Qt::Key_P));
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->text(), QCoreApplication::translate("QPrintPreviewDialog", "Print"));
    EXPECT_TRUE(print->toolTip().contains(QStringLiteral("Ctrl+P")));

    QAction* const save = actionFor(QKeySequence(Qt::CTRL | Qt::Key_S));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text(), QStringLiteral("Αποθήκευση ως PDF"));
    preview->setFocus();
    QTest::keyClick(preview, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saved, 1);
}

} // namespace
} // namespace tamisko::report
