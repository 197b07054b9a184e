#include "reports/PrintPreviewKeys.h"

#include <QAction>
#include <QCoreApplication>
#include <QPrintPreviewDialog>
#include <QToolBar>

namespace tamisko::report {
namespace {

// The dialog's own command of that caption (as Qt translates it).
QAction* command(QPrintPreviewDialog& dialog, const char* caption)
{
    const QString text = QCoreApplication::translate("QPrintPreviewDialog", caption);
    for (QAction* action : dialog.findChildren<QAction*>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

void bind(QAction* action, const QKeySequence& keys)
{
    if (!action)
        return;
    action->setShortcut(keys);
    // Wherever the focus is in the dialog, the page number field included.
    action->setShortcutContext(Qt::WindowShortcut);
    action->setToolTip(action->text() + QStringLiteral(" (") +
                       keys.toString(QKeySequence::NativeText) + u')');
}

} // namespace

void equipPrintPreview(QPrintPreviewDialog& dialog, const std::function<void()>& savePdf)
{
    bind(command(dialog, "Print"), QKeySequence(Qt::CTRL | Qt::Key_P));
    bind(command(dialog, "Next page"), QKeySequence(Qt::Key_PageDown));
    bind(command(dialog, "Previous page"), QKeySequence(Qt::Key_PageUp));
    bind(command(dialog, "First page"), QKeySequence(Qt::CTRL | Qt::Key_Home));
    bind(command(dialog, "Last page"), QKeySequence(Qt::CTRL | Qt::Key_End));
    if (!savePdf)
        return;
    auto* const toolBar = dialog.findChild<QToolBar*>();
    if (!toolBar)
        return;
    toolBar->addSeparator();
    QAction* const save = toolBar->addAction(QStringLiteral("Αποθήκευση ως PDF"));
    bind(save, QKeySequence(Qt::CTRL | Qt::Key_S));
    QObject::connect(save, &QAction::triggered, &dialog, savePdf);
}

} // namespace tamisko::report
