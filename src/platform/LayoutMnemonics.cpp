#include "platform/LayoutMnemonics.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace tamisko {
namespace {

// The Greek letter on each Latin key, A to Z, of the standard Greek layout; Q types ';'
// and W the final sigma, which has no capital of its own.
constexpr char16_t kGreekOnLatinKey[26] = {u'Α', u'Β', u'Ψ', u'Δ', u'Ε', u'Φ', u'Γ', u'Η', u'Ι',
                                           u'Ξ', u'Κ', u'Λ', u'Μ', u'Ν', u'Ο', u'Π', 0,    u'Ρ',
                                           u'Σ', u'Τ', u'Θ', u'Ω', 0,    u'Χ', u'Υ', u'Ζ'};

bool isLatinLetter(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

// The key code of a letter, as a key event carries it.
int keyCode(QChar upper)
{
    return isLatinLetter(upper) ? Qt::Key_A + (upper.unicode() - u'A') : upper.unicode();
}

QAction* actionWithMnemonic(const QList<QAction*>& actions, QChar mnemonic)
{
    for (QAction* action : actions) {
        if (action->isVisible() && !action->isSeparator() && mnemonicOf(action->text()) == mnemonic)
            return action;
    }
    return nullptr;
}

class LayoutMnemonics final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* const key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers =
            key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        if (key->text().size() != 1 || (modifiers & ~Qt::AltModifier))
            return false;
        const QChar typed = key->text().front().toUpper();
        const QChar other = sameKeyLetter(typed);
        if (other.isNull())
            return false;

        QWidget* target = nullptr;
        QList<QAction*> actions;
        if (auto* const menu = qobject_cast<QMenu*>(watched)) {
            target = menu;
            actions = menu->actions();
        } else if (auto* const bar = qobject_cast<QMenuBar*>(watched)) {
            target = bar;
            actions = bar->actions();
        } else if (auto* const widget = qobject_cast<QWidget*>(watched);
                   widget && modifiers == Qt::AltModifier) {
            // Alt with a letter that no shortcut took: a menu of the window's menu bar.
            auto* const bar =
                widget->window()->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
            if (!bar || !bar->isVisible() || actionWithMnemonic(bar->actions(), typed))
                return false;
            QAction* const menu = actionWithMnemonic(bar->actions(), other);
            if (!menu || !menu->isEnabled())
                return false;
            bar->setActiveAction(menu);
            return true;
        }
        if (!target || actionWithMnemonic(actions, typed) || !actionWithMnemonic(actions, other))
            return false;
        QKeyEvent sameKey(QEvent::KeyPress, keyCode(other), key->modifiers(),
                          QString(other.toLower()), key->isAutoRepeat(), key->count());
        QCoreApplication::sendEvent(target, &sameKey);
        return true;
    }
};

} // namespace

QChar mnemonicOf(const QString& caption)
{
    for (qsizetype i = caption.indexOf(u'&'); i >= 0 && i + 1 < caption.size();
         i = caption.indexOf(u'&', i + 2)) {
        if (caption[i + 1] != u'&')
            return caption[i + 1].toUpper();
    }
    return {};
}

QChar mnemonicKey(QChar letter)
{
    const QChar upper = letter.toUpper();
    if (isLatinLetter(upper) || (letter >= u'0' && letter <= u'9'))
        return upper;
    for (int i = 0; i < 26; ++i) {
        if (kGreekOnLatinKey[i] != 0 && upper == QChar(kGreekOnLatinKey[i]))
            return QChar(u'A' + i);
    }
    return {};
}

QChar sameKeyLetter(QChar letter)
{
    const QChar key = mnemonicKey(letter);
    if (key.isNull() || !key.isLetter())
        return {};
    if (!isLatinLetter(letter.toUpper()))
        return key;
    const char16_t greek = kGreekOnLatinKey[key.unicode() - u'A'];
    return greek ? QChar(greek) : QChar();
}

void installLayoutIndependentMnemonics()
{
    static LayoutMnemonics* const filter = [] {
        auto* const installed = new LayoutMnemonics(qApp);
        qApp->installEventFilter(installed);
        return installed;
    }();
    Q_UNUSED(filter);
}

} // namespace tamisko
