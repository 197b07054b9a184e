#include "views/FindBar.h"

#include "platform/Contrast.h"
#include "platform/FollowPalette.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace tamisko {
namespace {

const QColor kErrorBase(255, 222, 222);
const QColor kErrorText(140, 0, 0);

} // namespace

FindBar::FindBar(QWidget* parent)
    : QWidget(parent), lblFind(new QLabel(QStringLiteral("Αναζήτηση:"), this)),
      edFind(new QComboBox(this)), lblHint(new QLabel(this))
{
    setObjectName(QStringLiteral("FindBar"));
    edFind->setObjectName(QStringLiteral("edFind"));
    edFind->setEditable(true);
    edFind->setInsertPolicy(QComboBox::NoInsert);
    edFind->setMaxCount(kHistoryLength);
    edFind->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    edFind->lineEdit()->setPlaceholderText(
        QStringLiteral("λέξη \"φράση\" κατ:όνομα + - >100 10..50 3/2024 -λέξη"));
    // The combo box holds the focus and hands the keys to its line edit.
    edFind->installEventFilter(this);
    edFind->lineEdit()->installEventFilter(this);
    lblFind->setBuddy(edFind);
    // Its text field is what a screen reader lands on: named as the box.
    edFind->lineEdit()->setAccessibleName(QStringLiteral("Αναζήτηση"));
    lblHint->setObjectName(QStringLiteral("lblHint"));
    // Red, in a shade that reads on the window of the palette of the moment.
    followPalette(*lblHint, [hint = lblHint] {
        QPalette hintPalette = hint->palette();
        const QColor window = QApplication::palette(hint).color(QPalette::Window);
        hintPalette.setColor(
            QPalette::WindowText,
            contrast::readableOn(window, {kErrorText, QColor(255, 140, 140)}, contrast::kText));
        hint->setPalette(hintPalette);
    });
    lblHint->setVisible(false);

    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lblFind);
    layout->addWidget(edFind, 1);
    layout->addWidget(lblHint, 1);

    connect(edFind, &QComboBox::editTextChanged, this, &FindBar::queryEdited);
    connect(edFind->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { emit queryConfirmed(text()); });
}

QString FindBar::text() const
{
    return edFind->currentText();
}

void FindBar::setText(const QString& text)
{
    edFind->setEditText(text);
}

void FindBar::open()
{
    show();
    edFind->setFocus(Qt::ShortcutFocusReason);
    edFind->lineEdit()->selectAll();
}

void FindBar::close()
{
    edFind->setEditText(QString());
    hide();
    emit closed();
}

void FindBar::showHint(const QString& hint)
{
    if (hint == hint_)
        return;
    hint_ = hint;
    lblHint->setText(hint);
    lblHint->setVisible(!hint.isEmpty());
    // Without a hint the field takes the palette of its window again, whatever that is
    // by now (a dark one too), not the style's light one.
    QPalette palette;
    if (!hint.isEmpty()) {
        palette.setColor(QPalette::Base, kErrorBase);
        palette.setColor(QPalette::Text, kErrorText);
    }
    edFind->setPalette(palette);
    edFind->lineEdit()->setPalette(palette);
}

void FindBar::setHistory(const QStringList& queries)
{
    history_.clear();
    for (const QString& query : queries) {
        if (!query.trimmed().isEmpty() && !history_.contains(query) &&
            history_.size() < kHistoryLength)
            history_.append(query);
    }
    fillDropDown();
}

void FindBar::remember(const QString& query)
{
    if (query.trimmed().isEmpty())
        return;
    QStringList queries = history_;
    queries.removeAll(query);
    queries.prepend(query);
    setHistory(queries);
}

void FindBar::fillDropDown()
{
    // The field keeps what is typed in it while the list changes below it.
    const QSignalBlocker quiet(edFind);
    const QString typed = edFind->currentText();
    const int cursor = edFind->lineEdit()->cursorPosition();
    edFind->clear();
    edFind->addItems(history_);
    edFind->setCurrentIndex(-1);
    edFind->setEditText(typed);
    edFind->lineEdit()->setCursorPosition(cursor);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == edFind || watched == edFind->lineEdit()) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !edFind->view()->isVisible()) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tamisko
