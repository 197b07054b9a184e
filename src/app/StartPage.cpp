#include "app/StartPage.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tamisko {
namespace {

// "Νέο αρχείο (Ctrl+N)": the action's caption and its shortcut as the user types it.
QString captionWithShortcut(const QAction& action)
{
    // Without the menu's access character: Alt and a letter belong to the menu bar.
    const QString caption = action.iconText();
    const QString shortcut = action.shortcut().toString(QKeySequence::NativeText);
    return shortcut.isEmpty() ? caption : QStringLiteral("%1 (%2)").arg(caption, shortcut);
}

QPushButton* commandButton(const QString& text, QWidget* parent)
{
    auto* const button = new QPushButton(text, parent);
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    return button;
}

} // namespace

StartPage::StartPage(Commands commands, QWidget* parent)
    : QWidget(parent), btnNew(commandButton(captionWithShortcut(*commands.newBook), this)),
      btnOpen(commandButton(captionWithShortcut(*commands.open), this)),
      btnImport(commandButton(QStringLiteral("Εισαγωγή από τράπεζα"), this)),
      lblRecent(new QLabel(QStringLiteral("Πρόσφατα αρχεία"), this)),
      commands_(std::move(commands)), recentLayout_(new QVBoxLayout)
{
    setObjectName(QStringLiteral("StartPage"));
    setAccessibleName(QStringLiteral("Αρχική σελίδα"));
    btnNew->setObjectName(QStringLiteral("btnStartNew"));
    btnOpen->setObjectName(QStringLiteral("btnStartOpen"));
    btnImport->setObjectName(QStringLiteral("btnStartImport"));
    btnImport->setToolTip(QStringLiteral("Ένα νέο αρχείο με τις κινήσεις ενός αντιγράφου "
                                         "κίνησης λογαριασμού (CSV, OFX, QIF, MT940, CAMT)"));
    connect(btnNew, &QPushButton::clicked, commands_.newBook, &QAction::trigger);
    connect(btnOpen, &QPushButton::clicked, commands_.open, &QAction::trigger);
    connect(btnImport, &QPushButton::clicked, this, [this] {
        if (commands_.importFromBank)
            commands_.importFromBank();
    });

    auto* const title = new QLabel(QStringLiteral("Οι ταμίσκες μου"), this);
    QFont titleFont = title->font();
    // Relative to the application's font, so that it grows with it.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* const intro = new QLabel(QStringLiteral("Δεν είναι ανοιχτό κανένα αρχείο. Ξεκινήστε με "
                                                  "ένα νέο, ανοίξτε ένα υπάρχον ή φέρτε τις "
                                                  "κινήσεις της τράπεζάς σας."),
                                   this);
    intro->setWordWrap(true);
    QFont headingFont = lblRecent->font();
    headingFont.setBold(true);
    lblRecent->setFont(headingFont);

    auto* const column = new QVBoxLayout;
    column->addWidget(title);
    column->addWidget(intro);
    column->addSpacing(fontMetrics().height());
    column->addWidget(btnNew);
    column->addWidget(btnOpen);
    column->addWidget(btnImport);
    column->addSpacing(fontMetrics().height());
    column->addWidget(lblRecent);
    column->addLayout(recentLayout_);
    column->addStretch(1);

    // A column of readable width in the middle, whatever the window's size.
    auto* const outer = new QHBoxLayout(this);
    outer->addStretch(1);
    outer->addLayout(column, 3);
    outer->addStretch(1);

    setTabOrder(btnNew, btnOpen);
    setTabOrder(btnOpen, btnImport);
    setRecentFiles({});
}

void StartPage::setRecentFiles(const QStringList& paths)
{
    recentButtons_.clear();
    while (QLayoutItem* const item = recentLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (paths.isEmpty()) {
        auto* const none = new QLabel(QStringLiteral("Κανένα ακόμη."), this);
        recentLayout_->addWidget(none);
        return;
    }
    QWidget* previous = btnImport;
    for (int i = 0; i < paths.size(); ++i) {
        const QFileInfo info(paths[i]);
        // No access character of its own: Alt+1 and on are the file menu's entries.
        auto* const button = commandButton(info.completeBaseName(), this);
        button->setObjectName(QStringLiteral("btnRecent%1").arg(i + 1));
        const QString where = QDir::toNativeSeparators(info.absoluteFilePath());
        button->setToolTip(where);
        button->setAccessibleName(QStringLiteral("Άνοιγμα του %1").arg(info.completeBaseName()));
        button->setAccessibleDescription(where);
        connect(button, &QPushButton::clicked, this, [this, i] {
            if (commands_.openRecent)
                commands_.openRecent(i);
        });
        recentLayout_->addWidget(button);
        setTabOrder(previous, button);
        previous = button;
        recentButtons_.append(button);
    }
}

} // namespace tamisko
